// A program stopped without the exit question (Ctrl+C, Ctrl+Break, a
// run-time error) keeps its unsaved bank in a rescue file, with its exit code
// unchanged; a bank with nothing unsaved writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/file_checks.h"
#include "support/heap_use.h"
#include "support/script_run.h"
#include "workspace/bank.h"

namespace {

using namespace testing_support;

// The exact line on stderr, with its newline, so that the tests can compare the whole output and
// notice anything extra.
std::string Kept(const std::string& name) { return "sprite16: the unsaved bank is in " + name + "\n"; }

// The bank's file image after the run.
std::string BankImage() { return BankBytes(0, workspace::BankImageBytes()); }

// The text in what does more than describe: it becomes the test's name and one case is recognised
// by it, so a change of wording can change what is tested.
struct StopCase {
  const char* what;
  const char* script;
  int exitCode;
  bool kept;  // rescue01.dat written
};

// GoogleTest finds this by the argument's type and prints the case by its description instead of
// its raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stop, KeepsTheBankOnlyWhenItHoldsUnsavedWork) {
  const StopCase& c = GetParam();
  ScratchDirectory dir;
  // The bank that the scripts with Alt+L load.
  dir.WriteFile("a.dat", BankPattern(512, 3));
  ::testing::internal::CaptureStderr();
  RunResult run = RunScript(c.script);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, c.exitCode);
  std::vector<std::string> names = {"a.dat"};
  if (c.kept) names.push_back("rescue01.dat");
  // This case saves a file of its own. It is not a kept one, so b.dat and rescue01.dat are never
  // expected together and the list stays in order.
  if (std::string(c.what) == "ctrl+c after the save") names.push_back("b.dat");
  EXPECT_EQ(DirectoryNames(), names);
  EXPECT_EQ(err, c.kept ? Kept("rescue01.dat") : "");
  if (c.kept) {
    // BankImage reads through this pointer, so the test has to stop here if the bank is gone.
    ASSERT_NE(workspace::SpriteBank.slots, nullptr);
    EXPECT_EQ(dir.ReadFile("rescue01.dat"), BankImage());
    // Without this, a rescue file of zeros beside an emptied bank would pass the comparison above.
    EXPECT_NE(BankImage(), std::string(BankImage().size(), '\0')) << "the rescued bank holds the change";
  }
}

// Exit code 255 is a break, 1 the confirmed exit and 0 the end of the script. Only a break with
// unsaved work is kept: a load, a save or an undo after the change leaves nothing to rescue, and
// neither the confirmed exit nor the end of the script writes a file although the bank was
// changed.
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
      // GoogleTest allows only letters, digits and underscores here and wants each name once, so
      // "ctrl+c after a load" becomes ctrl_c_after_a_load. Two descriptions that differ only in
      // punctuation would clash. The cast is needed because isalnum is undefined for negative
      // values.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(Rescue, ARunTimeErrorKeepsTheBankAndItsReportComesFirst) {
  ScratchDirectory dir;
  dir.WriteFile("a.dat", BankPattern(512, 3));
  // The limit leaves 12 bytes above what the main loop uses, so the run gets as far as Alt+L and
  // fails there. The rescue then has to work right after the heap has run out.
  app::RunOptions options;
  // No room for the chooser's entry of a.dat.
  options.heapLimit = HeapInUseInTheMainLoop() + 12;
  ::testing::internal::CaptureStderr();
  RunResult run = RunScript("key enter\nkey ins\nkey alt+l\n", options);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.exitCode, 203);
  EXPECT_EQ(err, "Runtime error 203: heap overflow\n" + Kept("rescue01.dat"));
  EXPECT_EQ(dir.ReadFile("rescue01.dat"), BankImage());
}

TEST(Rescue, TakesTheFirstFreeNameAndLeavesTheOthersAlone) {
  ScratchDirectory dir;
  // Each file holds its own name, so one that was overwritten is noticed below.
  for (const char* name : {"rescue01.dat", "rescue02.dat", "rescue04.dat"}) dir.WriteFile(name, name);
  std::filesystem::create_directory("rescue03.dat");
  std::filesystem::create_symlink("elsewhere.dat", "rescue05.dat");  // dangling: taken all the same
  ::testing::internal::CaptureStderr();
  RunScript("key enter\nkey ins\nctrlbreak\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, Kept("rescue06.dat"));
  EXPECT_EQ(dir.ReadFile("rescue06.dat"), BankImage());
  for (const char* name : {"rescue01.dat", "rescue02.dat", "rescue04.dat"}) EXPECT_EQ(dir.ReadFile(name), name);
  // Writing through the dangling link would have created its target.
  EXPECT_FALSE(std::filesystem::exists("elsewhere.dat"));
}

TEST(Rescue, SaysSoWhenTheBankCannotBeKept) {
  struct Case {
    const char* what;
    // Run once the editor has started, so that start-up itself does not meet the obstacle.
    std::function<void()> prepare;
    std::string line;
  };
  const Case cases[] = {
      {"every name taken",
       [] {
         for (int i = 1; i <= 99; ++i) {
           // Padded to two digits, rescue01.dat to rescue99.dat. A directory takes a name just as
           // a file does.
           std::string name = "rescue" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dat";
           std::filesystem::create_directory(name);
         }
       },
       "sprite16: the unsaved bank is lost: rescue01.dat to rescue99.dat are all taken\n"},
      {"the write fails", [] { platform::dos::InjectFault(platform::dos::FileOp::Write); },
       "sprite16: the unsaved bank is lost: cannot write rescue01.dat\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    ::testing::internal::CaptureStderr();
    RunResult run = RunScriptAfterStart("key enter\nkey ins\nkey ctrl+c\n", c.prepare);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(err, c.line);
    EXPECT_EQ(std::filesystem::is_directory("rescue01.dat"), std::string(c.what) == "every name taken");
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++count;
    // The 99 directories and nothing more, or an empty directory: a failed write must not leave
    // part of a rescue file.
    EXPECT_EQ(count, std::string(c.what) == "every name taken" ? 99u : 0u) << "nothing is left behind";
  }
}

// The rescue file is a bank like any other: the chooser lists it and it
// loads.
TEST(Rescue, TheRescuedBankLoads) {
  ScratchDirectory dir;
  ::testing::internal::CaptureStderr();
  RunScript("key enter\nkey alt+a\nkey y\nkey ins\nkey kpplus\nkey down\nkey ins\nctrlbreak\n");
  ::testing::internal::GetCapturedStderr();
  // Taken before the second run, which loads over the bank in memory.
  std::string rescued = BankImage();
  ASSERT_EQ(rescued.size(), 512u);
  // The rescue file is the only bank in the directory, so Enter in the chooser picks it.
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");
  EXPECT_EQ(BankImage(), rescued);
}

}  // namespace
