// How a fuzz target reports a broken invariant: a message on standard error,
// the script of the run if there is one, then abort(), which libFuzzer
// records as a crash together with the input.
#pragma once

#include <string>

namespace fuzz {

[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The script text of the run in progress, printed with a failure (null for
// none). Set by RunCheckedScript.
void SetScriptForReport(const std::string* script);

}  // namespace fuzz
