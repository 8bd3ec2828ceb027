// sprite16 info: what banks hold.
#include <iostream>

#include "commands/bank_info.h"
#include "commands/commands.h"
#include "commands/tool_output.h"

namespace commands {

int RunInfo(const InfoOptions& options) {
  std::string out;
  for (size_t i = 0; i < options.banks.size(); ++i) {
    const std::string& name = options.banks[i];
    BankFile bank;
    std::string error;
    if (!ReadBankFile(name, bank, error)) return Fail("info", name + ": " + error);
    BankSummary summary = SummarizeBank(bank);
    if (options.json)
      out += (i == 0 ? "[\n  " : ",\n  ") + BankReportJson(name, bank, summary);
    else
      out += BankReportText(name, bank, summary);
  }
  if (options.json) out += "\n]\n";
  std::cout << out;
  return 0;
}

}  // namespace commands
