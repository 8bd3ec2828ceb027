/*
 * Prints a finding and ends the process. Only the script's address is kept, so the string must
 * stay alive until another one, or null, is set.
 */
#include "support/fail.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {
const std::string* scriptForReport = nullptr;
}

void SetScriptForReport(const std::string* script) { scriptForReport = script; }

void Fail(const char* format, ...) {
  std::fprintf(stderr, "\n== sprite16 fuzz finding: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  if (scriptForReport != nullptr)
    std::fprintf(stderr, "== the script of the run:\n%s== end of script\n", scriptForReport->c_str());
  // abort() need not flush stdio streams, so the report is flushed first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
