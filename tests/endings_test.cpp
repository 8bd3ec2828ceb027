// Every way the editor can end other than the confirmed exit keeps unsaved
// work: the signals that end it, the crash signals, running out of memory;
// and a file size limit makes a save fail instead of ending the program.
// Run on the binary, with real signals and limits.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "support/file_checks.h"
#include "support/sanitizers.h"
#include "support/script_run.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct Ending {
  bool exited = false;
  int code = -1;    // the exit code, when it exited
  int signal = 0;   // the signal that ended it, when one did
  std::string err;  // its standard error
};

// Runs sprite16 in `dir` with `args`; `inChild` runs in the child before the
// program starts (limits, signal dispositions, standard error). `whileRunning`
// gets the process id once it runs.
class Program {
 public:
  explicit Program(const ScratchDirectory& dir) : dir_(dir) {}

  pid_t Start(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
    std::vector<std::string> all = {SPRITE16_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string err = dir_.path() + "/stderr.txt";
    std::string state = dir_.path() + "/state";
    pid_t pid = ::fork();
    if (pid == 0) {
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open("/dev/null", O_WRONLY);
      int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(errFd, 2);
      // The journal directory in the scratch directory, not in the home.
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      if (inChild) inChild();
      ::execv(SPRITE16_BINARY, argv.data());
      ::_exit(127);
    }
    return pid;
  }

  Ending Wait(pid_t pid) {
    Ending e;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return e;
    e.exited = WIFEXITED(status);
    if (e.exited) e.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    e.err = dir_.ReadFile("stderr.txt");
    return e;
  }

  Ending Run(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
    return Wait(Start(args, inChild));
  }

  // Starts a script that plots a pixel (unsaved work), takes a shot once it
  // runs and then idles for long; gives the process once the shot is there.
  pid_t StartWithUnsavedWork(const std::function<void()>& inChild = {}) {
    // Whole names, for a run in another directory.
    std::string script = "key enter\nkey ins\nshot " + dir_.path() + "/shots/started.png\n";
    for (int i = 0; i < 20; ++i) script += "idle 100000000\n";
    dir_.WriteFile("script.txt", script);
    fs::create_directory(dir_.path() + "/shots");
    ::chmod((dir_.path() + "/shots").c_str(), 0777);
    fs::remove(dir_.path() + "/shots/started.png");
    pid_t pid = Start({"--headless", "--script", dir_.path() + "/script.txt"}, inChild);
    for (int tries = 0; tries < 6000 && !fs::exists(dir_.path() + "/shots/started.png"); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(dir_.path() + "/shots/started.png"));
    return pid;
  }

 private:
  const ScratchDirectory& dir_;
};

const std::string kRescued = "sprite16: the unsaved bank is in rescue01.dat\n";

// The rescue file holds the bank with its one plotted pixel.
void ExpectRescuedBank(const ScratchDirectory& dir) {
  std::string rescued = dir.ReadFile("rescue01.dat");
  ASSERT_EQ(rescued.size(), 256u);
  EXPECT_NE(rescued[0], '\0') << "the plotted pixel";
  EXPECT_EQ(rescued.substr(1), std::string(255, '\0'));
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, KeepsTheUnsavedBankAndEndsWithItsCode) {
  int sig = GetParam();
  ScratchDirectory dir;
  Program program(dir);
  pid_t pid = program.StartWithUnsavedWork();
  ::kill(pid, sig);
  Ending e = program.Wait(pid);
  EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
  EXPECT_EQ(e.code, 128 + sig);
  EXPECT_EQ(e.err, kRescued);
  ExpectRescuedBank(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                           SIGPWR, SIGRTMIN, SIGRTMAX),
                         [](const auto& info) {
                           const char* name = sigabbrev_np(info.param);
                           return std::string(name != nullptr ? name : "RT") + std::to_string(info.param);
                         });

class CrashSignal : public ::testing::TestWithParam<int> {};

// A crash writes the bank from the signal handler and then ends by the
// signal, as it would have without the handler.
TEST_P(CrashSignal, WritesTheBankAndEndsByTheSignal) {
  int sig = GetParam();
  ScratchDirectory dir;
  dir.WriteFile("rescue01.dat", "taken");
  Program program(dir);
  pid_t pid = program.StartWithUnsavedWork([] {
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  });
  ::kill(pid, sig);
  Ending e = program.Wait(pid);
  EXPECT_FALSE(e.exited);
  EXPECT_EQ(e.signal, sig);
  EXPECT_EQ(e.err, "sprite16: the unsaved bank is in rescue02.dat\n");
  EXPECT_EQ(dir.ReadFile("rescue01.dat"), "taken") << "never over an existing file";
  std::string rescued = dir.ReadFile("rescue02.dat");
  ASSERT_EQ(rescued.size(), 256u);
  EXPECT_NE(rescued[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// --- A current directory that takes no rescue ---

struct NoRoom {
  const char* what;
  bool theirs;          // the directory is another user's (else the user's, read-only)
  bool stateDirectory;  // XDG_STATE_HOME can be made (else it lies in that directory)
};

class EndingWhereNoFileGoes : public ::testing::TestWithParam<int> {};

// Every ending, the signals that end the program and the crashes alike,
// in a current directory that takes no file, keeps the bank in the state
// directory, or without one in a directory of its own under $TMPDIR, and
// names it whole. Run as nobody under root (who writes anywhere).
TEST_P(EndingWhereNoFileGoes, KeepsTheBankInTheStateDirectoryOrUnderTmpdir) {
  int sig = GetParam();
  bool crash = sig == SIGSEGV || sig == SIGBUS || sig == SIGABRT || sig == SIGFPE || sig == SIGILL || sig == SIGSYS ||
               sig == SIGTRAP;
  const NoRoom cases[] = {{"read-only, state directory", false, true},
                          {"read-only, no state directory", false, false},
                          {"another user's, state directory", true, true},
                          {"another user's, no state directory", true, false}};
  bool root = ::geteuid() == 0;
  for (const NoRoom& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.theirs && !root) continue;  // only root can make a directory of another user's
    ScratchDirectory dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string here = dir.path() + "/here", state = dir.path() + "/state", tmp = dir.path() + "/tmp";
    for (const std::string& d : {here, state, tmp}) fs::create_directory(d);
    // The program's user: nobody under root.
    uid_t uid = root ? 65534 : ::geteuid();
    gid_t gid = root ? 65534 : ::getegid();
    for (const std::string& d : {state, tmp}) ASSERT_EQ(::chown(d.c_str(), uid, gid), 0);
    if (!c.theirs) {
      ASSERT_EQ(::chown(here.c_str(), uid, gid), 0);
    }
    ASSERT_EQ(::chmod(here.c_str(), c.theirs ? 0755 : 0555), 0);
    std::string stateHome = c.stateDirectory ? state : here + "/state";
    Program program(dir);
    pid_t pid = program.StartWithUnsavedWork([&] {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
      ::setenv("TMPDIR", tmp.c_str(), 1);
      if (::chdir(here.c_str()) != 0) ::_exit(126);
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(125);
    });
    ::kill(pid, sig);
    Ending e = program.Wait(pid);
    if (crash) {
      EXPECT_FALSE(e.exited);
      EXPECT_EQ(e.signal, sig);
    } else {
      EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
      EXPECT_EQ(e.code, sig == SIGTERM ? 143 : sig == SIGHUP ? 129 : 128 + sig);
    }
    std::vector<std::string> made;
    for (const std::string& under : {state, tmp, here}) {
      std::error_code none;
      for (const auto& entry : fs::recursive_directory_iterator(under, none))
        if (entry.is_regular_file()) made.push_back(entry.path().string());
    }
    ASSERT_EQ(made.size(), 1u) << e.err;
    const std::string& rescue = made[0];
    if (c.stateDirectory) {
      EXPECT_EQ(rescue, state + "/sprite16/rescue01.dat");
    } else {
      EXPECT_EQ(rescue.rfind(tmp + "/sprite16-", 0), 0u) << rescue;
      EXPECT_EQ(fs::path(rescue).filename(), "rescue01.dat");
    }
    EXPECT_EQ(e.err, "sprite16: the unsaved bank is in " + rescue + "\n");
    std::ifstream in(rescue, std::ios::binary);
    std::string rescued(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(rescued.size(), 256u);
    EXPECT_NE(rescued[0], '\0') << "the plotted pixel";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingWhereNoFileGoes,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGPWR, SIGRTMIN, SIGRTMAX, SIGSEGV, SIGBUS, SIGABRT,
                                           SIGFPE, SIGILL, SIGSYS, SIGTRAP),
                         [](const auto& info) {
                           const char* name = sigabbrev_np(info.param);
                           return std::string(name != nullptr ? name : "RT") + std::to_string(info.param);
                         });

// Started under nohup, SIGHUP stays ignored; SIGTERM still ends the run.
TEST(Endings, ASignalIgnoredAtStartStaysIgnored) {
  ScratchDirectory dir;
  Program program(dir);
  pid_t pid = program.StartWithUnsavedWork([] { std::signal(SIGHUP, SIG_IGN); });
  ::kill(pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "still running";
  ::kill(pid, SIGTERM);
  Ending e = program.Wait(pid);
  EXPECT_EQ(e.code, 143);
  ExpectRescuedBank(dir);
}

// Standard error on a pipe nobody reads: the line cannot be written, but the
// bank is kept and the code is SIGTERM's, not SIGPIPE's.
TEST(Endings, SigtermWithStandardErrorOnAClosedPipeEndsWith143) {
  ScratchDirectory dir;
  Program program(dir);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t pid = program.StartWithUnsavedWork([&] {
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
  });
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  ::kill(pid, SIGTERM);
  Ending e = program.Wait(pid);
  EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
  EXPECT_EQ(e.code, 143);
  ExpectRescuedBank(dir);
}

// --- Running out of memory ---

// However little memory the program gets, it ends by its own report: never
// by an uncaught exception.
TEST(Endings, UnderAMemoryLimitTheProgramEndsWithRunTimeError203) {
  if (kUnderSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no ulimit -v under it";
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", BankPattern(65024, 3));
  dir.WriteFile("script.txt", "key enter\nkey alt+l\nkey enter\nkey y\nkey ins\n");
  Program program(dir);
  int failed = 0;
  for (rlim_t kib = 3000; kib <= 9000; kib += 250) {
    SCOPED_TRACE(kib);
    Ending e = program.Run({"--headless", "--script", "script.txt", "bank.dat"}, [kib] {
      rlimit limit{kib * 1024, kib * 1024};
      ::setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_TRUE(e.exited) << "ended by signal " << e.signal << ": " << e.err;
    // 127: the loader could not even map the libraries.
    EXPECT_TRUE(e.code == 0 || e.code == 203 || e.code == 127) << e.code << ": " << e.err;
    if (e.code == 203) {
      ++failed;
      EXPECT_EQ(e.err.rfind("Runtime error 203: heap overflow\n", 0), 0u) << e.err;
    }
  }
  EXPECT_GT(failed, 0) << "some limit was too small for the run";
}

// std::bad_alloc from anywhere in a run ends it as run-time error 203 and
// keeps the unsaved bank.
TEST(Endings, OutOfMemoryAnywhereIsRunTimeError203WithItsRescue) {
  ScratchDirectory dir;
  testing::internal::CaptureStderr();
  int looks = 0;
  RunResult run = RunScriptAfterStart("key enter\nkey ins\nidle 5\n", [&] {
    ++looks;
    FillBank(2, 7);
    throw std::bad_alloc();
  });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(run.exitCode, 203);
  EXPECT_EQ(err, "Runtime error 203: heap overflow\n" + kRescued);
  EXPECT_EQ(dir.ReadFile("rescue01.dat"), BankPattern(768, 7));
}

// --- A file size limit ---

// Under ulimit -f a save larger than the limit fails as on a full disk: the
// program goes on, and the old bank is whole, on the rename path and in
// place (a bank with a second name).
TEST(Endings, ASaveOverTheFileSizeLimitFailsAndLeavesTheOldBank) {
  for (bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "in place" : "rename");
    ScratchDirectory dir;
    std::string old = BankPattern(65024, 4);
    dir.WriteFile("bank.dat", old);
    if (hardLinked) {
      ASSERT_EQ(::link("bank.dat", "other.dat"), 0);
    }
    dir.WriteFile("script.txt",
                  "key enter\nkey alt+l\nkey enter\nkey y\nkey ins\nkey alt+s\ntype bank\nkey enter\nkey y\n"
                  "shot after.png\n");
    Program program(dir);
    Ending e = program.Run({"--headless", "--script", "script.txt"}, [] {
      rlimit limit{32 * 1024, 32 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
    EXPECT_EQ(e.code, 0) << "the script ran to its end";
    EXPECT_EQ(dir.ReadFile("bank.dat"), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::erase(names, "state");
    std::sort(names.begin(), names.end());
    std::error_code none;
    EXPECT_TRUE(fs::is_empty(dir.path() + "/state/sprite16", none) || !fs::exists(dir.path() + "/state")) << "no journal there either";
    std::vector<std::string> expected = {"after.png", "bank.dat", "script.txt", "stderr.txt"};
    if (hardLinked) expected.insert(expected.begin() + 2, "other.dat");
    EXPECT_EQ(names, expected) << "no journal, no temporary file";
  }
}

// --- A kill in the middle of an in-place save, made to order ---

// strace kills the program at the moment it cuts the file to its new length,
// after the new bytes went over the old: the next start, a tool's or the
// editor's, finishes the save.
TEST(Endings, AKillInTheMiddleOfAnInPlaceSaveIsFinishedByTheNextStart) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed (the test tier has it)";
  for (const char* next : {"info", "editor"}) {
    SCOPED_TRACE(next);
    ScratchDirectory dir;
    dir.WriteFile("bank.dat", BankPattern(65024, 6));
    ASSERT_EQ(::link("bank.dat", "other.dat"), 0);
    dir.WriteFile("save.txt", "key enter\nkey ins\nkey alt+s\ntype bank\nkey enter\nkey y\n");
    std::string command = "cd '" + dir.path() +
                          "' && strace -f -o /dev/null -e inject=ftruncate:signal=SIGKILL " SPRITE16_BINARY
                          " --headless --script save.txt 2>/dev/null";
    int status = std::system(command.c_str());
    (void)status;
    ASSERT_NE(dir.ReadFile("other.dat"), BankPattern(65024, 6)) << "the kill came in the middle of the write";
    Program program(dir);
    Ending e = std::string(next) == "info" ? program.Run({"info", "bank.dat"})
                                           : (dir.WriteFile("idle.txt", "key enter\n"),
                                              program.Run({"--headless", "--script", "idle.txt"}));
    EXPECT_EQ(e.err, "sprite16: finished the save of " + dir.path() + "/bank.dat that was cut short\n");
    std::string saved = dir.ReadFile("bank.dat");
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_NE(saved[0], '\0');
    EXPECT_EQ(dir.ReadFile("other.dat"), saved);
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".sprite16-"), std::string::npos) << entry.path();
  }
}

}  // namespace
