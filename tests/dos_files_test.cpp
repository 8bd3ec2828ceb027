#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "platform/dos_files.h"
#include "support/script_run.h"

namespace {

namespace dos = platform::dos;
using testing_support::RunScript;
using testing_support::ScratchDirectory;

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
  dir.WriteFile("FONTDAT5.DAT", std::string(100, '\1'));
  app::ResetMachine();
  int before = OpenDescriptors();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RunScript("").exitCode, 100);
  app::ResetMachine();
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileHandles, ResetClosesOnlyWhatIsStillOpen) {
  ScratchDirectory dir;
  dir.WriteFile("a.dat", "x");
  app::ResetMachine();
  int before = OpenDescriptors();
  dos::Handle closed = dos::OpenForReading("a.dat");
  ASSERT_NE(closed, dos::kNoHandle);
  EXPECT_TRUE(dos::Close(closed));
  dos::Handle open = dos::OpenForReadWrite("a.dat");
  ASSERT_NE(open, dos::kNoHandle);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  app::ResetMachine();
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(FileServices, ConfinedNamesWithADirectoryPartAreRefused) {
  ScratchDirectory dir;
  dir.WriteFile("a.dat", "x");
  ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  dir.WriteFile("sub/b.dat", "y");
  app::ResetMachine();
  dos::ConfineToCurrentDirectory(true);

  dos::Handle here = dos::OpenForReading("a.dat");
  EXPECT_NE(here, dos::kNoHandle);
  if (here != dos::kNoHandle) dos::Close(here);
  EXPECT_EQ(dos::OpenForReading("sub/b.dat"), dos::kNoHandle);
  EXPECT_EQ(dos::OpenForReadWrite("./a.dat"), dos::kNoHandle);
  EXPECT_EQ(dos::Create("sub/c.dat"), dos::kNoHandle);
  EXPECT_EQ(dos::Create(dir.path() + "/d.dat"), dos::kNoHandle);
  EXPECT_EQ(dos::CreateNew("../e.dat"), dos::kNoHandle);
  EXPECT_FALSE(dos::Rename("a.dat", "sub/a.dat"));
  EXPECT_FALSE(dos::Remove("sub/b.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/sub/c.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/d.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/sub/b.dat"));

  dos::ClearFaults();
  dos::Handle there = dos::OpenForReading("sub/b.dat");
  EXPECT_NE(there, dos::kNoHandle);
  if (there != dos::kNoHandle) dos::Close(there);
}

}  // namespace
