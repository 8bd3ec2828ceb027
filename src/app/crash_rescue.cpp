#include "app/crash_rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <string>

#include "app/rescue.h"
#include "platform/runtime.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"

namespace app {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

// Room for the writer when the crash was the stack running out.
constexpr size_t kWriterStackBytes = 64 * 1024;
alignas(16) char writerStack[kWriterStackBytes];

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void PutText(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  WriteAll(STDERR_FILENO, text, length);
}

// The rescue file names, made when the writer is installed: nothing that
// makes a string may run inside it.
constexpr size_t kNameBytes = 16;
char rescueNames[kLastRescueNumber + 1][kNameBytes];

// Writes the bank to the first free rescue file, never over one, with the
// same line as any other stop's rescue.
void WriteBank() {
  const uint8_t* slots = workspace::SpriteBank.slots;
  if (slots == nullptr || !workspace::BankDiffersFromStored()) return;
  size_t size = workspace::BankImageBytes();
  for (int number = kFirstRescueNumber; number <= kLastRescueNumber; ++number) {
    const char* name = rescueNames[number];
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    bool written = fd >= 0 && WriteAll(fd, reinterpret_cast<const char*>(slots), size) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (written) {
      PutText("sprite16: the unsaved bank is in ");
    } else {
      if (fd >= 0) ::unlink(name);
      PutText("sprite16: the unsaved bank is lost: cannot write ");
    }
    PutText(name);
    PutText("\n");
    return;
  }
  PutText("sprite16: the unsaved bank is lost: every rescue file name is taken\n");
}

volatile std::sig_atomic_t crashing = 0;

void OnCrash(int sig) {
  // A second crash inside the writer ends the program at once.
  if (crashing == 0) {
    crashing = 1;
    WriteBank();
  }
  std::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void InstallCrashRescue() {
  for (int number = kFirstRescueNumber; number <= kLastRescueNumber; ++number) {
    std::string name = RescueFileName(number);
    name.copy(rescueNames[number], kNameBytes - 1);
  }
  stack_t stack{};
  stack.ss_sp = writerStack;
  stack.ss_size = sizeof writerStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = OnCrash;
  action.sa_flags = SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int sig : kCrashSignals) platform::runtime::CatchUnlessIgnored(sig, action);
}

}  // namespace app
