// The stand-in PC: video modes and the default palette, the DAC ports, the
// heap budget, the run time's end of a program, and the file services.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/dac.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "support/script_run.h"

namespace {

namespace video = platform::video;
namespace dac = platform::dac;
namespace dos = platform::dos;
namespace heap = platform::heap;
namespace runtime = platform::runtime;

using Rgb = std::array<int, 3>;

// Copies one palette entry out of the card's table by value, so a later port write does not alter
// what a test already holds. Entries are three bytes each, red, green, blue: entry 10 starts at
// byte 30. The index is not checked and must lie in 0 to 255.
Rgb DacEntry(int i) {
  const uint8_t* e = dac::Entries() + 3 * i;
  return {e[0], e[1], e[2]};
}

// The machine is reached through free functions and so is shared by the whole test process. Tests
// do not put back what they change, such as the 1000-byte heap budget, and rely on the reset
// before and after each of them.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { app::ResetMachine(); }
  void TearDown() override { app::ResetMachine(); }
};

// --- Video modes ---

using VideoModeTest = MachineTest;

TEST_F(VideoModeTest, GraphicsModeClearsTheFrameBufferAndLoadsTheDefaultPalette) {
  // Zeros found after the mode change then have to come from the mode change.
  std::memset(video::frameBuffer, 0x5A, sizeof video::frameBuffer);
  // Every entry becomes (33, 33, 33), which the default palette does not have at entry 0, for one,
  // so the comparison below fails unless SetMode loads the palette again.
  for (int i = 0; i < 256; ++i) {
    dac::Out(dac::kWriteIndexPort, static_cast<uint8_t>(i));
    for (int c = 0; c < 3; ++c) dac::Out(dac::kDataPort, 33);
  }
  video::SetMode(video::kModeGraphics);
  EXPECT_EQ(video::GetMode(), 19);
  for (int i = 0; i < video::kFrameBytes; ++i) ASSERT_EQ(video::frameBuffer[i], 0) << "byte " << i;
  EXPECT_EQ(0, std::memcmp(dac::Entries(), dac::DefaultPalette(), dac::kPaletteBytes));
}

// Well-known entries of the palette a VGA card loads with mode 19.
TEST_F(VideoModeTest, DefaultPaletteHasTheStandardVgaEntries) {
  video::SetMode(video::kModeGraphics);
  const std::pair<int, Rgb> known[] = {
      // The 16 EGA colours.
      {0, {0, 0, 0}}, {1, {0, 0, 42}}, {2, {0, 42, 0}}, {3, {0, 42, 42}},
      {4, {42, 0, 0}}, {5, {42, 0, 42}}, {6, {42, 21, 0}}, {7, {42, 42, 42}},
      {8, {21, 21, 21}}, {9, {21, 21, 63}}, {10, {21, 63, 21}}, {11, {21, 63, 63}},
      {12, {63, 21, 21}}, {13, {63, 21, 63}}, {14, {63, 63, 21}}, {15, {63, 63, 63}},
      // Greys.
      {16, {0, 0, 0}}, {17, {5, 5, 5}}, {20, {14, 14, 14}}, {23, {24, 24, 24}},
      {24, {28, 28, 28}}, {28, {45, 45, 45}}, {30, {56, 56, 56}}, {31, {63, 63, 63}},
      // The bright, full-saturation group; 40, 43 and 45 are the bevel colours.
      {32, {0, 0, 63}}, {36, {63, 0, 63}}, {40, {63, 0, 0}}, {43, {63, 47, 0}},
      {44, {63, 63, 0}}, {45, {47, 63, 0}}, {48, {0, 63, 0}}, {52, {0, 63, 63}},
      {55, {0, 16, 63}},
      // The other groups.
      {56, {31, 31, 63}}, {64, {63, 31, 31}}, {79, {31, 39, 63}}, {80, {45, 45, 63}},
      {88, {63, 45, 45}}, {104, {0, 0, 28}}, {112, {28, 0, 0}}, {128, {14, 14, 28}},
      {152, {20, 20, 28}}, {176, {0, 0, 16}}, {184, {16, 0, 0}}, {200, {8, 8, 16}},
      {224, {11, 11, 16}}, {231, {16, 11, 12}}, {247, {11, 12, 16}},
  };
  for (const auto& [index, rgb] : known) EXPECT_EQ(DacEntry(index), rgb) << "entry " << index;
  // 16 EGA colours, 16 greys and 9 groups of 24 fill 248 entries, 0 to 247; the last eight stay
  // black.
  for (int i = 248; i < 256; ++i) EXPECT_EQ(DacEntry(i), (Rgb{0, 0, 0})) << "entry " << i;
  for (int i = 16; i < 32; ++i) {
    Rgb g = DacEntry(i);
    EXPECT_TRUE(g[0] == g[1] && g[1] == g[2]) << "grey " << i;
    // Entry 15 is white, (63, 63, 63), so the rise can only be asked for from entry 17 on, against
    // entry 16.
    if (i > 16) {
      EXPECT_GT(g[0], DacEntry(i - 1)[0]) << "greys rise at " << i;
    }
  }
}

