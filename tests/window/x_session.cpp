/*
 * Gives tests a private Xvfb server, runs programs on it and looks at or pokes their windows
 * through Xlib. XServer::Start has to succeed first: it yields the connection that the window
 * functions take and the display name that Environment hands to child processes. ChildProcess
 * forks, redirects and reaps one program, and RunCommand wraps it for commands that just run to
 * their end. Waiting is done by polling through WaitUntil, on child exits as well as on the
 * server's shutdown. X errors are swallowed by a handler that Start installs, so failures show up
 * as return values instead.
 */
#include "window/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace window_testing {

namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default reaction to an error is to end the process; a window that
// has just gone is an ordinary event in these tests.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) result.emplace_back(*e);
  for (const std::string& change : changes) {
    // For "DISPLAY=:5" the name is "DISPLAY"; for a bare "XAUTHORITY" find gives npos and the
    // whole string is the name.
    std::string name = change.substr(0, change.find('='));
    // The '=' is part of the comparison, so changing DISPLAY leaves a variable such as DISPLAY_X
    // alone. Old entries go before the new one is added, which keeps a name from appearing twice.
    std::erase_if(result, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) result.push_back(change);
  }
  return result;
}

// The pointers lead into `strings`, which must outlive the result and stay unmodified. The closing
// null is the end mark that exec and environ rely on.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

void RedirectTo(int fd, const std::string& file) {
  int target = file.empty() ? ::open("/dev/null", O_WRONLY) : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (target >= 0) {
    ::dup2(target, fd);
    ::close(target);
  }
}

// A child killed by SIGKILL (9) gives 137, as in a shell.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int Shift(unsigned long mask) {
  int shift = 0;
  // The test for zero ends the loop for an empty mask, which gives 0. A mask of 0xFF00 gives 8.
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The condition is tested before the clock, so even a zero timeout tries it once.
bool WaitUntil(const std::function<bool()>& done, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// --- Child processes. ---

ChildProcess::~ChildProcess() {
  // Running also reaps a child that has ended, so the signal goes only to a pid that is still
  // ours. The blocking waitpid afterwards leaves no zombie.
  if (Running()) {
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& environment, const std::string& stdoutFile,
                         const std::string& stderrFile) {
  // Copies, because execvp wants writable char pointers. They are made before the fork so that the
  // child has no need to build them between fork and exec.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> cargs = CStrings(args);
  std::vector<char*> cenv = CStrings(env);
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A failure in the child can't be returned from Start, which has already reported true; it
    // arrives as exit code 126 here or 127 when exec fails. _exit keeps the child from running the
    // parent's exit handlers and flushing its copied stdio buffers.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    RedirectTo(STDOUT_FILENO, stdoutFile);
    RedirectTo(STDERR_FILENO, stderrFile);
    // execvp takes no environment argument and uses environ, so a PATH among the changes also
    // decides where the program is looked up.
    environ = cenv.data();
    ::execvp(cargs[0], cargs.data());
    ::_exit(127);
  }
  pid_ = pid;
  exitCode_ = -1;
  return true;
}

bool ChildProcess::Running() {
  // A status can be collected only once, so a stored exit code answers later calls without another
  // waitpid.
  if (pid_ < 0 || exitCode_ >= 0) return false;
  int status;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  // If waitpid fails, 255 is stored, so that callers see an ended process and don't wait for it
  // forever.
  exitCode_ = r == pid_ ? DecodeStatus(status) : 255;
  return false;
}

int ChildProcess::Wait(milliseconds timeout) {
  WaitUntil([this] { return !Running(); }, timeout);
  // Asked afresh, so a child that ends right at the deadline still gives its code. After a timeout
  // the child goes on running until its destructor kills it.
  return Running() ? -1 : exitCode_;
}

int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               std::string* output, milliseconds timeout) {
  char name[] = "/tmp/sprite16-command-XXXXXX";
  // mkstemp replaces the X's in `name` with a unique ending and creates the file. The child opens
  // it by name, so the descriptor isn't needed.
  int fd = ::mkstemp(name);
  if (fd < 0) return -1;
  ::close(fd);
  int code;
  {
    // The inner scope ends the child before its output is read: after a timeout the destructor
    // kills it, and the file holds what it had written until then.
    ChildProcess child;
    if (!child.Start(argv, {}, environment, name)) return -1;
    code = child.Wait(timeout);
  }
  if (output != nullptr) {
    std::ifstream in(name);
    std::ostringstream s;
    s << in.rdbuf();
    *output = s.str();
  }
  ::unlink(name);
  return code;
}

// --- The X server. ---

