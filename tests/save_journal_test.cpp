// In-place writes that a kill cuts short: the journal written before the
// file is touched, and the next sprite16 finishing the write from it (or
// keeping a journal whose file has changed since). Also the temporary files
// that killed programs leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "disk/file_replace.h"
#include "disk/save_journal.h"
#include "support/environment.h"
#include "support/file_checks.h"
#include "support/journaled_saves.h"
#include "support/script_run.h"
#include "support/unprivileged.h"

namespace {

using namespace testing_support;
namespace dos = platform::dos;
namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody, as RunUnprivileged becomes
pid_t EndedProcess();

struct Cut {
  const char* what;
  size_t written;
  bool truncated;
};

class CutShortSave : public ::testing::TestWithParam<Cut> {};

TEST_P(CutShortSave, IsFinishedByTheNextLoadOfTheBank) {
  const Cut& cut = GetParam();
  ScratchDirectory dir;
  StateHome state(dir.path());
  std::string journal;
  ASSERT_NO_FATAL_FAILURE(CutShortSaveOfBank(dir, cut.written, journal, cut.truncated));
  ASSERT_EQ(journal.rfind(".sprite16-", 0), 0u) << "in the bank's own directory: " << journal;

  testing::internal::CaptureStderr();
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");  // bank.dat, the first name listed
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "sprite16: finished the save of " + dir.path() + "/bank.dat that was cut short\n");
  EXPECT_EQ(dir.ReadFile("bank.dat"), kNew);
  EXPECT_EQ(dir.ReadFile("other.dat"), kNew) << "still one file";
  EXPECT_EQ(BankBytes(0, kNew.size()), kNew) << "the load read the finished bank";
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "other.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Moments, CutShortSave,
                         ::testing::Values(Cut{"before_the_first_byte", 0, false}, Cut{"halfway", 1000, false},
                                           Cut{"written_not_cut_to_length", 2048, false},
                                           Cut{"written_and_cut_but_journal_left", 2048, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A write that lengthens the file, cut off where the new bytes reached.
TEST(CutShortSave, AGrowingWriteCutAnywhereIsFinished) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  const std::string small = BankPattern(256, 3);
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir, small));
  JournalTheSave("bank.dat", small, kOld);
  dir.WriteFile("other.dat", kOld.substr(0, 4096));  // in place: the one file
  testing::internal::CaptureStderr();
  disk::FinishCutShortWritesAtStart();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(dir.ReadFile("bank.dat"), kOld);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "other.dat"}));
}

// A tool's run looks at a directory once: the journals of every bank it
// reads there are found by that one look, and the leftovers of killed
// programs are removed by it.
TEST(CutShortSave, OneLookAtADirectoryServesEveryBankOfAToolsRun) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  std::string ended = ".sprite16-" + std::to_string(EndedProcess()) + "-3.tmp";
  dir.WriteFile(ended, "left by a kill");
  for (const char* bank : {"a.dat", "b.dat", "c.dat"}) {
    dir.WriteFile(bank, kOld);
    ASSERT_EQ(::link(bank, (std::string(bank) + ".link").c_str()), 0);
  }
  for (const char* bank : {"a.dat", "c.dat"}) {
    JournalTheSave(bank);
    WritePartly(bank, 1000);
  }
  testing::internal::CaptureStderr();
  {
    disk::WriteBatch run;
    disk::FinishCutShortWritesAtStart();
    EXPECT_FALSE(fs::exists(ended));
    dir.WriteFile(ended, "made after the run's look");
    for (const char* bank : {"a.dat", "b.dat", "c.dat"}) dos::FinishCutShortWritesOf(bank);
    EXPECT_EQ(dos::WriteNewFile("new.dat", kNew.data(), static_cast<uint32_t>(kNew.size())),
              dos::NewFileResult::Written);
  }
  // Each said once, in the order of the journals' names (their inodes).
  std::vector<std::string> said;
  std::istringstream lines(testing::internal::GetCapturedStderr());
  for (std::string line; std::getline(lines, line);) said.push_back(line);
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said, (std::vector<std::string>{
                      "sprite16: finished the save of " + dir.path() + "/a.dat that was cut short",
                      "sprite16: finished the save of " + dir.path() + "/c.dat that was cut short"}));
  EXPECT_EQ(dir.ReadFile("a.dat"), kNew);
  EXPECT_EQ(dir.ReadFile("b.dat"), kOld);
  EXPECT_EQ(dir.ReadFile("c.dat"), kNew);
  EXPECT_EQ(dir.ReadFile("new.dat"), kNew);
  EXPECT_TRUE(fs::exists(ended)) << "the directory was looked at once";
}

