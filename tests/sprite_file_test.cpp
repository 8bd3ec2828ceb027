// Saving and loading the bank through the keys, in a directory of its own.
#include "files/sprite_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/dos_files.h"
#include "platform/video.h"
#include "support/file_checks.h"
#include "support/script_run.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/state.h"

namespace {

using namespace testing_support;
namespace dos = platform::dos;
using workspace::SpriteBank;

constexpr size_t kBankBytes = workspace::kSlotsBytes;

// Dismisses the about box, then saves under the typed name "bank".
constexpr const char* kSaveBank = "key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n";
// Dismisses the about box, then loads the first file of the list.
constexpr const char* kLoadFirst = "key enter\nkey alt+l\nkey enter\nkey y\n";

// The bank a test starts from: slots 0..lastSlot patterned, sprite 3 current.
void SetUpBank(uint8_t lastSlot) {
  FillBank(lastSlot, 5);
  workspace::EditorState.currentSprite = 3;
}

std::string Zeros(size_t n) { return std::string(n, '\0'); }

mode_t ModeOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st.st_mode & 07777;
}

TEST(SaveSpriteFile, RightAfterStartWrites256ZeroBytes) {
  ScratchDirectory dir;
  RunResult run = RunScript(kSaveBank);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(dir.ReadFile("bank.dat"), Zeros(256));
  EXPECT_EQ(run.stdoutText, "");
}

TEST(SaveSpriteFile, FullBankWritesEverySlotAsItIs) {
  ScratchDirectory dir;
  RunScriptAfterStart(kSaveBank, [] { SetUpBank(253); });
  EXPECT_EQ(dir.ReadFile("bank.dat"), BankPattern(kBankBytes, 5));
}

TEST(SaveSpriteFile, ReplacesAnExistingFileAfterTheOneQuestion) {
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", std::string(5000, 'x'));
  RunScriptAfterStart(kSaveBank, [] { SetUpBank(2); });
  EXPECT_EQ(dir.ReadFile("bank.dat"), BankPattern(768, 5));
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"bank.dat"});
}

TEST(SaveSpriteFile, KeepsTheModeOfTheFileItReplacesAndGivesANewFileTheUsualOne) {
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", "old");
  ASSERT_EQ(::chmod("bank.dat", 0640), 0);
  RunScript(kSaveBank);
  EXPECT_EQ(ModeOf("bank.dat"), 0640u);

  mode_t mask = ::umask(0);
  ::umask(mask);
  RunScript("key enter\nkey alt+s\ntype fresh\nkey enter\nkey y\n");
  EXPECT_EQ(ModeOf("fresh.dat"), 0666u & ~mask);
}

TEST(SaveSpriteFile, DeclinedWritesNothing) {
  ScratchDirectory dir;
  RunScript("key enter\nkey alt+s\ntype bank\nkey enter\nkey n\n");
  EXPECT_TRUE(DirectoryNames().empty());
}

TEST(SpriteFile, SaveThenLoadGivesTheSlotsBackAndClearsTheRest) {
  ScratchDirectory dir;
  RunScriptAfterStart(kSaveBank, [] { SetUpBank(2); });
  ASSERT_EQ(dir.ReadFile("bank.dat").size(), 768u);

  // A bank of 200 sprites takes in the file of 3.
  RunScriptAfterStart(kLoadFirst, [] {
    FillBank(199, 77);
    workspace::EditorState.currentSprite = 150;
  });
  EXPECT_EQ(SpriteBank.lastSlot, 2);
  EXPECT_EQ(workspace::EditorState.currentSprite, 0);
  EXPECT_EQ(BankBytes(0, 768), BankPattern(768, 5));
  EXPECT_EQ(BankBytes(768, kBankBytes - 768), Zeros(kBankBytes - 768));
  // Sprite 0 is shown: its first row in the preview at (301, 1).
  for (int x = 0; x < 16; ++x) EXPECT_EQ(ScreenAt(301 + x, 1), workspace::Pixel(0, x, 0)) << x;
}

struct LoadCase {
  size_t fileBytes;
  uint8_t lastSlot;
  bool tooLong;  // "READ ERROR - OUT OF MEMORY." first
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.fileBytes << " bytes"; }

class LoadSizes : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadSizes, LoadWholeSpritesAndKeepTheTrailingPartInTheNextSlot) {
  const LoadCase c = GetParam();
  ScratchDirectory dir;
  std::string file = BankPattern(c.fileBytes, 9);
  dir.WriteFile("sprites.dat", file);

