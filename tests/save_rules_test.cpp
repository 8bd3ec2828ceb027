// How a save treats the file it replaces, on real files: links, hard links,
// permissions, directories that refuse new names, a full file system, and
// special files that must never be opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "script/script.h"
#include "platform/dac.h"
#include "platform/dos_files.h"
#include "platform/video.h"
#include "support/editor_setup.h"
#include "support/file_checks.h"
#include "support/script_run.h"
#include "support/unprivileged.h"
#include "workspace/bank.h"

namespace {

using namespace testing_support;
namespace dos = platform::dos;
namespace fs = std::filesystem;

// The texts are compared whole with what OneLineBoxText returns, so a change to the program's
// wording has to be made here too.
constexpr const char* kCannotWrite = "ERROR - CAN NOT WRITE FILE.";
constexpr const char* kCannotRead = "ERROR - CAN NOT READ FILE.";

// Saves under the typed name `typed` (".dat" is added) a bank of 8 sprites
// of pattern 5.
RunResult SaveAs(const std::string& typed) {
  // The script closes the opening box with enter, calls up the save prompt with alt+s, enters the
  // name and answers the question with y. The callback fills slots 0 to 7, the 8 sprites that the
  // save writes.
  return RunScriptAfterStart("key enter\nkey alt+s\ntype " + typed + "\nkey enter\nkey y\n",
                             [] { FillBank(7, 5); });
}
// Eight sprites of 16 by 16 pixels at one byte each make 8 * 256 = 2048 bytes, the whole file that
// SaveAs writes when it succeeds.
const std::string kSaved = BankPattern(2048, 5);

struct stat StatOf(const std::string& name) {
  struct stat st {};
  // lstat describes a link itself and not the file behind it. The check is an EXPECT because an
  // ASSERT can't be used in a function that returns a value; after a failure the caller gets the
  // zeroed struct.
  EXPECT_EQ(::lstat(name.c_str(), &st), 0) << name;
  return st;
}

std::string LinkTarget(const std::string& name) {
  std::error_code ec;
  // A save that put a plain file in place of the link yields the text "(not a link)", which equals
  // no target used here, so the comparison fails with a readable message.
  return fs::is_symlink(fs::symlink_status(name, ec)) ? fs::read_symlink(name, ec).string() : "(not a link)";
}

// The names in a directory, sorted.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  // A directory iterator leaves out "." and ".." and gives names in no fixed order, hence the sort
  // before they are compared with a list.
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- Links ---

// The shared bank is loaded through its link, changed and saved over the
// link: the shared bank holds the change and the link stays a link.
TEST(SaveThroughALink, WritesTheSharedBankItPointsTo) {
  ScratchDirectory dir;
  fs::create_directory("shared");
  dir.WriteFile("shared/bank.dat", BankPattern(512, 3));
  // The unusual mode 0640 is there to be lost: a save that made a fresh file and did not carry the
  // mode over would most likely end with another one.
  ASSERT_EQ(::chmod("shared/bank.dat", 0640), 0);
  fs::create_symlink("shared/bank.dat", "link.dat");
  // Load link.dat (the only bank listed), plot a pixel, save over link.dat.
  RunResult run = RunScript("key enter\nkey alt+l\nkey enter\nkey y\nkey ins\nkey alt+s\nkey enter\nkey enter\nkey y\n");
  EXPECT_EQ(run.stdoutText, "") << "no error box";
  std::string expected = BankPattern(512, 3);
  // The plotted pixel is the first byte of the bank, and its new value is taken from memory, so
  // the test does not depend on which colour was drawn. The other 511 bytes must equal the loaded
  // ones.
  expected[0] = static_cast<char>(workspace::SpriteBank.slots[0]);
  ASSERT_NE(expected, BankPattern(512, 3)) << "the plot changed the bank";
  EXPECT_EQ(dir.ReadFile("shared/bank.dat"), expected);
  EXPECT_EQ(LinkTarget("link.dat"), "shared/bank.dat");
  EXPECT_EQ(StatOf("shared/bank.dat").st_mode & 07777, 0640u);
  // One name in each listing that was not there before would mean that the save left a temporary
  // file, either beside the target or beside the link.
  EXPECT_EQ(NamesIn("shared"), std::vector<std::string>{"bank.dat"});
  EXPECT_EQ(NamesIn("."), (std::vector<std::string>{"link.dat", "shared"}));
}

struct LinkCase {
  const char* what;
  // A target may be missing or may itself be a link. A relative target is resolved from the
  // directory that holds the link, here the scratch directory.
  std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
  const char* written;                                     // the file that receives the bank; null: the save fails
};

// GoogleTest finds this overload through the argument's type and prints the description when a
// case fails, instead of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class SaveThroughLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLinks, WriteTheFinalTargetAndLeaveEveryLinkAsItWas) {
  const LinkCase& c = GetParam();
  ScratchDirectory dir;
  fs::create_directory("shared");
  dir.WriteFile("shared/old.dat", "old");
  // create_symlink takes the target first and the new name second. It does not look at the target,
  // so the first link of a chain or a loop can be made before the second exists.
  for (auto [name, target] : c.links) fs::create_symlink(target, name);
  RunResult run = SaveAs("bank");
  if (c.written != nullptr) {
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_EQ(dir.ReadFile(c.written), kSaved);
  } else {
    EXPECT_EQ(OneLineBoxText(90), kCannotWrite);
  }
  // Checked after failed saves as well: the refusal must not have removed or replaced a link on
  // its way to the error.
  for (auto [name, target] : c.links) EXPECT_EQ(LinkTarget(name), target) << name;
  // The old bank may change only when it is the final target. In the dangling case and in the
  // failing ones it has to keep its three bytes.
  if (c.written == nullptr || std::string(c.written) != "shared/old.dat") {
    EXPECT_EQ(dir.ReadFile("shared/old.dat"), "old");
  }
  // Only the dangling case adds a name, since saving through that link creates shared/new.dat. The
  // list is written in sorted order to match NamesIn.
  std::vector<std::string> shared = {"old.dat"};
  if (c.written != nullptr && std::string(c.written) == "shared/new.dat") shared = {"new.dat", "old.dat"};
  EXPECT_EQ(NamesIn("shared"), shared) << "nothing is left beside the target";
}

