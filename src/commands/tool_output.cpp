/*
 * Reports a command's failures and writes its results, to standard output or, through
 * platform::dos, to files. OutputRefusal and InputRefusal let a command turn down an output name
 * before writing; WriteOutput then writes, and without `force` it still refuses a name that has
 * been taken meanwhile. The writers hand back a one-line reason, while Fail and BadUse print a
 * message and return the exit code.
 */
#include "commands/tool_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>

#include "platform/dos_files.h"
#include "screen/palette.h"
#include "exit_codes.h"

namespace commands {

int Fail(const char* command, const std::string& message) {
  std::cerr << "sprite16 " << command << ": " << message << "\n";
  return exit_codes::kCommandFailed;
}

namespace {

bool FitsOneWrite(const std::string& name, const std::string& bytes, std::string& error) {
  // The write services are given a 32-bit length; without this check the callers' casts would cut
  // 4 GiB + 10 bytes down to 10.
  if (bytes.size() <= std::numeric_limits<uint32_t>::max()) return true;
  error = name + ": too large to write";
  return false;
}

// Why the file `name` cannot be written whatever is done: it is no regular
// file (links followed); empty when it is one, or there is none.
std::string KindReason(const std::string& name) {
  struct stat status {};
  // Other failures of stat give no reason here, so that a missing file can be created and the
  // write itself reports what stops it.
  if (::stat(name.c_str(), &status) != 0) return errno == ELOOP ? std::strerror(ELOOP) : "";
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  return S_ISREG(status.st_mode) ? "" : "not a regular file";
}

// "cannot write NAME: REASON", after a write of the editor's services
// failed: the reason it left in errno, unless the name is of a file that no
// write could take.
std::string CannotWrite(const std::string& name) {
  // Saved first, since the stat in KindReason may change errno.
  const int failed = errno;
  std::string reason = KindReason(name);
  // EIO stands in when the write failed without setting errno.
  if (reason.empty()) reason = std::strerror(failed != 0 ? failed : EIO);
  return "cannot write " + name + ": " + reason;
}

platform::dos::FileName HostFile(const std::string& name) { return platform::dos::FileName::OfHost(name); }

}  // namespace

int BadUse(const char* command, const std::string& message) {
  std::cerr << "sprite16 " << command << ": " << message << "\nTry 'sprite16 " << command << " --help'.\n";
  return exit_codes::kCommandBadUse;
}

std::string ExistsMessage(const std::string& name) { return name + " exists; --force replaces it"; }

bool Exists(const std::string& name) {
  std::error_code ignored;
  // Does not follow links, unlike KindReason, so a link to nothing counts as existing. A status
  // that cannot be read counts as no file.
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

std::string OutputRefusal(const std::string& output, bool force) {
  // Asked before `force` is looked at, since forcing cannot help here.
  if (std::string reason = KindReason(output); !reason.empty()) return "cannot write " + output + ": " + reason;
  if (!force && Exists(output)) return ExistsMessage(output);
  return {};
}

void AddPaletteInput(const std::string& paletteFile, std::vector<ReadFile>& inputs) {
  // The editor's palette file counts as an input even though the user did not name it, so
  // InputRefusal covers it too.
  const std::string palette = paletteFile.empty() ? screen::PaletteFileName : paletteFile;
  if (std::optional<FileIdentity> identity = IdentityOfName(palette)) inputs.push_back({palette, *identity});
}

std::string InputRefusal(const std::string& output, const std::vector<ReadFile>& inputs) {
  std::optional<FileIdentity> identity = IdentityOfName(output);
  if (!identity) return {};
  // Identities are compared, not names, so an input reached under another name is caught as well;
  // the message then gives both names.
  for (const ReadFile& input : inputs)
    if (input.identity == *identity)
      return output + (output == input.name ? "" : " is " + input.name + ", which") +
             " is read by this command; it is never written over";
  return {};
}

bool WriteStandardOutput(const std::string& text, std::string& error) {
  for (size_t done = 0; done < text.size();) {
    // May take only a part: after 60 of 100 bytes, the next call offers the remaining 40. A result
    // of 0 is an error, since retrying might never end.
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("cannot write to standard output: ") + (n < 0 ? std::strerror(errno) : "nothing taken");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error) {
  if (!FitsOneWrite(name, bytes, error)) return false;
  // Cleared so that CannotWrite does not report an error left by an earlier call.
  errno = 0;
  if (!platform::dos::ReplaceFileContents(HostFile(name), bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    error = CannotWrite(name);
    return false;
  }
  return true;
}

bool WriteNewWholeFile(const std::string& name, const std::string& bytes, bool& taken, std::string& error) {
  using platform::dos::NewFileResult;
  taken = false;
  if (!FitsOneWrite(name, bytes, error)) return false;
  errno = 0;
  switch (platform::dos::WriteNewFile(HostFile(name), bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    case NewFileResult::Written: return true;
    case NewFileResult::NameTaken: taken = true; break;
    case NewFileResult::Failed: break;
  }
  // Also reached for a taken name; WriteOutput then puts ExistsMessage in place of this reason.
  error = CannotWrite(name);
  return false;
}

bool WriteOutput(const std::string& name, const std::string& bytes, bool force, std::string& error) {
  if (force) return WriteWholeFile(name, bytes, error);
  bool taken = false;
  if (WriteNewWholeFile(name, bytes, taken, error)) return true;
  if (taken) error = ExistsMessage(name);
  return false;
}

}  // namespace commands