// Each of the nine groups of 24 runs once round the colour circle, blue,
// magenta, red, yellow, green, cyan, moving one component at a time over
// five levels; the groups come in three intensities of three saturations.
TEST_F(VideoModeTest, DefaultPaletteHueGroupsRunRoundTheColourCircle) {
  video::SetMode(video::kModeGraphics);
  for (int g = 0; g < 9; ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    // The groups follow the 32 colours and greys: group 0 starts at 32, group 3 at 104, and group
    // 8 at 224, ending at 247.
    int first = 32 + 24 * g;
    Rgb blue = DacEntry(first), red = DacEntry(first + 8), green = DacEntry(first + 16);
    // The group's two extreme levels are read from its blue entry and the other five corners are
    // held to them: 0 and 63 in group 0, 31 and 63 in group 1.
    int low = blue[0], high = blue[2];
    EXPECT_LT(low, high);
    EXPECT_EQ(blue, (Rgb{low, low, high}));
    EXPECT_EQ(red, (Rgb{high, low, low}));
    EXPECT_EQ(green, (Rgb{low, high, low}));
    EXPECT_EQ(DacEntry(first + 4), (Rgb{high, low, high}));
    EXPECT_EQ(DacEntry(first + 12), (Rgb{high, high, low}));
    EXPECT_EQ(DacEntry(first + 20), (Rgb{low, high, high}));
    for (int k = 0; k < 24; ++k) {
      // The remainder closes the circle: after the group's last entry comes its first. In group 0
      // entry 55, (0, 16, 63), is compared with entry 32, (0, 0, 63), and only green differs.
      Rgb a = DacEntry(first + k), b = DacEntry(first + (k + 1) % 24);
      // Counts the components that differ. Exactly one is asked for, so two equal neighbours fail
      // as well as a jump in two components.
      int changed = (a[0] != b[0]) + (a[1] != b[1]) + (a[2] != b[2]);
      EXPECT_EQ(changed, 1) << "between entries " << first + k << " and the next";
    }
  }
  // Same hue, falling intensity: groups 0, 3, 6 have full saturation.
  EXPECT_EQ(DacEntry(32)[2], 63);
  EXPECT_EQ(DacEntry(104)[2], 28);
  EXPECT_EQ(DacEntry(176)[2], 16);
}

TEST_F(VideoModeTest, TextModeClearsTheTextScreen) {
  video::SetMode(video::kModeGraphics);
  // Fills characters and attributes alike, so both bytes of a cell must be rewritten to pass.
  std::memset(video::textScreen, 'x', sizeof video::textScreen);
  video::SetMode(video::kModeText);
  EXPECT_EQ(video::GetMode(), 3);
  // A cell is two bytes, the character and then its attribute; 0x07 is light grey on black.
  for (int i = 0; i < video::kTextBytes; i += 2) {
    ASSERT_EQ(video::textScreen[i], ' ') << "cell " << i / 2;
    ASSERT_EQ(video::textScreen[i + 1], 0x07) << "cell " << i / 2;
  }
}

TEST_F(VideoModeTest, CursorKeepsRowAndColumn) {
  // Row and column differ, so a mix-up of the two would show.
  video::SetCursor(17, 61);
  uint8_t row = 0, column = 0;
  video::GetCursor(row, column);
  EXPECT_EQ(row, 17);
  EXPECT_EQ(column, 61);
}

// --- DAC ports ---

using DacTest = MachineTest;