  RunResult run = RunScriptAfterStart(std::string(kLoadFirst) + (c.tooLong ? "key enter\n" : ""),
                                      [] { SetUpBank(199); });

  EXPECT_EQ(run.stdoutText, c.tooLong ? "\a" : "");
  EXPECT_EQ(SpriteBank.lastSlot, c.lastSlot);
  EXPECT_EQ(workspace::EditorState.currentSprite, 0);
  size_t loaded = std::min(c.fileBytes, kBankBytes);
  EXPECT_EQ(BankBytes(0, loaded), file.substr(0, loaded));
  EXPECT_EQ(BankBytes(loaded, kBankBytes - loaded), Zeros(kBankBytes - loaded));
  // The rule the tools read banks by gives the same slot.
  EXPECT_EQ(files::LastSlotOfFileSize(static_cast<uint32_t>(c.fileBytes)), c.lastSlot);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadSizes,
                         ::testing::Values(LoadCase{0, 0, false}, LoadCase{1, 0, false}, LoadCase{255, 0, false},
                                           LoadCase{256, 0, false}, LoadCase{512, 1, false},
                                           LoadCase{700, 1, false}, LoadCase{65'024, 253, false},
                                           LoadCase{65'025, 253, true}),
                         [](const auto& info) { return std::to_string(info.param.fileBytes) + "Bytes"; });

TEST(LoadSpriteFile, TooLongAFileIsReportedBeforeItLoads) {
  ScratchDirectory dir;
  dir.WriteFile("big.dat", BankPattern(65'025, 1));
  RunScriptAfterStart(kLoadFirst, [] { SetUpBank(4); });
  EXPECT_TRUE(ShowsOneLineBox("READ ERROR - OUT OF MEMORY."));
  EXPECT_EQ(BankBytes(0, 1280), BankPattern(1280, 5)) << "nothing is read before the key";
}

TEST(LoadSpriteFile, ManyMegabytesReadOnlyTheBankAndNeedNoMemoryForTheRest) {
  ScratchDirectory dir;
  dir.WriteFile("huge.dat", BankPattern(kBankBytes, 3));
  std::filesystem::resize_file("huge.dat", 64u << 20);
  app::RunOptions small;
  small.heapLimit = 200'000;
  RunResult run = RunScript(std::string(kLoadFirst) + "key enter\n", small);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.stdoutText, "\a");
  EXPECT_EQ(SpriteBank.lastSlot, 253);
  EXPECT_EQ(BankBytes(0, kBankBytes), BankPattern(kBankBytes, 3));
}

TEST(LoadSpriteFile, UndoAfterALoadBringsBackTheSpriteFromBefore) {
  // The undo buffer is not the bank's: a load leaves it as it was.
  ScratchDirectory dir;
  dir.WriteFile("one.dat", BankPattern(256, 2));
  RunScriptAfterStart(kLoadFirst, [] {
    SetUpBank(9);
    std::memset(workspace::UndoBuffer, 0x42, workspace::kSpriteBytes);
  });
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(workspace::UndoBuffer), 256), std::string(256, '\x42'));
}

TEST(LoadSpriteFile, ReadOnlyFileLoads) {
  ScratchDirectory dir;
  dir.WriteFile("locked.dat", BankPattern(512, 4));
  ASSERT_EQ(::chmod("locked.dat", 0444), 0);
  RunScript(kLoadFirst);
  EXPECT_EQ(SpriteBank.lastSlot, 1);
  EXPECT_EQ(BankBytes(0, 512), BankPattern(512, 4));
}

TEST(LoadSpriteFile, DeclinedOrEscapedChangesNothing) {
  for (const char* script : {"key enter\nkey alt+l\nkey enter\nkey n\n", "key enter\nkey alt+l\nkey esc\n"}) {
    ScratchDirectory dir;
    dir.WriteFile("some.dat", BankPattern(512, 4));
    RunResult run = RunScriptAfterStart(script, [] { SetUpBank(7); });
    EXPECT_EQ(run.stdoutText, "") << script;
    EXPECT_EQ(SpriteBank.lastSlot, 7) << script;
    EXPECT_EQ(workspace::EditorState.currentSprite, 3) << script;
    EXPECT_EQ(BankBytes(0, kBankBytes), BankPattern(2048, 5) + Zeros(kBankBytes - 2048)) << script;
  }
}

// --- Failures: a save or a load that fails loses nothing. ---

// The bank a failing command must leave as it was.
void ExpectBankUntouched() {
  EXPECT_EQ(SpriteBank.lastSlot, 7);
  EXPECT_EQ(workspace::EditorState.currentSprite, 3);
  EXPECT_EQ(BankBytes(0, kBankBytes), BankPattern(2048, 5) + Zeros(kBankBytes - 2048));
}

std::string OpName(disk::FileOp op) {
  constexpr const char* kNames[] = {"Open", "Create", "Size", "Read", "Write", "Commit", "Close", "Rename", "Truncate", "Link"};
  static_assert(std::size(kNames) == disk::kFileOpCount);
  return kNames[static_cast<int>(op)];
}

// A save over an existing file that cannot make or place the new file
// beside it writes the file in place; only when that fails as well is the
// save refused, with the old contents put back. A new file has no such
// second way.
struct SaveFaultCase {
  disk::FileOp op;
  int count;
  bool existing;  // a file of that name is there (mode 0604)
  bool saved;
};

void PrintTo(const SaveFaultCase& c, std::ostream* os) {
  *os << OpName(c.op) << " x" << c.count << (c.existing ? " over a file" : " new");
}

class SaveFault : public ::testing::TestWithParam<SaveFaultCase> {};

TEST_P(SaveFault, SavesAnotherWayOrReportsAndLeavesTheOldFileAndTheBankWhole) {
  const SaveFaultCase c = GetParam();
  ScratchDirectory dir;
  if (c.existing) {
    dir.WriteFile("bank.dat", "the old bank");
    ASSERT_EQ(::chmod("bank.dat", 0604), 0);
  }
  RunResult run = RunScriptAfterStart(kSaveBank, [c] {
    SetUpBank(7);
    disk::InjectFault(c.op, c.count);
  });
  ExpectBankUntouched();
  if (c.saved) {
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_EQ(dir.ReadFile("bank.dat"), BankPattern(2048, 5));
  } else {
    EXPECT_TRUE(ShowsOneLineBox("ERROR - CAN NOT WRITE FILE."));
    EXPECT_FALSE(ShowsOneLineBox("ERROR - CAN NOT READ FILE.")) << "the check tells boxes apart";
    EXPECT_EQ(run.stdoutText, "\a");
    if (c.existing) {
      EXPECT_EQ(dir.ReadFile("bank.dat"), "the old bank");
    }
  }
  if (c.existing) {
    EXPECT_EQ(ModeOf("bank.dat"), 0604u);
  }
  std::vector<std::string> left = c.existing || c.saved ? std::vector<std::string>{"bank.dat"} : std::vector<std::string>{};
  EXPECT_EQ(DirectoryNames(), left) << "no temporary file is left";
}

using Op = disk::FileOp;
INSTANTIATE_TEST_SUITE_P(
    EveryStep, SaveFault,
    ::testing::Values(SaveFaultCase{Op::Create, 1, false, false}, SaveFaultCase{Op::Write, 1, false, false},
                      SaveFaultCase{Op::Commit, 1, false, false}, SaveFaultCase{Op::Link, 1, false, false},
                      // Closing a complete file that is already in place decides nothing.
                      SaveFaultCase{Op::Close, 1, false, true},
                      // Beside the old file fails, in place succeeds.
                      SaveFaultCase{Op::Create, 1, true, true}, SaveFaultCase{Op::Write, 1, true, true},
                      SaveFaultCase{Op::Commit, 1, true, true}, SaveFaultCase{Op::Link, 1, true, true},
                      SaveFaultCase{Op::Close, 1, true, true}, SaveFaultCase{Op::Rename, 1, true, true},
                      // Both fail: the old contents are written back.
                      SaveFaultCase{Op::Write, 2, true, false}, SaveFaultCase{Op::Commit, 2, true, false}),
    [](const auto& info) {
      const SaveFaultCase& c = info.param;
      return OpName(c.op) + std::to_string(c.count) + (c.existing ? "OverAFile" : "New");
    });

TEST(SaveSpriteFile, TheEditorGoesOnAfterAFailedSave) {
  ScratchDirectory dir;
  RunScriptAfterStart(std::string(kSaveBank) + "key enter\nkey alt+s\ntype again\nkey enter\nkey y\n", [] {
    SetUpBank(7);
    disk::InjectFault(disk::FileOp::Write);
  });
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"again.dat"});
  EXPECT_EQ(dir.ReadFile("again.dat"), BankPattern(2048, 5));
}

