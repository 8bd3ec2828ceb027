#include "app/crash_rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <random>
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

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

void PutText(const char* text) { WriteAll(STDERR_FILENO, text, Length(text)); }

// Everything the writer needs, made when it is installed: nothing that
// makes a string (or asks the environment) may run inside it.
constexpr size_t kNameBytes = 16;
char rescueNames[kLastRescueNumber + 1][kNameBytes];
// The places of RescuePlaces, but those whose path does not fit.
constexpr size_t kPathBytes = PATH_MAX;
constexpr size_t kMaxPlaces = 4;
RescuePlace::Kind placeKinds[kMaxPlaces];
char placePaths[kMaxPlaces][kPathBytes];
size_t placeCount = 0;
uint64_t privateSeed = 0;

// Copies `text` into `into` (of `room` bytes) after its first `at` bytes;
// the new length, or 0 when it does not fit.
size_t Append(char* into, size_t room, size_t at, const char* text) {
  size_t length = Length(text);
  if (at + length + 1 > room) return 0;
  for (size_t i = 0; i < length; ++i) into[at + i] = text[i];
  into[at + length] = '\0';
  return at + length;
}

enum class Outcome { Written, Taken, Failed };

// Writes the bank to the new file `name`, never over one; a failed write
// leaves nothing.
Outcome WriteNew(const char* name, const uint8_t* bytes, size_t size) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? Outcome::Taken : Outcome::Failed;
  bool written = WriteAll(fd, reinterpret_cast<const char*>(bytes), size) && ::fsync(fd) == 0;
  ::close(fd);
  if (written) return Outcome::Written;
  ::unlink(name);
  return Outcome::Failed;
}

// The first free rescue name of `directory` ("" or ending in '/') takes
// the bank; `name` (of kPathBytes) receives it.
bool RescueInto(const char* directory, const uint8_t* bytes, size_t size, char* name) {
  size_t at = Append(name, kPathBytes, 0, directory);
  if (at == 0 && directory[0] != '\0') return false;
  for (int number = kFirstRescueNumber; number <= kLastRescueNumber; ++number) {
    if (Append(name, kPathBytes, at, rescueNames[number]) == 0) return false;
    switch (WriteNew(name, bytes, size)) {
      case Outcome::Written: return true;
      case Outcome::Taken: continue;
      case Outcome::Failed: return false;
    }
  }
  return false;
}

// Makes each missing directory of the path `path` (ending in '/'), open to
// the user only.
bool MakeDirectories(char* path) {
  for (size_t i = 1; path[i] != '\0'; ++i) {
    if (path[i] != '/') continue;
    path[i] = '\0';
    bool made = ::mkdir(path, 0700) == 0 || errno == EEXIST;
    path[i] = '/';
    if (!made) return false;
  }
  return true;
}

// A directory of its own after `stem`: mkdir makes it only where no name
// is, so a name someone took first is passed over. The letters come from
// a seed drawn at start-up and the clock, as mkdtemp's would.
bool MakePrivateDirectory(const char* stem, char* made) {
  size_t at = Append(made, kPathBytes, 0, stem);
  constexpr int kTries = 100;
  constexpr int kLetters = 10;
  if (at == 0 || at + kLetters + 2 > kPathBytes) return false;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t x = privateSeed ^ (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(attempt);
    for (int i = 0; i < kLetters; ++i) {
      // splitmix64's step, for letters that do not follow one another.
      x += 0x9E3779B97F4A7C15ull;
      uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      made[at + i] = "abcdefghijklmnopqrstuvwxyz0123456789"[(z ^ (z >> 31)) % 36];
    }
    made[at + kLetters] = '\0';
    if (::mkdir(made, 0700) == 0) {
      made[at + kLetters] = '/';
      made[at + kLetters + 1] = '\0';
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Writes the bank to the first free rescue file of the first place that
// takes it; never over a file. The same line as any other stop's rescue.
void WriteBank() {
  const uint8_t* slots = workspace::SpriteBank.slots;
  if (slots == nullptr || !workspace::BankDiffersFromStored()) return;
  size_t size = workspace::BankImageBytes();
  char name[kPathBytes];
  char made[kPathBytes];
  bool kept = false;
  for (size_t i = 0; i < placeCount && !kept; ++i) {
    char* path = placePaths[i];
    switch (placeKinds[i]) {
      case RescuePlace::Kind::Directory: kept = RescueInto(path, slots, size, name); break;
      case RescuePlace::Kind::MadeIfMissing: kept = MakeDirectories(path) && RescueInto(path, slots, size, name); break;
      case RescuePlace::Kind::PrivateUnder:
        if (!MakePrivateDirectory(path, made)) break;
        kept = RescueInto(made, slots, size, name);
        if (!kept) ::rmdir(made);
        break;
    }
  }
  if (!kept) {
    PutText(kRescueLostLine);
    PutText("\n");
    return;
  }
  PutText("sprite16: the unsaved bank is in ");
  PutText(name);
  PutText("\n");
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
  placeCount = 0;
  for (const RescuePlace& place : RescuePlaces()) {
    if (placeCount == kMaxPlaces || place.path.size() >= kPathBytes) continue;
    placeKinds[placeCount] = place.kind;
    place.path.copy(placePaths[placeCount], place.path.size());
    placePaths[placeCount][place.path.size()] = '\0';
    ++placeCount;
  }
  try {
    std::random_device random;
    privateSeed = (static_cast<uint64_t>(random()) << 32) ^ random();
  } catch (const std::exception&) {
    privateSeed = static_cast<uint64_t>(::getpid()) << 32 ^ static_cast<uint64_t>(::time(nullptr));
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
