// sprite16 info: what banks hold.
#include <iostream>
#include <string>
#include <string_view>

#include "commands/bank_info.h"
#include "commands/commands.h"
#include "commands/tool_output.h"
#include "platform/code_page_437.h"

namespace commands {

namespace {

// A file name as the report shows it, in UTF-8: a byte that is no part of a
// UTF-8 character shows as the replacement character, so that the text (and
// the JSON) stays UTF-8.
std::string ShownName(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    platform::cp437::Decoded d = platform::cp437::DecodeUtf8(name);
    if (d.length == 0) {
      shown += "\xEF\xBF\xBD";
      d.length = 1;
    } else {
      shown.append(name.substr(0, d.length));
    }
    name.remove_prefix(d.length);
  }
  return shown;
}

}  // namespace

int RunInfo(const InfoOptions& options) {
  std::string out;
  for (size_t i = 0; i < options.banks.size(); ++i) {
    const std::string& name = options.banks[i];
    BankFile bank;
    std::string error;
    if (!ReadBankFile(name, bank, error)) return Fail("info", ShownName(name) + ": " + error);
    BankSummary summary = SummarizeBank(bank);
    if (options.json)
      out += (i == 0 ? "[\n  " : ",\n  ") + BankReportJson(ShownName(name), bank, summary);
    else
      out += BankReportText(ShownName(name), bank, summary);
  }
  if (options.json) out += "\n]\n";
  std::cout << out;
  return 0;
}

}  // namespace commands