TEST(SaveSpriteFile, NameThatIsNotARegularFileIsRefused) {
  ScratchDirectory dir;
  std::filesystem::create_directory("bank.dat");
  RunScriptAfterStart(kSaveBank, [] { SetUpBank(7); });
  EXPECT_TRUE(ShowsOneLineBox("ERROR - CAN NOT WRITE FILE."));
  EXPECT_TRUE(std::filesystem::is_directory("bank.dat"));
  EXPECT_TRUE(std::filesystem::is_empty("bank.dat"));
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"bank.dat"});
  ExpectBankUntouched();
}

TEST(SaveSpriteFile, NameTheFileSystemRefusesIsReported) {
  ScratchDirectory dir;
  // A typed name with a directory that does not exist.
  RunScriptAfterStart("key enter\nkey alt+s\ntype no/such\nkey enter\nkey y\n", [] { SetUpBank(7); });
  EXPECT_TRUE(ShowsOneLineBox("ERROR - CAN NOT WRITE FILE."));
  EXPECT_TRUE(DirectoryNames().empty());
  ExpectBankUntouched();
}

class LoadFault : public ::testing::TestWithParam<disk::FileOp> {};

TEST_P(LoadFault, ReportsAndLeavesTheBankWhole) {
  ScratchDirectory dir;
  dir.WriteFile("some.dat", BankPattern(1024, 4));
  disk::FileOp op = GetParam();
  RunResult run = RunScriptAfterStart(kLoadFirst, [op] {
    SetUpBank(7);
    disk::InjectFault(op);
  });
  EXPECT_TRUE(ShowsOneLineBox("ERROR - CAN NOT READ FILE."));
  EXPECT_EQ(run.stdoutText, "\a");
  ExpectBankUntouched();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, LoadFault,
                         ::testing::Values(disk::FileOp::Open, disk::FileOp::Size, disk::FileOp::Read,
                                           disk::FileOp::Close),
                         [](const auto& info) { return OpName(info.param); });

