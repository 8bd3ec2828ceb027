// sprite16 info: what banks hold.
#include "commands/bank_info.h"
#include "commands/commands.h"
#include "commands/shown_name.h"
#include "commands/tool_output.h"
#include "exit_codes.h"

namespace commands {

namespace {
constexpr const char* kCommand = "info";
}  // namespace

int RunInfo(const InfoOptions& options) {
  // A bank that cannot be read is named on standard error; the others are
  // still reported, and the exit code tells that one was missed.
  int code = exit_codes::kCommandDone;
  std::string out;
  int reported = 0;
  for (const std::string& name : options.banks) {
    BankFile bank;
    std::string error;
    if (!ReadBankFile(name, bank, error)) {
      code = Fail(kCommand, PrintableName(name) + ": " + error);
      continue;
    }
    BankSummary summary = SummarizeBank(bank);
    if (options.json)
      out += (reported == 0 ? "[\n  " : ",\n  ") + BankReportJson(name, bank, summary);
    else
      out += BankReportText(name, bank, summary);
    ++reported;
  }
  if (options.json) out += reported == 0 ? "[]\n" : "\n]\n";
  std::string error;
  if (!WriteStandardOutput(out, error)) return Fail(kCommand, error);
  return code;
}

}  // namespace commands