XServer::~XServer() { Stop(); }

void XServer::Stop() {
  // The connection is closed while the server still lives; Xlib ends the whole process when it
  // finds a connection broken.
  if (connection_ != nullptr) XCloseDisplay(connection_);
  connection_ = nullptr;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    // The condition itself reaps the server. If it outlasts three seconds after SIGTERM, it is
    // killed and waited for without a limit.
    if (!WaitUntil([this, &status] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, milliseconds(3000))) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
}

bool XServer::Start(std::string& why) {
  int fds[2];
  if (::pipe(fds) != 0) {
    why = "pipe failed";
    return false;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    why = "fork failed";
    return false;
  }
  if (pid == 0) {
    // Xvfb writes the display number it took to fd 3 once it accepts
    // connections.
    ::close(fds[0]);
    // When the pipe's write end already is fd 3, dup2 would change nothing and the close would
    // shut the very descriptor Xvfb needs.
    if (fds[1] != 3) {
      ::dup2(fds[1], 3);
      ::close(fds[1]);
    }
    RedirectTo(STDOUT_FILENO, {});
    RedirectTo(STDERR_FILENO, {});
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Set before the steps that can still fail, so Stop can end the server after a false return. The
  // parent then closes its write end, so that read reports end of file if Xvfb dies.
  pid_ = pid;
  ::close(fds[1]);
  std::string number;
  auto deadline = Clock::now() + milliseconds(10000);
  // The number may come in pieces, so it counts as complete only at its newline. Polling in 100 ms
  // slices lets the ten-second deadline be checked while nothing arrives.
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    why = "Xvfb did not start";
    return false;
  }
  // Built apart and moved in: GCC 12 wrongly warns (-Wrestrict) about
  // ":" + ... and about assigning a literal here when optimising.
  std::string name(1, ':');
  // "99\n" becomes ":99".
  name.append(number, 0, number.find('\n'));
  display_ = std::move(name);
  XSetErrorHandler(IgnoreXError);
  connection_ = XOpenDisplay(display_.c_str());
  if (connection_ == nullptr) {
    why = "cannot connect to Xvfb on " + display_;
    return false;
  }
  return true;
}

std::vector<std::string> XServer::Environment() const {
  // The two bare names make MergedEnvironment remove those variables from the child's environment.
  return {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY", "XAUTHORITY",
          std::string("LSAN_OPTIONS=suppressions=") + SPRITE16_LSAN_SUPPRESSIONS};
}

// --- Windows. ---

bool ReadWindow(XDisplay* display, unsigned long window, Picture& picture) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // The window can vanish after the check above; the error is then ignored and the image is null.
  if (image == nullptr) return false;
  const Visual* visual = attributes.visual;
  // With a red mask of 0xFF0000 the shift is 16, so pixel 0x123456 gives red 0x12. Channels are
  // packed unscaled, which fits eight-bit masks.
  int rs = Shift(visual->red_mask), gs = Shift(visual->green_mask), bs = Shift(visual->blue_mask);
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint32_t r = static_cast<uint32_t>((p & visual->red_mask) >> rs);
      uint32_t g = static_cast<uint32_t>((p & visual->green_mask) >> gs);
      uint32_t b = static_cast<uint32_t>((p & visual->blue_mask) >> bs);
      picture.pixels[static_cast<size_t>(y) * picture.width + x] = r << 16 | g << 8 | b;
    }
  XDestroyImage(image);
  return true;
}

namespace {

// A window's title is its name alone, or the name followed by " - " and what
// the window tells about itself.
bool TitleNames(const std::string& title, const std::string& name) {
  // "sprite16 - faces.dat" matches "sprite16", while "sprite16b" does not.
  return title == name || title.starts_with(name + " - ");
}

}  // namespace

unsigned long FindShownWindow(Display* display, const std::string& name) {
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  // Only direct children of the root are searched, and the first match ends the loop.
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* windowName = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &windowName) != 0 && windowName != nullptr && TitleNames(windowName, name) &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
      found = children[i];
    if (windowName != nullptr) XFree(windowName);
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool HasXTest(Display* display) {
  int eventBase, errorBase, major, minor;
  return XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) != 0;
}

void SendKey(Display* display, unsigned code, bool down) {
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}

void SendDeleteWindow(XDisplay* display, unsigned long window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

void FocusWindow(XDisplay* display, unsigned long window) {
  // The server refuses focus to a window that isn't viewable; the installed handler swallows that
  // error, so the caller gets no sign of it.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

unsigned long CreateOtherWindow(XDisplay* display) {
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 50, 50, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace window_testing