// The file's bytes wait in the program's own memory, not in the heap of the
// PC: wherever the editor runs, a whole bank loads.
TEST(LoadSpriteFile, AWholeBankLoadsWithNoHeapBeyondTheEditorsOwn) {
  for (size_t limit : {size_t{84'400}, size_t{104'400}}) {
    SCOPED_TRACE(limit);
    ScratchDirectory dir;
    dir.WriteFile("some.dat", BankPattern(kBankBytes, 4));
    app::RunOptions tight;
    tight.heapLimit = limit;
    RunResult run = RunScriptAfterStart(kLoadFirst, [] { SetUpBank(7); }, tight);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_EQ(SpriteBank.lastSlot, 253);
    EXPECT_EQ(BankBytes(0, kBankBytes), BankPattern(kBankBytes, 4));
  }
}

// --- The questions. ---

TEST(SpriteFileQuestion, ShortNamesAreShownWhole) {
  EXPECT_EQ(files::LoadQuestion("bank.dat"), "LOAD SPRITE FILE 'bank.dat' - ARE YOU SURE?");
  EXPECT_EQ(files::SaveQuestion("bank.dat"), "SAVE SPRITE FILE 'bank.dat' - ARE YOU SURE?");
  std::string fifteen = "abcdefghijk.dat";
  EXPECT_EQ(files::SaveQuestion(fifteen), "SAVE SPRITE FILE '" + fifteen + "' - ARE YOU SURE?");
  EXPECT_EQ(files::SaveQuestion(fifteen).size(), 50u);
}

TEST(SpriteFileQuestion, LongNamesAreShortenedToFitTheBox) {
  for (const std::string& name : {std::string("abcdefghijkl.dat"), std::string(200, 'n')}) {
    std::string q = files::LoadQuestion(name);
    EXPECT_EQ(q.size(), 50u) << name;
    EXPECT_EQ(q, "LOAD SPRITE FILE '" + name.substr(0, 14) + "~' - ARE YOU SURE?");
  }
}

TEST(SpriteFileQuestion, LongNameIsAskedShortAndLoadedWhole) {
  ScratchDirectory dir;
  const std::string name = "a_rather_long_sprite_bank_name.dat";
  dir.WriteFile(name, BankPattern(768, 6));
  RunScript("key enter\nkey alt+l\nkey enter\n");
  EXPECT_TRUE(ShowsOneLineBox("LOAD SPRITE FILE 'a_rather_long_~' - ARE YOU SURE?"));
  RunScript(kLoadFirst);
  EXPECT_EQ(SpriteBank.lastSlot, 2);
  EXPECT_EQ(BankBytes(0, 768), BankPattern(768, 6));
}

}  // namespace