// The first three cases end at a file that exists or can be created. The other three cannot: the
// absolute name lies in a directory that does not exist, the loop never reaches a file, and the
// last link ends at a directory.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveThroughLinks,
    ::testing::Values(LinkCase{"to an existing bank", {{"bank.dat", "shared/old.dat"}}, "shared/old.dat"},
                      LinkCase{"through a chain", {{"bank.dat", "mid.dat"}, {"mid.dat", "shared/old.dat"}}, "shared/old.dat"},
                      LinkCase{"dangling", {{"bank.dat", "shared/new.dat"}}, "shared/new.dat"},
                      LinkCase{"by an absolute name", {{"bank.dat", "/nonexistent-sprite16-dir/x.dat"}}, nullptr},
                      LinkCase{"in a loop", {{"bank.dat", "mid.dat"}, {"mid.dat", "bank.dat"}}, nullptr},
                      LinkCase{"to a directory", {{"bank.dat", "shared"}}, nullptr}),
    [](const auto& info) {
      std::string name;
      // Spaces are not allowed in a test name, so "in a loop" becomes "in_a_loop". The cast
      // matters because isalnum is undefined for negative char values.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(SaveThroughAHardLink, EveryNameSeesTheNewBank) {
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", "the old bank");
  // Both names now lead to one inode. A save that renamed a new file over bank.dat would leave
  // other.dat with the old bank, so this save has to write into the existing file.
  ASSERT_EQ(::link("bank.dat", "other.dat"), 0);
  ino_t inode = StatOf("bank.dat").st_ino;
  SaveAs("bank");
  EXPECT_EQ(dir.ReadFile("bank.dat"), kSaved);
  EXPECT_EQ(dir.ReadFile("other.dat"), kSaved);
  // The same inode and a link count still at 2 show that the two names were not separated; equal
  // contents alone would not prove it.
  EXPECT_EQ(StatOf("bank.dat").st_ino, inode);
  EXPECT_EQ(StatOf("bank.dat").st_nlink, 2u);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "other.dat"}));
}