TEST(CutShortSave, AFileChangedSinceKeepsItsJournalAndIsNotTouched) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  std::string journal;
  ASSERT_NO_FATAL_FAILURE(CutShortSaveOfBank(dir, 100, journal));
  {
    int fd = ::open("bank.dat", O_WRONLY);
    ASSERT_EQ(::pwrite(fd, "changed by hand", 15, 3000), 15);
    ::close(fd);
  }
  std::string changed = dir.ReadFile("bank.dat");
  // Named once in a run, by the start or by the load that follows it.
  testing::internal::CaptureStderr();
  disk::FinishCutShortWritesAtStart();
  dos::FinishCutShortWritesOf("bank.dat");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sprite16: kept " + journal + ": " + dir.path() + "/bank.dat has changed since its save was cut short\n");
  EXPECT_EQ(dir.ReadFile("bank.dat"), changed);
  EXPECT_TRUE(fs::exists(journal));
}

TEST(CutShortSave, AJournalWhoseFileIsGoneIsKept) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir));
  std::string journal = JournalTheSave();
  ASSERT_EQ(::unlink("bank.dat"), 0);
  dir.WriteFile("bank.dat", kOld);  // another file of that name
  testing::internal::CaptureStderr();
  disk::FinishCutShortWritesAtStart();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "sprite16: kept " + journal + ": " + dir.path() +
                "/bank.dat is gone, cannot be written or is another file now; its save was cut short\n");
  EXPECT_EQ(dir.ReadFile("bank.dat"), kOld);
  EXPECT_EQ(dir.ReadFile("other.dat"), kOld);
}

TEST(CutShortSave, AnotherUsersJournalIsNeverApplied) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root gives a file to another user";
  ScratchDirectory dir;
  StateHome state(dir.path());
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir));
  std::string journal = JournalTheSave();
  ASSERT_EQ(::chown(journal.c_str(), 65534, 65534), 0);
  testing::internal::CaptureStderr();
  disk::FinishCutShortWritesAtStart();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dir.ReadFile("bank.dat"), kOld);
  EXPECT_TRUE(fs::exists(journal));
}

// Where the bank's directory takes no new name, the journal goes to the
// user's state directory, and is found there.
TEST(CutShortSave, TheJournalGoesToTheStateDirectoryWhenTheBanksCannotTakeIt) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  fs::create_directory("state");
  ASSERT_EQ(::chmod("state", 0777), 0);
  dir.WriteFile("bank.dat", kOld);
  ASSERT_EQ(::chmod("bank.dat", 0666), 0);
  // The bank is the user's own, as every bank whose journal is applied.
  if (RunningAsRoot()) {
    ASSERT_EQ(::chown("bank.dat", kOtherUser, kOtherUser), 0);
  }
  ASSERT_EQ(::link("bank.dat", "other.dat"), 0);
  ASSERT_EQ(::chmod(".", 0555), 0);
  std::string error;
  std::string prefix = state.Journals() + ".sprite16-";
  // Bit 0: the journal went to the state directory; bit 1: the next start
  // finished the write.
  int outcome = RunUnprivileged(
      [&] {
        std::string journal = JournalTheSave();
        int fd = ::open("bank.dat", O_WRONLY);
        if (fd >= 0 && ::pwrite(fd, kNew.data(), 500, 0) != 500) return 0;
        ::close(fd);
        disk::FinishCutShortWritesAtStart();
        return (journal.rfind(prefix, 0) == 0 ? 1 : 0) | (!fs::exists(journal) ? 2 : 0);
      },
      error);
  ::chmod(".", 0755);
  ASSERT_GE(outcome, 0) << error;
  EXPECT_EQ(outcome, 3);
  EXPECT_EQ(dir.ReadFile("other.dat"), kNew);
}