// A front end that keeps the files elsewhere stores them when told that a
// file was written: it must be told after every save, with the file whole
// by then, and never after a save that failed.
TEST(SaveSpriteFile, TheFrontEndIsToldOfEverySaveOnceTheFileIsWhole) {
  class Host final : public AfterStartHost {
   public:
    using AfterStartHost::AfterStartHost;
    bool AfterFileWritten(const std::string& name) override {
      seen.push_back(DirectoryNames());
      named.push_back(name);
      return true;
    }
    std::vector<std::string> named;
    std::vector<std::vector<std::string>> seen;
  };
  ScratchDirectory dir;
  script::Script script;
  script::ScriptError error;
  std::istringstream text(std::string(kSaveBank) + "key enter\nkey alt+s\ntype again\nkey enter\nkey y\n");
  ASSERT_TRUE(script::ParseScript(text, script, error)) << error.message;
  Host host(std::move(script), [] {
    SetUpBank(7);
    disk::InjectFault(disk::FileOp::Write);
  });
  app::ResetMachine();
  app::RunProgram(host, {});
  ASSERT_EQ(host.seen, std::vector<std::vector<std::string>>{{"again.dat"}})
      << "told once, for the save that worked, with no temporary file left";
  EXPECT_EQ(host.named, std::vector<std::string>{"again.dat"});
  EXPECT_EQ(dir.ReadFile("again.dat"), BankPattern(2048, 5));
}

// A front end that could not keep the file (the browser's storage full or
// closed) makes the save a failed one: the error box, and the bank still
// holds work that is in no file.
TEST(SaveSpriteFile, AFileTheFrontEndCouldNotKeepIsAFailedSave) {
  class Host final : public AfterStartHost {
   public:
    using AfterStartHost::AfterStartHost;
    bool AfterFileWritten(const std::string&) override { return false; }
  };
  ScratchDirectory dir;
  script::Script script;
  script::ScriptError error;
  std::istringstream text(kSaveBank);
  ASSERT_TRUE(script::ParseScript(text, script, error)) << error.message;
  Host host(std::move(script), [] { SetUpBank(7); });
  app::ResetMachine();
  app::RunProgram(host, {});
  EXPECT_TRUE(ShowsOneLineBox("ERROR - CAN NOT WRITE FILE."));
  EXPECT_NE(workspace::BankStatus.fileName.text(), "bank.dat");
  EXPECT_TRUE(workspace::BankDiffersFromStored());
}

// A front end that brings a file's bytes in only when the program opens it
// (the page keeps its files in the browser) is asked before every open: the
// file it fills in then is the one loaded, and one it cannot bring in is a
// failed load.
TEST(LoadSpriteFile, TheFrontEndBringsTheFileInWhenItIsOpened) {
  class Host final : public AfterStartHost {
   public:
    using AfterStartHost::AfterStartHost;
    bool BeforeFileOpened(const std::string& name) override {
      opened.push_back(name);
      if (name != "later.dat") return true;
      if (!bringIn) return false;
      std::ofstream(name, std::ios::binary | std::ios::trunc) << BankPattern(768, 6);
      return true;
    }
    bool bringIn = true;
    std::vector<std::string> opened;
  };
  for (bool bringIn : {true, false}) {
    ScratchDirectory dir;
    dir.WriteFile("later.dat", "");  // only the name, as the page lists it before it reads
    script::Script script;
    script::ScriptError error;
    std::istringstream text(kLoadFirst);
    ASSERT_TRUE(script::ParseScript(text, script, error)) << error.message;
    Host host(std::move(script), [] {});
    host.bringIn = bringIn;
    app::ResetMachine();
    app::RunProgram(host, {});
    EXPECT_NE(std::find(host.opened.begin(), host.opened.end(), "later.dat"), host.opened.end());
    if (bringIn) {
      EXPECT_EQ(SpriteBank.lastSlot, 2);
      EXPECT_EQ(BankBytes(0, 768), BankPattern(768, 6));
    } else {
      EXPECT_TRUE(ShowsOneLineBox("ERROR - CAN NOT READ FILE."));
    }
  }
}