TEST_F(DacTest, DataTransfersMoveToTheNextEntryAfterThreeComponents) {
  dac::Out(dac::kWriteIndexPort, 10);
  // Seven bytes make two whole entries and the first component of a third, which is already
  // visible in the table before its entry is complete.
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
  for (uint8_t b : bytes) dac::Out(dac::kDataPort, b);
  EXPECT_EQ(DacEntry(10), (Rgb{1, 2, 3}));
  EXPECT_EQ(DacEntry(11), (Rgb{4, 5, 6}));
  EXPECT_EQ(DacEntry(12)[0], 7);

  // Setting the read index starts at the first component of entry 11, though the writes stopped
  // inside entry 12. The fourth read crosses into entry 12 and finds the 7.
  dac::Out(dac::kReadIndexPort, 11);
  std::vector<int> read;
  for (int i = 0; i < 4; ++i) read.push_back(dac::In(dac::kDataPort));
  EXPECT_EQ(read, (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(DacTest, ComponentsKeepTheirLowSixBits) {
  dac::Out(dac::kWriteIndexPort, 200);
  // 64 has only bit 6 set and becomes 0; 0xFF and 191 (63 + 128) both have the low six bits set
  // and become 63.
  dac::Out(dac::kDataPort, 64);
  dac::Out(dac::kDataPort, 0xFF);
  dac::Out(dac::kDataPort, 63 + 64 * 2);
  EXPECT_EQ(DacEntry(200), (Rgb{0, 63, 63}));
}

TEST_F(DacTest, WritingEntryTwoFiftyFiveWrapsToEntryZero) {
  dac::Out(dac::kWriteIndexPort, 255);
  // Six bytes from entry 255: the first three fill it, and the index then goes on at 0 instead of
  // running off the table.
  for (uint8_t b : {9, 8, 7, 6, 5, 4}) dac::Out(dac::kDataPort, b);
  EXPECT_EQ(DacEntry(255), (Rgb{9, 8, 7}));
  EXPECT_EQ(DacEntry(0), (Rgb{6, 5, 4}));
}

TEST_F(DacTest, GenerationCountsChanges) {
  uint32_t before = dac::Generation();
  dac::Out(dac::kWriteIndexPort, 3);
  // Flipping the lowest bit gives a value that surely differs from the present one and still fits
  // in six bits. The test asks only that the generation differs, not by how much.
  dac::Out(dac::kDataPort, static_cast<uint8_t>(DacEntry(3)[0] ^ 1));
  EXPECT_NE(dac::Generation(), before);
}

// --- Heap ---

using HeapTest = MachineTest;

TEST_F(HeapTest, BudgetLimitsTheLargestBlockAndOverflowIsError203) {
  heap::SetBudget(1000);
  void* a = heap::Allocate(600);
  // 1000 less 600 leaves exactly 400: the block's bookkeeping, if there is any, is not charged to
  // the budget.
  EXPECT_EQ(heap::LargestFreeBlock(), 400u);
  EXPECT_EQ(heap::BytesInUse(), 600u);
  try {
    // One byte more than the largest free block. The failure comes as a thrown ProgramEnd, not as
    // a null pointer.
    heap::Allocate(401);
    FAIL() << "an allocation beyond the budget came back";
  } catch (const runtime::ProgramEnd& end) {
    EXPECT_EQ(end.code, 203);
    EXPECT_EQ(end.report, "Runtime error 203: heap overflow");
  }
  // The size is handed back with the block and must be the one it was allocated with. The counts
  // below also show that the refused request charged nothing.
  heap::Free(a, 600);
  EXPECT_EQ(heap::LargestFreeBlock(), 1000u);
  EXPECT_EQ(heap::BytesInUse(), 0u);
}

// --- The run time's end of a program ---

using RuntimeTest = MachineTest;

// A global, because the exit handler is a plain function and cannot capture a test's variable.
int handlerRuns = 0;
// Writes to the same stream as the error report, so the captured text shows which of the two came
// first.
void CountingHandler() {
  ++handlerRuns;
  std::fputs("handler\n", stderr);
}

TEST_F(RuntimeTest, ExitHandlerRunsOnceAndBeforeTheReport) {
  handlerRuns = 0;
  runtime::SetExitHandler(CountingHandler);
  ::testing::internal::CaptureStderr();
  int first = runtime::Finish(runtime::ProgramEnd{203, runtime::RuntimeErrorText(203)});
  // The handler is not set again, so a second run of it would show in the count. This end has an
  // empty report and adds nothing to the captured text.
  int second = runtime::Finish(runtime::ProgramEnd{1, {}});
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, 203);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_EQ(err, "handler\nRuntime error 203: heap overflow\n");
}

TEST_F(RuntimeTest, ErrorReportsNameTheCode) {
  // rfind with position 0 matches only at the start of the text, so this asks for the prefix and
  // leaves the wording after it free.
  EXPECT_EQ(runtime::RuntimeErrorText(100).rfind("Runtime error 100: ", 0), 0u);
  EXPECT_EQ(runtime::RuntimeErrorText(101).rfind("Runtime error 101: ", 0), 0u);
  try {
    runtime::RuntimeError(100);
  } catch (const runtime::ProgramEnd& end) {
    EXPECT_EQ(end.code, 100);
    EXPECT_EQ(end.report, runtime::RuntimeErrorText(100));
  }
}

// --- File services ---

class FileServicesTest : public MachineTest {
 protected:
  // A new directory for each test, which the tests also use as the current one: they name their
  // files without a path.
  testing_support::ScratchDirectory dir;
};

TEST_F(FileServicesTest, OpenFailsForMissingEmptyDirectoryAndFifoNames) {
  ::mkdir("sub.dat", 0755);
  // Asserted, because without the FIFO its name would just be another missing file and the case
  // would prove nothing.
  ASSERT_EQ(::mkfifo("fifo.dat", 0666), 0);
  for (const char* name : {"missing.dat", "", "sub.dat", "fifo.dat"}) {
    SCOPED_TRACE(name);
    // A FIFO with no writer would keep a blocking open waiting for ever.
    EXPECT_EQ(dos::OpenForReading(name), dos::kNoHandle);
    // Opening for writing does not create a file: the missing name fails here too.
    EXPECT_EQ(dos::OpenForWriting(name), dos::kNoHandle);
  }
}

TEST_F(FileServicesTest, TruncateCutsAndSizeAndReadSeeTheBytes) {
  dir.WriteFile("a.dat", std::string(1000, 'q'));
  dos::Handle f = dos::OpenForWriting("a.dat");
  ASSERT_NE(f, dos::kNoHandle);
  ASSERT_TRUE(dos::Truncate(f, 0));
  // Starts at 99 so that the 0 expected below must have been stored by FileSize.
  uint32_t size = 99, done = 0;
  ASSERT_TRUE(dos::FileSize(f, size));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(dos::Write(f, "hello", 5, done));
  EXPECT_EQ(done, 5u);
  ASSERT_TRUE(dos::Close(f));

  f = dos::OpenForReading("a.dat");
  ASSERT_NE(f, dos::kNoHandle);
  ASSERT_TRUE(dos::FileSize(f, size));
  EXPECT_EQ(size, 5u);
  char buffer[16] = {};
  // Asks for 16 bytes of a 5-byte file. That counts as success, and the caller must look at done
  // to learn how much came. The zeros already in the buffer end the string for the comparison
  // below.
  ASSERT_TRUE(dos::Read(f, buffer, 16, done));
  EXPECT_EQ(done, 5u) << "a short read says how much arrived";
  EXPECT_STREQ(buffer, "hello");
  ASSERT_TRUE(dos::Close(f));
}

TEST_F(FileServicesTest, ReadOnlyFileOpensForReading) {
  dir.WriteFile("ro.dat", "abc");
  ::chmod("ro.dat", 0444);
  dos::Handle f = dos::OpenForReading("ro.dat");
  ASSERT_NE(f, dos::kNoHandle);
  dos::Close(f);
}

TEST_F(FileServicesTest, SearchFindsMatchingFilesOnlyThenReportsTheEnd) {
  // One name for each rule: A.DAT matches though the pattern is in lower case, "dat" has no dot
  // and does not match, and folder.dat, made next, matches by name but is a directory.
  for (const char* name : {"b.dat", "A.DAT", ".hidden.dat", "c.txt", "dat"}) dir.WriteFile(name, "x");
  ::mkdir("folder.dat", 0755);
  dos::FindState state;
  dos::FileName name;
  std::vector<std::string> found;
  for (bool more = dos::FindFirst("*.dat", 0x27, state, name); more; more = dos::FindNext(state, name))
    found.push_back(name.text());
  // The order is part of the check: by character code, '.' before 'A' before 'b', not the order in
  // which the files were made.
  EXPECT_EQ(found, (std::vector<std::string>{".hidden.dat", "A.DAT", "b.dat"}));
  // Asking again after the end goes on reporting the end.
  EXPECT_FALSE(dos::FindNext(state, name));

  found.clear();
  // With the archive bit alone the file whose name starts with a dot drops out, so a leading dot
  // counts as hidden.
  for (bool more = dos::FindFirst("*.dat", dos::kAttrArchive, state, name); more;
       more = dos::FindNext(state, name))
    found.push_back(name.text());
  EXPECT_EQ(found, (std::vector<std::string>{"A.DAT", "b.dat"})) << "hidden files need the hidden bit";

  // With no match the first call already says so; there is no empty first result.
  EXPECT_FALSE(dos::FindFirst("*.pcx", 0x27, state, name));
}

TEST_F(FileServicesTest, InjectedFaultsFailTheNextCallsOnly) {
  dir.WriteFile("a.dat", "abc");
  // The number is how many of the coming calls of that kind fail: with 1 the first open fails and
  // the next one succeeds.
  disk::InjectFault(disk::FileOp::Open, 1);
  EXPECT_EQ(dos::OpenForReading("a.dat"), dos::kNoHandle);
  dos::Handle f = dos::OpenForReading("a.dat");
  ASSERT_NE(f, dos::kNoHandle);
  disk::InjectFault(disk::FileOp::Read, 1);
  char b[3];
  uint32_t done = 0;
  EXPECT_FALSE(dos::Read(f, b, 3, done));
  // A failed read leaves the handle usable.
  EXPECT_TRUE(dos::Read(f, b, 3, done));
  disk::InjectFault(disk::FileOp::Close, 1);
  EXPECT_FALSE(dos::Close(f));
}

}  // namespace
