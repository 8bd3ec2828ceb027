/*
 * Drives the whole program from a script text and collects its exit code, output, beeps and box
 * words. Both runners parse first, then reset the machine, capture standard output around
 * RunProgram and query the host before it is destroyed. They differ in when the test's own setup
 * runs: before start-up, or at the first keyboard look through AfterStartHost. ScratchDirectory
 * changes the process's current directory, so objects of it must be nested, not interleaved.
 */
#include "support/script_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "script/script.h"
#include "platform/dos_console.h"
#include "platform/video.h"

namespace testing_support {

AfterStartHost::AfterStartHost(script::Script script, std::function<void()> afterStart)
    : ScriptHost(std::move(script)), afterStart_(std::move(afterStart)) {}

void AfterStartHost::BeforeShiftRead() {
  // Looks before the base class acts, so the callback's changes are in place before the script can
  // respond.
  Look();
  ScriptHost::BeforeShiftRead();
}

void AfterStartHost::WaitForInput() {
  Look();
  ScriptHost::WaitForInput();
}

void AfterStartHost::Look() {
  if (afterStart_) {
    auto callback = std::move(afterStart_);
    // Cleared before the call, since a moved-from function need not be empty; this keeps the
    // callback to one run even if it leads to another look.
    afterStart_ = nullptr;
    callback();
  }
  OnLook();
}

namespace {

bool Parse(std::string_view script, script::Script& parsed) {
  std::istringstream in{std::string(script)};
  script::ScriptError error;
  if (script::ParseScript(in, parsed, error)) return true;
  ADD_FAILURE() << "script line " << error.line << ": " << error.message;
  return false;
}

}  // namespace

RunResult RunScriptAfterStart(std::string_view script, const std::function<void()>& afterStart,
                              const app::RunOptions& options) {
  RunResult result;
  script::Script parsed;
  // On a parse failure the program is not started and exitCode stays -1.
  if (!Parse(script, parsed)) return result;
  AfterStartHost host(std::move(parsed), afterStart);
  app::ResetMachine();
  platform::dos::CaptureStdout(&result.stdoutText);
  result.exitCode = app::RunProgram(host, options);
  platform::dos::CaptureStdout(nullptr);
  result.beeps = host.Beeps();
  result.said = host.Said();
  return result;
}

RunResult RunScript(std::string_view script, const app::RunOptions& options, const std::function<void()>& prepare) {
  RunResult result;
  script::Script parsed;
  if (!Parse(script, parsed)) return result;
  script::ScriptHost host(std::move(parsed));
  app::ResetMachine();
  // Must follow ResetMachine, which would otherwise undo what the test prepared.
  if (prepare) prepare();
  platform::dos::CaptureStdout(&result.stdoutText);
  result.exitCode = app::RunProgram(host, options);
  platform::dos::CaptureStdout(nullptr);
  result.beeps = host.Beeps();
  result.said = host.Said();
  return result;
}

uint8_t ScreenAt(int x, int y) { return platform::video::frameBuffer[y * platform::video::kScreenWidth + x]; }

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sprite16-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so `pattern` then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ec;
  // Leaves the directory before it is removed. The error_code overloads keep these calls from
  // throwing filesystem errors out of the destructor.
  std::filesystem::current_path(previous_, ec);
  // Give back write permission that a test took away, so that all goes.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDirectory::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file; use an
// existence check to tell them apart.
std::string ScratchDirectory::ReadFile(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