// Written in place, a failing step puts the old contents back.
TEST(SaveThroughAHardLink, AFailingWriteLeavesTheOldBank) {
  // Each round lets one kind of file operation fail in a fresh directory, so a write in place is
  // interrupted at different steps and must end with the same result.
  for (disk::FileOp op : {disk::FileOp::Write, disk::FileOp::Truncate, disk::FileOp::Commit, disk::FileOp::Read,
                         disk::FileOp::Open}) {
    SCOPED_TRACE(static_cast<int>(op));
    ScratchDirectory dir;
    // The old file is longer than the new bank, 5000 bytes against 2048. A save that stopped
    // halfway would therefore show either as foreign bytes at the front or as a shortened file.
    dir.WriteFile("bank.dat", std::string(5000, 'o'));
    ASSERT_EQ(::link("bank.dat", "other.dat"), 0);
    RunScriptAfterStart("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n", [op] {
      FillBank(7, 5);
      disk::InjectFault(op);
    });
    EXPECT_EQ(OneLineBoxText(90), kCannotWrite);
    // Since other.dat is the second name of the file being written, it shows directly whether the
    // old bytes and the old length came back.
    EXPECT_EQ(dir.ReadFile("other.dat"), std::string(5000, 'o'));
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "other.dat"}));
  }
}

// --- Owner and mode ---

TEST(SaveOverAFile, KeepsItsOwnerAndGroupWhenRunAsRoot) {
  // Changing a file's owner to another user needs privileges, so without root the starting state
  // of this test cannot be set up.
  if (!RunningAsRoot()) GTEST_SKIP() << "only root gives a file to another user";
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", "old");
  // The number only has to differ from root's 0. A file newly created by this process would belong
  // to user 0, so a save that replaced the bank without passing on the owner would be noticed.
  ASSERT_EQ(::chown("bank.dat", 65534, 65534), 0);
  ASSERT_EQ(::chmod("bank.dat", 0620), 0);
  SaveAs("bank");
  EXPECT_EQ(dir.ReadFile("bank.dat"), kSaved);
  struct stat st = StatOf("bank.dat");
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0620u);
}

// --- Access, as a user without privileges ---

struct AccessCase {
  const char* what;
  mode_t fileMode;  // 0: no file of that name
  // Applied to the scratch directory only after the bank has been put there, because 0555 would
  // stop an ordinary user from creating it.
  mode_t dirMode;
  // Decides both expectations: true means no error box and the new bank, false means the box and
  // the directory as it was.
  bool saved;
};

void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.what; }

class SaveWithAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(SaveWithAccess, SavesWhereTheFileMayBeWrittenAndRefusesOtherwise) {
  const AccessCase& c = GetParam();
  ScratchDirectory dir;
  if (c.fileMode != 0) {
    dir.WriteFile("bank.dat", "the old bank");
    ASSERT_EQ(::chmod("bank.dat", c.fileMode), 0);
  }
  // StatOf reports a test failure for a missing name, so the case without a file uses 0 and the
  // later checks on inode and owner are skipped.
  ino_t inode = c.fileMode != 0 ? StatOf("bank.dat").st_ino : 0;
  uid_t ownerBefore = c.fileMode != 0 ? StatOf("bank.dat").st_uid : 0;
  ASSERT_EQ(::chmod(".", c.dirMode), 0);
  std::string error;
  // Bit 0: the error box showed; bit 1: the run ended other than by its script.
  int outcome = RunUnprivileged(
      [] {
        RunResult run = SaveAs("bank");
        // The box is read inside the function that runs without privileges and both answers travel
        // back in one int. A refused save whose script ran to its end gives 1, a successful one
        // gives 0.
        return (OneLineBoxText(90) == kCannotWrite ? 1 : 0) | (run.exitCode != 0 ? 2 : 0);
      },
      error);
  ::chmod(".", 0755);
  // The directory is opened again before this line because a failed ASSERT returns at once and
  // would leave it closed to writing. A negative outcome means that the run gave no answer, and
  // error then holds the reason.
  ASSERT_GE(outcome, 0) << error;
  EXPECT_EQ(outcome & 2, 0);
  EXPECT_EQ((outcome & 1) != 0, !c.saved);
  if (c.fileMode != 0) {
    EXPECT_EQ(dir.ReadFile("bank.dat"), c.saved ? kSaved : "the old bank");
    // The mode must survive both ways: a refused save may not have loosened 0444, and a successful
    // one may not have reset 0666.
    EXPECT_EQ(StatOf("bank.dat").st_mode & 07777, c.fileMode);
    // The bank stays its owner's: another user's save writes it in place.
    EXPECT_EQ(StatOf("bank.dat").st_uid, ownerBefore);
    // With 0555 nobody without privileges can add or rename a name in the directory, so the
    // existing file is the only place to write. The refused case passes through here too and must
    // also keep its inode.
    if (c.dirMode == 0555) {
      EXPECT_EQ(StatOf("bank.dat").st_ino, inode) << "written in place";
    }
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"bank.dat"});
  } else {
    // A refused new bank must leave the directory empty, with no file of length zero and no
    // temporary file.
    EXPECT_EQ(DirectoryNames(), c.saved ? std::vector<std::string>{"bank.dat"} : std::vector<std::string>{});
  }
}

// The third case is the telling one. In a directory open to all, a read-only bank could be
// replaced by renaming a new file over it, yet the save has to be refused: the permission of the
// file decides, not that of the directory.
INSTANTIATE_TEST_SUITE_P(
    Modes, SaveWithAccess,
    ::testing::Values(AccessCase{"a writable bank in a writable directory", 0666, 0777, true},
                      AccessCase{"a writable bank in a directory closed to writing", 0666, 0555, true},
                      AccessCase{"a read-only bank", 0444, 0777, false},
                      AccessCase{"a read-only bank in a directory closed to writing", 0444, 0555, false},
                      AccessCase{"a new bank in a directory closed to writing", 0, 0555, false}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// --- A directory that keeps every name ---

// Sets or clears the append-only flag of a directory; false when the file
// system or the user's privileges do not allow it.
bool SetAppendOnly(const std::string& directory, bool on) {
  // Reading is enough to change the flags through ioctl, and O_DIRECTORY makes the open fail for
  // anything that is not a directory.
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags are read, changed in one bit and written back, so the directory's other flags stay.
  // If the read failed, ok is false and the zeroed value is never written.
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST(SaveInAnAppendOnlyDirectory, WritesInPlaceAndLeavesNoTemporaryFile) {
  ScratchDirectory dir;
  dir.WriteFile("bank.dat", "the old bank");
  // In an append-only directory names can be added but neither removed nor renamed. A save that
  // first created a temporary file there could not get rid of it again.
  if (!SetAppendOnly(".", true))
    GTEST_SKIP() << "this file system or user cannot make a directory append-only (root on ext4 can)";
  RunResult saved = SaveAs("bank");
  RunResult fresh = SaveAs("fresh");
  RunResult failed = RunScriptAfterStart("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n", [] {
    // The failing save carries a different bank, one sprite of pattern 9, so any byte it left in
    // bank.dat would differ from what the first save put there.
    FillBank(0, 9);
    disk::InjectFault(disk::FileOp::Write);
  });
  std::string box = OneLineBoxText(90);
  // The box is read before this and the files are compared after it. Clearing the flag first makes
  // the names removable again whatever the checks find.
  SetAppendOnly(".", false);
  EXPECT_EQ(saved.stdoutText, "");
  EXPECT_EQ(fresh.stdoutText, "");
  EXPECT_EQ(box, kCannotWrite);
  EXPECT_EQ(dir.ReadFile("bank.dat"), kSaved) << "the failed save put the bank back";
  EXPECT_EQ(dir.ReadFile("fresh.dat"), kSaved);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "fresh.dat"}));
}

