/*
 * Appends one line per event to a trace file that stays open until the next Open or the
 * destructor; a null file_ means tracing is off.
 */
#include "window/present_trace.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace window {

PresentTrace::~PresentTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

void PresentTrace::OpenFromEnvironment() {
  const char* path = std::getenv(kPresentTraceVariable);
  if (path != nullptr && path[0] != '\0') Open(path);
}

void PresentTrace::Open(const char* path) {
  // Opening again closes the earlier file first, so its handle is not leaked.
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path, "a");
  if (file_ == nullptr)
    std::fprintf(stderr, "sprite16: cannot open the present trace %s: %s; going on without it\n", path,
                 std::strerror(errno));
}

// Needs an open file: Key and Present test file_ before calling.
void PresentTrace::Write(const char* what, const char* detail) {
  long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
  if (detail != nullptr)
    std::fprintf(file_, "%s %lld %s\n", what, ns, detail);
  else
    std::fprintf(file_, "%s %lld\n", what, ns);
  std::fflush(file_);
}

}  // namespace window
