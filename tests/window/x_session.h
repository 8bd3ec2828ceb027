// What the real-window tests need: an X server of their own (Xvfb), child
// processes with deadlines, and reading a window's pixels back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using XDisplay = struct _XDisplay;

namespace window_testing {

using std::chrono::milliseconds;

// Whether `program` is found on PATH.
bool OnPath(const std::string& program);

// Polls `done` every 10 ms until it is true or `timeout` has passed.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills the process if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up on PATH) in `directory`, with `environment`
  // (NAME=VALUE; a bare NAME removes it) on top of this process's.
  // Standard output and error go to the files named, or to /dev/null.
  bool Start(const std::vector<std::string>& argv, const std::string& directory,
             const std::vector<std::string>& environment, const std::string& stdoutFile = {},
             const std::string& stderrFile = {});
  // The exit code (128 + the signal for a killed process), or -1 if it is
  // still running when the timeout has passed.
  int Wait(milliseconds timeout);
  bool Running();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// Runs a command to its end, within the timeout; gives its exit code (-1 on
// timeout) and, if asked, its standard output.
int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               std::string* output = nullptr, milliseconds timeout = milliseconds(10000));

// An Xvfb server on a display number that it picks itself, 1280 x 1024 at 24
// bits, and a connection to it.
class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Start(std::string& why);
  // Ends the server (as the destructor does), under whatever runs on it.
  void Stop();
  const std::string& display() const { return display_; }  // ":N"
  XDisplay* connection() const { return connection_; }
  // DISPLAY and the video driver, for programs to be run on this server.
  std::vector<std::string> Environment() const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  XDisplay* connection_ = nullptr;
};

// A window's pixels as 0xRRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when the window is not there or not shown.
bool ReadWindow(XDisplay* display, unsigned long window, Picture& picture);

// The shown top-level window named `name`: its title is `name`, or begins
// with `name` and " - "; 0 when there is none.
unsigned long FindShownWindow(XDisplay* display, const std::string& name);

// Whether the server offers the XTEST extension that SendKey needs.
bool HasXTest(XDisplay* display);

// Presses (down) or lets go of (up) the key at X key code `code` through the
// XTEST extension, as the keyboard would; returns once the server has taken
// it, so that events sent one after another arrive in that order.
void SendKey(XDisplay* display, unsigned code, bool down);

// What a window manager sends when the user closes a window.
void SendDeleteWindow(XDisplay* display, unsigned long window);

// Gives the keyboard focus to `window`.
void FocusWindow(XDisplay* display, unsigned long window);

// A window of the test's own, shown, to take the focus away.
unsigned long CreateOtherWindow(XDisplay* display);

}  // namespace window_testing