// --- A full file system ---

// A small tmpfs mounted for the test (root only), made the current
// directory and filled up.
class FullFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mount point lies inside the scratch directory, which becomes the current directory again
    // in TearDown.
    fs::create_directory("disk");
    if (::mount("tmpfs", "disk", "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (root can); the injected faults of SaveFault stand in";
    // Set only after the mount succeeded, because GoogleTest calls TearDown even when SetUp
    // skipped the test, and there would then be nothing to unmount.
    mounted_ = true;
    fs::current_path("disk");
  }
  void TearDown() override {
    if (!mounted_) return;
    // The process has to step out of the mounted directory before it is detached. The scratch
    // directory is removed later, when dir_ is destroyed, and by then the mount is gone.
    fs::current_path(dir_.path());
    ::umount2("disk", MNT_DETACH);
  }
  // Fills what room is left with one file.
  void FillUp() {
    int fd = ::open("filler", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    // A short write still counts as progress, so the loop goes on until a write returns 0 or an
    // error, when no room is left. Files that a test needs must therefore exist before this call.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  ScratchDirectory dir_;
  bool mounted_ = false;
};

TEST_F(FullFileSystem, ABankOfTheSameSizeIsWrittenInPlace) {
  // The old bank has the length of the new one, 2048 bytes, so its room is already allocated and
  // can be overwritten although a second copy would not fit. The name is relative to the scratch
  // directory, not to the current one.
  dir_.WriteFile("disk/bank.dat", BankPattern(2048, 1));
  FillUp();
  RunResult run = SaveAs("bank");
  EXPECT_EQ(run.stdoutText, "");
  EXPECT_EQ(dir_.ReadFile("disk/bank.dat"), kSaved);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "filler"}));
}

TEST_F(FullFileSystem, ALargerBankThatDoesNotFitLeavesTheOldOneExactly) {
  dir_.WriteFile("disk/bank.dat", BankPattern(512, 1));
  FillUp();
  // Slots 0 to 253 make 254 * 256 = 65024 bytes, far more than the room held by the old 512-byte
  // file. The write runs out of space and the old bank must return with its exact length.
  RunResult run = RunScriptAfterStart("key enter\nkey alt+s\ntype bank\nkey enter\nkey y\n", [] { FillBank(253, 5); });
  EXPECT_EQ(OneLineBoxText(90), kCannotWrite);
  EXPECT_EQ(dir_.ReadFile("disk/bank.dat"), BankPattern(512, 1));
  // A name that does not exist yet needs room of its own. The listing below shows that the failed
  // attempt left no empty new.dat behind.
  SaveAs("new");
  EXPECT_EQ(OneLineBoxText(90), kCannotWrite);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "filler"}));
}

// --- Special files are never opened ---

// Ends the test process if a test waits on a FIFO for ever.
class HangGuard {
 public:
  // Opening a FIFO for reading blocks until somebody opens it for writing. After 60 seconds the
  // alarm signal, whose default action ends the process, turns such a wait into a visible failure.
  HangGuard() { ::alarm(60); }
  // An argument of 0 cancels the pending alarm, which would otherwise strike during a later test.
  ~HangGuard() { ::alarm(0); }
};