// --- Temporary files left by killed programs ---

// A process id that has just ended.
pid_t EndedProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(LeftoverTemporaries, ASaveRemovesTheUsersWhoseProgramEnded) {
  ScratchDirectory dir;
  std::string ended = ".sprite16-" + std::to_string(EndedProcess()) + "-3.tmp";
  std::string running = ".sprite16-" + std::to_string(::getppid()) + "-0.tmp";
  std::vector<std::string> kept = {running, ".sprite16-x-1.tmp", ".sprite16-journal.tmp"};
  for (const std::string& name : kept) dir.WriteFile(name, "keep");
  dir.WriteFile(ended, "left by a kill");
  if (RunningAsRoot()) {
    std::string others = ".sprite16-" + std::to_string(EndedProcess()) + "-0.tmp";
    dir.WriteFile(others, "another user's");
    ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    kept.push_back(others);
  }
  RunScript("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n");
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists("bank.dat"));
}

}  // namespace

namespace {

// The second program's signals to the first, through pipes: "waiting" once
// its save found the bank held, and back "released" once the first has
// looked at the bank and let go of it.
int waitingPipe[2] = {-1, -1};
int releasedPipe[2] = {-1, -1};

void SignalWaitingAndHoldOn() {
  static bool signalled = false;
  if (signalled) return;
  signalled = true;
  char c = 'w';
  if (::write(waitingPipe[1], &c, 1) != 1) ::_exit(3);
  if (::read(releasedPipe[0], &c, 1) != 1) ::_exit(4);
}

// Two programs saving one hard-linked bank at once: the second waits while
// the first holds the bank (as every in-place write does, from before its
// first byte to after its last), so the two writes never mix. The second
// stays inside its wait until the first has looked, however slow the
// machine.
TEST(InPlaceSave, WaitsWhileAnotherSaveHoldsTheBank) {
  ScratchDirectory dir;
  StateHome state(dir.path());
  const std::string small = BankPattern(256, 5);
  ASSERT_NO_FATAL_FAILURE(BankWithSecondName(dir));
  int held = ::open("bank.dat", O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_EQ(::pipe(waitingPipe), 0);
  ASSERT_EQ(::pipe(releasedPipe), 0);
  pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    ::close(waitingPipe[0]);
    ::close(releasedPipe[1]);
    disk::SetOnLockBusy(SignalWaitingAndHoldOn);
    bool ok = dos::ReplaceFileContents("bank.dat", small.data(), static_cast<uint32_t>(small.size()));
    ::_exit(ok ? 0 : 1);
  }
  ::close(waitingPipe[1]);
  ::close(releasedPipe[0]);
  char c = 0;
  bool waited = ::read(waitingPipe[0], &c, 1) == 1;
  EXPECT_TRUE(waited) << "the second save never found the bank held";
  EXPECT_EQ(dir.ReadFile("bank.dat"), kOld) << "written while the other save held the bank";
  ::flock(held, LOCK_UN);
  ::close(held);
  if (waited) {
    EXPECT_EQ(::write(releasedPipe[1], &c, 1), 1);
  }
  ::close(releasedPipe[1]);
  ::close(waitingPipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(dir.ReadFile("other.dat"), small);
}

}  // namespace
