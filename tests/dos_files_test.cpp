/*
 * Checks the file services from two sides: that a reset of the machine gives back the handles
 * still open, and that confinement keeps file names inside the current directory. The handle tests
 * compare the process's descriptor count before and after, with a reset ahead of the first count
 * so that leftovers from earlier tests cannot distort it. The confinement tests try names that
 * lead elsewhere, then count directory entries to show that nothing was created, moved or removed.
 * Relative names work because the scratch directory is the current one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "platform/dos_files.h"
#include "support/file_checks.h"
#include "support/script_run.h"

namespace {

namespace dos = platform::dos;
using testing_support::RunScript;
using testing_support::ScratchDirectory;

// The iterator's own descriptor on /proc/self/fd is counted too. That adds the same one to each
// result, so only differences between two calls mean anything.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A short font file ends the run with a read error while the file is open;
// the next run must not inherit it, or a process running many programs
// (the tests, the fuzzers) runs out of file handles.
TEST(FileHandles, ARunEndedInTheMiddleOfALoadLeavesNoFileOpen) {
  ScratchDirectory dir;
  // The whole font takes 9,216 bytes, so 100 bytes run out in mid-read and the run ends with code
  // 100.
  dir.WriteFile("FONTDAT5.DAT", std::string(100, '\1'));
  app::ResetMachine();
  int before = OpenDescriptors();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunScript("").exitCode, 100);
  app::ResetMachine();
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileHandles, ResetClosesEveryKindOfHandleStillOpen) {
  ScratchDirectory dir;
  dir.WriteFile("a.dat", "x");
  app::ResetMachine();
  int before = OpenDescriptors();
  // Closed before the reset, so this handle must not show in the count: only the four opened below
  // make up before + 4.
  dos::Handle closed = dos::OpenForReading("a.dat");
  ASSERT_NE(closed, dos::kNoHandle);
  EXPECT_TRUE(dos::Close(closed));
  std::string temporary;
  bool unsupported = false;
  EXPECT_NE(dos::OpenForReading("a.dat"), dos::kNoHandle);
  EXPECT_NE(dos::OpenForWriting("a.dat"), dos::kNoHandle);
  EXPECT_NE(disk::CreateUnique("", temporary), dos::kNoHandle);
  EXPECT_NE(disk::CreateUnnamed("", unsupported), dos::kNoHandle);
  EXPECT_EQ(OpenDescriptors(), before + 4);
  app::ResetMachine();
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileServices, ConfinedNamesWithADirectoryPartAreRefused) {
  ScratchDirectory dir;
  dir.WriteFile("a.dat", "x");
  ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  dir.WriteFile("sub/b.dat", "y");
  app::ResetMachine();
  disk::ConfineToCurrentDirectory(true);

  // A bare name must still open, or the refusals below would prove nothing about directory parts.
  dos::Handle here = dos::OpenForReading("a.dat");
  EXPECT_NE(here, dos::kNoHandle);
  std::string name;
  bool flag = false;
  EXPECT_EQ(dos::OpenForReading("sub/b.dat"), dos::kNoHandle);
  // This is the same a.dat that just opened: the form of the name decides, not where it leads.
  EXPECT_EQ(dos::OpenForWriting("./a.dat"), dos::kNoHandle);
  EXPECT_EQ(disk::CreateUnique("sub/", name), dos::kNoHandle);
  EXPECT_EQ(disk::CreateUnique(dir.path() + "/", name), dos::kNoHandle);
  EXPECT_EQ(disk::CreateUnnamed("../", flag), dos::kNoHandle);
  EXPECT_FALSE(disk::LinkUnnamed(here, "sub/c.dat", flag));
  EXPECT_FALSE(disk::Link("a.dat", "sub/d.dat", flag, flag));
  EXPECT_FALSE(disk::Rename("a.dat", "sub/a.dat"));
  EXPECT_FALSE(disk::Remove("sub/b.dat"));
  if (here != dos::kNoHandle) dos::Close(here);
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path() + "/sub")->path().filename(), "b.dat");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/sub"), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  // Lifts the confinement; the same name now opens, so it was not refused above for want of the
  // file.
  disk::ClearFaults();
  dos::Handle there = dos::OpenForReading("sub/b.dat");
  EXPECT_NE(there, dos::kNoHandle);
  if (there != dos::kNoHandle) dos::Close(there);
}

// A confined run reaches nothing outside its directory, whichever way a save
// names a file there: a typed path, or a link that points out.
TEST(FileServices, AConfinedSaveLeavesNothingOutside) {
  ScratchDirectory outer;
  ASSERT_EQ(::mkdir("inner", 0755), 0);
  // The target resolves from inner/, so it means outside.dat in the outer directory. No such file
  // exists, and a write that followed the link would create it there and raise the outer count to
  // 2.
  ASSERT_EQ(::symlink("../outside.dat", "inner/link.dat"), 0);
  std::filesystem::current_path("inner");
  for (const char* typed : {"../esc", "link"}) {
    SCOPED_TRACE(typed);
    RunScript(std::string("key enter\nkey alt+s\ntype ") + typed + "\nkey enter\nkey y\n", {},
              [] { disk::ConfineToCurrentDirectory(true); });
    EXPECT_TRUE(testing_support::ShowsOneLineBox("ERROR - CAN NOT WRITE FILE."));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outer.path()), {}), 1) << "only inner/";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1) << "only the link";
  }
}

}  // namespace