// What a run left on the screen and in the palette.
std::string ScreenAndPalette() {
  // Both buffers are global and keep the state of the latest run, so a caller has to take this
  // copy before it starts the next run.
  return std::string(reinterpret_cast<const char*>(platform::video::frameBuffer), platform::video::kFrameBytes) +
         std::string(reinterpret_cast<const char*>(platform::dac::Entries()), platform::dac::kPaletteBytes);
}

// A FIFO named like the palette or the font file is treated as no file.
TEST(SpecialFiles, AFifoForThePaletteOrTheFontIsNoFile) {
  HangGuard guard;
  for (const char* name : {"mervos.pal", "FONTDAT5.DAT"}) {
    SCOPED_TRACE(name);
    ScratchDirectory dir;
    // The first run in the empty directory sets the standard. The second differs only in the FIFO,
    // so any difference in exit code, picture or palette comes from it.
    RunResult without = RunScript("key enter\nidle 3\n");
    std::string expected = ScreenAndPalette();
    ASSERT_EQ(::mkfifo(name, 0666), 0);
    RunResult with = RunScript("key enter\nidle 3\n");
    EXPECT_EQ(with.exitCode, without.exitCode);
    // Compared inside EXPECT_TRUE so that a failure does not print two long binary strings.
    EXPECT_TRUE(ScreenAndPalette() == expected);
  }
}

// Replaces the listed bank with a FIFO once the load asks its question.
class SwapForFifoHost : public AfterStartHost {
 public:
  using AfterStartHost::AfterStartHost;

 protected:
  void OnLook() override {
    // Does nothing until this exact question is on the screen, and nothing after the swap. The
    // bank is thus a regular file while it is listed and a FIFO by the time it is opened.
    if (swapped_ || OneLineBoxText(90) != "LOAD SPRITE FILE 'a.dat' - ARE YOU SURE?") return;
    swapped_ = true;
    EXPECT_EQ(::unlink("a.dat"), 0);
    EXPECT_EQ(::mkfifo("a.dat", 0666), 0);
  }

 private:
  bool swapped_ = false;
};

TEST(SpecialFiles, AFifoInPlaceOfAListedBankIsAFailedRead) {
  HangGuard guard;
  ScratchDirectory dir;
  dir.WriteFile("a.dat", BankPattern(512, 4));
  // The script is parsed and run by hand here because the run needs its own host class.
  // ResetMachine comes first so that nothing from an earlier run is carried over.
  script::Script script;
  script::ScriptError error;
  std::istringstream in("key enter\nkey alt+l\nkey enter\nkey y\n");
  ASSERT_TRUE(script::ParseScript(in, script, error));
  SwapForFifoHost host(std::move(script), [] { FillBank(7, 5); });
  app::ResetMachine();
  app::RunProgram(host, {});
  EXPECT_EQ(OneLineBoxText(90), kCannotRead);
  // The callback put 8 sprites of pattern 5 in memory, while a.dat held 2 of pattern 4. Unchanged
  // bytes and a last slot still at 7 show that the failed read replaced neither data nor count.
  EXPECT_EQ(BankBytes(0, 2048), kSaved) << "the bank is as it was";
  EXPECT_EQ(workspace::SpriteBank.lastSlot, 7);
}

TEST(SpecialFiles, ASaveOverAFifoIsRefused) {
  HangGuard guard;
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo("bank.dat", 0666), 0);
  // The link leads to the same FIFO, so the second round shows that following a link does not get
  // around the refusal.
  fs::create_symlink("bank.dat", "link.dat");
  for (const char* typed : {"bank", "link"}) {
    SaveAs(typed);
    EXPECT_EQ(OneLineBoxText(90), kCannotWrite) << typed;
    // A save that renamed a new file over the name would succeed without opening the FIFO; the
    // type check rules that out.
    EXPECT_TRUE(S_ISFIFO(StatOf("bank.dat").st_mode)) << typed;
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"bank.dat", "link.dat"}));
  }
}

}  // namespace
