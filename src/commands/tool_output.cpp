/*
 * Prints errors and writes results for the command-line tools. The two reporting functions print
 * to standard error and return an exit code, so a command can end with `return Fail(...)`. The
 * writing functions print nothing: they return false with the reason in `error` and leave the
 * report to their caller.
 */
#include "commands/tool_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/file_replace.h"
#include "commands/commands.h"
#include "exit_codes.h"

namespace commands {

int Fail(const char* command, const std::string& message) {
  std::cerr << "sprite16 " << command << ": " << message << "\n";
  return exit_codes::kCommandFailed;
}

namespace {

// Guards the casts to uint32_t below: 4294967295 bytes pass, but one more would be cast to a
// length of 0.
bool FitsOneWrite(const std::string& name, const std::string& bytes, std::string& error) {
  if (bytes.size() <= std::numeric_limits<uint32_t>::max()) return true;
  error = name + ": too large to write";
  return false;
}

}  // namespace

int BadUse(const char* command, const std::string& message) {
  std::cerr << "sprite16 " << command << ": " << message << "\nTry 'sprite16 " << command << " --help'.\n";
  return exit_codes::kCommandBadUse;
}

std::string ExistsMessage(const std::string& name) { return name + " exists; --force replaces it"; }

bool WriteStandardOutput(const std::string& text, std::string& error) {
  // write may take only part of the text, so `done` marks where the next call goes on.
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    // Interrupted by a signal before a byte was taken: the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is set only when n is -1; a result of 0 gets its own words.
      error = std::string("cannot write to standard output: ") + (n < 0 ? std::strerror(errno) : "nothing taken");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error) {
  if (!FitsOneWrite(name, bytes, error)) return false;
  if (!platform::dos::ReplaceFileContents(name, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    error = "cannot write " + name;
    return false;
  }
  return true;
}

bool WriteNewWholeFile(const std::string& name, const std::string& bytes, bool& taken, std::string& error) {
  using platform::dos::NewFileResult;
  taken = false;
  if (!FitsOneWrite(name, bytes, error)) return false;
  switch (platform::dos::WriteNewFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    case NewFileResult::Written: return true;
    // Gives the same message as a failure; only `taken` tells the two apart.
    case NewFileResult::NameTaken: taken = true; break;
    case NewFileResult::Failed: break;
  }
  error = "cannot write " + name;
  return false;
}

}  // namespace commands
