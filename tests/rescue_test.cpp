// A program stopped without the exit question (Ctrl+C, Ctrl+Break, a
// run-time error) keeps its unsaved bank in a rescue file, with its exit code
// unchanged; a bank with nothing unsaved writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/rescue.h"
#include "platform/dos_files.h"
#include "support/environment.h"
#include "support/file_checks.h"
#include "support/heap_use.h"
#include "support/script_run.h"
#include "workspace/bank.h"

namespace {

using namespace testing_support;

// The whole line the program prints, line end included, so that tests can compare all of the error
// output and notice anything extra.
std::string Kept(const std::string& name) { return "sprite16: the unsaved bank is in " + name + "\n"; }

// The bank's file image after the run.
std::string BankImage() { return BankBytes(0, workspace::BankImageBytes()); }

// One way of ending the program. The text in what labels failures, becomes the test's name, and
// also picks out the case that saves b.dat, so it cannot be reworded freely.
struct StopCase {
  const char* what;
  const char* script;
  int exitCode;
  bool kept;  // rescue01.dat written
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label instead of the
// bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stop, KeepsTheBankOnlyWhenItHoldsUnsavedWork) {
  const StopCase& c = GetParam();
  ScratchDirectory dir;
  // The bank that the scripts with alt+l load; the others leave it lying there.
  dir.WriteFile("a.dat", BankPattern(512, 3));
  ::testing::internal::CaptureStderr();
  RunResult run = RunScript(c.script);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, c.exitCode);
  // The lists are compared in order. No case expects both the rescue file and b.dat, so adding at
  // the end is enough.
  std::vector<std::string> names = {"a.dat"};
  if (c.kept) names.push_back("rescue01.dat");
  // Matched by the case's text: if that changes in the table, it must change here too.
  if (std::string(c.what) == "ctrl+c after the save") names.push_back("b.dat");
  EXPECT_EQ(DirectoryNames(), names);
  EXPECT_EQ(err, c.kept ? Kept("rescue01.dat") : "");
  if (c.kept) {
    // The bank's memory outlives the run, and BankImage reads it, so the test stops here if it is
    // gone.
    ASSERT_NE(workspace::SpriteBank.slots, nullptr);
    EXPECT_EQ(dir.ReadFile("rescue01.dat"), BankImage());
    // A bank of zeros would equal a rescue file of zeros without proving that the work was kept.
    EXPECT_NE(BankImage(), std::string(BankImage().size(), '\0')) << "the rescued bank holds the change";
  }
}

// The stops by Ctrl+C and Ctrl+Break end with 255, the confirmed exit with 1 and the end of the
// script with 0. Only the first kind can leave a rescue file, and only with unsaved changes: a
// load, a save or an undo after "key ins" leaves nothing to keep, while a change after a load
// does. The confirmed exit and the end of the script write none even though the bank was changed.
INSTANTIATE_TEST_SUITE_P(
    Ways, Stop,
    ::testing::Values(
        StopCase{"ctrl+c in the sprite strip", "key enter\nkey ins\nhold ctrl\nkey c\n", 255, true},
        StopCase{"ctrl+break in the main loop", "key enter\nkey ins\nkey right\nkey ins\nctrlbreak\n", 255, true},
        StopCase{"ctrl+c in the name entry", "key enter\nkey ins\nkey alt+s\ntype ab\nkey ctrl+c\n", 255, true},
        StopCase{"ctrl+c after a load and a change", "key enter\nkey alt+l\nkey enter\nkey y\nkey ins\nkey ctrl+c\n", 255, true},
        StopCase{"ctrl+c with nothing changed", "key enter\nkey ctrl+c\n", 255, false},
        StopCase{"ctrl+c after a load", "key enter\nkey ins\nkey alt+l\nkey enter\nkey y\nkey ctrl+c\n", 255, false},
        StopCase{"ctrl+c after the save", "key enter\nkey ins\nkey alt+s\ntype b\nkey enter\nkey y\nkey ctrl+c\n", 255, false},
        StopCase{"ctrl+c after an undo took the change back", "key enter\nkey ins\nkey alt+u\nkey y\nkey ctrl+c\n", 255, false},
        StopCase{"the confirmed exit", "key enter\nkey ins\nkey esc\nkey y\n", 1, false},
        StopCase{"the end of the script", "key enter\nkey ins\n", 0, false}),
    [](const auto& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores: "ctrl+c after a load" becomes
      // ctrl_c_after_a_load. Two cases must still differ after that. The cast is needed because
      // isalnum is undefined for negative char values.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(Rescue, ARunTimeErrorKeepsTheBankAndItsReportComesFirst) {
  ScratchDirectory dir;
  // The chooser needs a file to list: its entry for a.dat is the allocation that overruns the
  // limit.
  dir.WriteFile("a.dat", BankPattern(512, 3));
  app::RunOptions options;
  // No room for the chooser's entry of a.dat.
  options.heapLimit = HeapInUseInTheMainLoop() + 12;
  ::testing::internal::CaptureStderr();
  RunResult run = RunScript("key enter\nkey ins\nkey alt+l\n", options);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, 203);
  // One comparison settles both the wording and the order: the error's report, then the line about
  // the rescue file.
  EXPECT_EQ(err, "Runtime error 203: heap overflow\n" + Kept("rescue01.dat"));
  EXPECT_EQ(dir.ReadFile("rescue01.dat"), BankImage());
}

TEST(Rescue, TakesTheFirstFreeNameAndLeavesTheOthersAlone) {
  ScratchDirectory dir;
  // Each file holds its own name, so the check at the end sees whether any was overwritten.
  for (const char* name : {"rescue01.dat", "rescue02.dat", "rescue04.dat"}) dir.WriteFile(name, name);
  // A directory occupies a name just as a file does.
  std::filesystem::create_directory("rescue03.dat");
  std::filesystem::create_symlink("elsewhere.dat", "rescue05.dat");  // dangling: taken all the same
  ::testing::internal::CaptureStderr();
  RunScript("key enter\nkey ins\nctrlbreak\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  // 01 to 05 are all taken, by files, a directory and a link, so the first free name is 06.
  EXPECT_EQ(err, Kept("rescue06.dat"));
  EXPECT_EQ(dir.ReadFile("rescue06.dat"), BankImage());
  for (const char* name : {"rescue01.dat", "rescue02.dat", "rescue04.dat"}) EXPECT_EQ(dir.ReadFile(name), name);
  // A write through the dangling link would have created its target.
  EXPECT_FALSE(std::filesystem::exists("elsewhere.dat"));
}

// Where the current directory takes no rescue file (every name taken, a
// write that fails), the bank goes to the state directory; without one,
// to a directory of its own under $TMPDIR; the line names it whole.
TEST(Rescue, GoesWhereverTheCurrentDirectoryTakesNone) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    int failingWrites;
    bool namesTaken, stateDirectory;
    const char* place;  // "state", "tmp" or "" for lost
  };
  // A count of 1 uses up the failure in the current directory, so the next place succeeds; 1000 is
  // meant to outlast every place that is tried. The last case has a usable state directory and
  // still loses the bank.
  const Case cases[] = {
      {"every name taken here", 0, true, true, "state"},
      {"the write fails here", 1, false, true, "state"},
      {"the write fails here, no state directory", 1, false, false, "tmp"},
      {"every name taken here, no state directory", 0, true, false, "tmp"},
      {"no place takes it", 1000, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    fs::create_directory("tmp");
    // The one regular file here, counted below; it also serves as the parent that blocks the state
    // directory.
    dir.WriteFile("file", "");
    // A state directory that cannot be made: its parent is a file.
    std::string state = dir.path() + (c.stateDirectory ? "/state" : "/file/state");
    EnvironmentVariable stateHome("XDG_STATE_HOME", state.c_str());
    EnvironmentVariable tmp("TMPDIR", (dir.path() + "/tmp").c_str());
    // Takes all the numbers from 1 to 99. Directories are used because the count of regular files
    // below then stays at 1.
    if (c.namesTaken)
      for (int i = 1; i <= 99; ++i) fs::create_directory(app::RescueFileName(i));
    ::testing::internal::CaptureStderr();
    RunResult run = RunScriptAfterStart("key enter\nkey ins\nkey ctrl+c\n", [&] {
      if (c.failingWrites > 0) disk::InjectFault(disk::FileOp::Write, c.failingWrites);
    });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.exitCode, 255);
    std::vector<std::string> made;
    // Both places are searched in every case, so a copy in the wrong one, or in two at once, is
    // noticed.
    for (const std::string& under : {state + "/sprite16", dir.path() + "/tmp"}) {
      std::error_code none;
      // With the error code a place that was never made gives an empty walk instead of an
      // exception.
      for (const auto& entry : fs::recursive_directory_iterator(under, none))
        if (entry.is_regular_file()) made.push_back(entry.path().string());
    }
    size_t here = 0;
    // A partly written rescue file left behind by the failed write would make this 2.
    for (const auto& entry : fs::directory_iterator(".")) here += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(here, 1u) << "nothing here but the file of the test";
    if (std::string(c.place).empty()) {
      EXPECT_EQ(err, std::string(app::kRescueLostLine) + "\n");
      EXPECT_TRUE(made.empty()) << "nothing is left behind";
      std::error_code none;
      // The search above lists only regular files; this also catches an empty directory left in
      // tmp.
      EXPECT_TRUE(fs::is_empty(dir.path() + "/tmp", none));
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    const std::string& rescue = made[0];
    if (std::string(c.place) == "state") {
      // Numbering starts afresh in each place: 01 is free here even when all 99 names are taken in
      // the current directory.
      EXPECT_EQ(rescue, state + "/sprite16/rescue01.dat");
    } else {
      // tmp/sprite16-XXXXXXXXXX/rescue01.dat, the directory the user's alone.
      std::string directory = fs::path(rescue).parent_path().string();
      // Only the start of the directory's name is fixed, so the rest is not compared.
      EXPECT_EQ(directory.rfind(dir.path() + "/tmp/sprite16-", 0), 0u) << rescue;
      EXPECT_EQ(fs::path(rescue).filename(), "rescue01.dat");
      struct stat st {};
      ASSERT_EQ(::stat(directory.c_str(), &st), 0);
      // The mask drops the file type bits from st_mode; 0700 leaves access to the owner alone.
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(err, "sprite16: the unsaved bank is in " + rescue + "\n");
    std::ifstream in(rescue, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), BankImage());
  }
}

// The rescue file is a bank like any other: the chooser lists it and it
// loads.
TEST(Rescue, TheRescuedBankLoads) {
  ScratchDirectory dir;
  ::testing::internal::CaptureStderr();
  RunScript("key enter\nkey alt+a\nkey y\nkey ins\nkey kpplus\nkey down\nkey ins\nctrlbreak\n");
  ::testing::internal::GetCapturedStderr();
  // Taken before the second run, which puts its own bank in the same memory.
  std::string rescued = BankImage();
  ASSERT_EQ(rescued.size(), 512u);
  // The same directory serves both runs and rescue01.dat is the only file in it, so Enter in the
  // chooser picks it. This script only loads, so a matching image must have come from the file.
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");
  EXPECT_EQ(BankImage(), rescued);
}

}  // namespace
