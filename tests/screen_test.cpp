// The screen subsystem below the popups: mode switching and the exit
// handler, the drawing primitives, the palette and the text font.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/dac.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/palette.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "screen/video_surface.h"
#include "support/font_file.h"
#include "support/script_run.h"

namespace {

namespace video = platform::video;
namespace dac = platform::dac;
namespace heap = platform::heap;
namespace runtime = platform::runtime;
using screen::DrawColor;
using testing_support::ScratchDirectory;
using video::frameBuffer;
using video::kScreenHeight;
using video::kScreenWidth;

// Differs from 0, the colour a cleared screen has, and from the colours drawn in these tests, so
// untouched pixels can be told from drawn ones even when the drawing uses colour 0.
constexpr uint8_t kBackground = 7;

// Rows lie one after another, so Pixel(3, 1) is byte 323. There is no range check: x must be 0 to
// 319 and y 0 to 199.
uint8_t& Pixel(int x, int y) { return frameBuffer[y * kScreenWidth + x]; }

void FillTextScreenWithPattern() {
  // Since 7 is odd, 256 neighbouring bytes all get different values. A copy that is shifted by a
  // few bytes or cut short does not compare equal.
  for (int i = 0; i < video::kTextBytes; ++i) video::textScreen[i] = static_cast<uint8_t>(i * 7 + 3);
}

std::vector<uint8_t> TextScreenCopy() { return {video::textScreen, video::textScreen + video::kTextBytes}; }

// --- Mode switching and the exit handler ---

class VideoSurfaceTest : public ::testing::Test {
 protected:
  // Mode, colours, heap and palette are global state, so the machine is reset before and after
  // each test.
  void SetUp() override { app::ResetMachine(); }
  void TearDown() override { app::ResetMachine(); }
};

TEST_F(VideoSurfaceTest, EnterGraphicsSavesTheTextScreenAndLeaveGraphicsPutsItBack) {
  FillTextScreenWithPattern();
  auto before = TextScreenCopy();
  video::SetCursor(12, 40);

  screen::EnterGraphics();
  EXPECT_EQ(screen::GetVideoMode(), 19);
  EXPECT_EQ(DrawColor, 15);
  EXPECT_EQ(screen::DrawSurface, frameBuffer);
  // An ASSERT stops at the first wrong byte instead of reporting a failure for every one.
  for (int i = 0; i < video::kFrameBytes; ++i) ASSERT_EQ(frameBuffer[i], 0);
  EXPECT_EQ(0, std::memcmp(dac::Entries(), dac::DefaultPalette(), dac::kPaletteBytes));
  // A text screen of 80 by 25 cells with a character and an attribute byte each takes 4000 bytes,
  // and at this point nothing else is allocated.
  EXPECT_EQ(heap::BytesInUse(), 4000u) << "the saved text screen";

  // Wiping the text screen forces LeaveGraphics to bring the contents back from the saved copy;
  // otherwise memory that nobody touched would pass the test.
  std::memset(video::textScreen, 0, video::kTextBytes);
  screen::LeaveGraphics();
  EXPECT_EQ(screen::GetVideoMode(), 3);
  EXPECT_EQ(TextScreenCopy(), before);
  uint8_t row = 0, column = 0;
  video::GetCursor(row, column);
  // The row set before, 12, comes back, but the column 40 does not.
  EXPECT_EQ(row, 12);
  EXPECT_EQ(column, 3) << "the column is always 3";
  EXPECT_EQ(DrawColor, 0);
  EXPECT_EQ(screen::DrawSurface, video::textScreen);
  EXPECT_EQ(heap::BytesInUse(), 0u);
}

TEST_F(VideoSurfaceTest, EnterGraphicsWithoutRoomEndsWithHeapOverflowInTextMode) {
  FillTextScreenWithPattern();
  auto before = TextScreenCopy();
  // One byte less than the 4000 that the saved text screen needs, so the allocation just fails.
  heap::SetBudget(3999);
  try {
    screen::EnterGraphics();
    FAIL() << "EnterGraphics found room that was not there";
  } catch (const runtime::ProgramEnd& end) {
    // The failure arrives as a ProgramEnd exception with the run-time error number as its code.
    // The checks below show that it comes before the mode switch: mode 3 and the text are
    // untouched.
    EXPECT_EQ(end.code, 203);
  }
  EXPECT_EQ(screen::GetVideoMode(), 3);
  EXPECT_EQ(TextScreenCopy(), before);
}

TEST_F(VideoSurfaceTest, ExitHandlerInTextModeLeavesTheScreenAlone) {
  FillTextScreenWithPattern();
  auto before = TextScreenCopy();
  // Column 50 is chosen because leaving graphics mode would set it to 3. Finding 50 again proves
  // that the handler did not take that path.
  video::SetCursor(9, 50);
  screen::ScreenExitHandler();
  EXPECT_EQ(TextScreenCopy(), before);
  uint8_t row = 0, column = 0;
  video::GetCursor(row, column);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(column, 50);
}

TEST_F(VideoSurfaceTest, ExitHandlerInGraphicsFreesTheFontAndRestoresTheTextScreen) {
  ScratchDirectory dir;
  // The font comes from a file so that a second heap block exists next to the saved text screen.
  // The handler must release both for the count to reach 0.
  dir.WriteFile(screen::kTextFontFileName, testing_support::BuiltFontFile());
  FillTextScreenWithPattern();
  auto before = TextScreenCopy();
  video::SetCursor(4, 70);
  screen::EnterGraphics();
  screen::LoadTextFont(screen::kTextFontFileName);
  ASSERT_TRUE(screen::FontLoaded);
  screen::ScreenExitHandler();
  EXPECT_FALSE(screen::FontLoaded);
  EXPECT_EQ(screen::GetVideoMode(), 3);
  EXPECT_EQ(TextScreenCopy(), before);
  uint8_t row = 0, column = 0;
  // Row 4 with column 3 instead of 70 is the mark of a real return from graphics mode.
  video::GetCursor(row, column);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(heap::BytesInUse(), 0u);
}

// --- Drawing primitives ---

class PrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetMachine();
    screen::EnterGraphics();
    // Must follow EnterGraphics, which clears the frame buffer to 0 and would wipe out the
    // background.
    std::memset(frameBuffer, kBackground, sizeof frameBuffer);
    textBefore_ = TextScreenCopy();
  }
  void TearDown() override {
    // The primitives have no business in the text screen, so it serves as a guard area: a write
    // that lands there makes every test of this fixture fail.
    EXPECT_EQ(TextScreenCopy(), textBefore_) << "a primitive wrote outside the frame buffer";
    app::ResetMachine();
  }

  // Every pixel for which `drawn` holds has the colour; every other one is
  // still the background.
  static void ExpectOnly(const std::function<bool(int, int)>& drawn, uint8_t colour) {
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t want = drawn(x, y) ? colour : kBackground;
        // The count rises only for a wrong pixel, and only the first five are reported, so a badly
        // misplaced shape does not flood the log.
        if (Pixel(x, y) != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << int(Pixel(x, y)) << ", not " << int(want);
      }
  }

  // TearDown compares against this copy. A test that changes the text screen on purpose has to
  // renew it before it ends.
  std::vector<uint8_t> textBefore_;
};

TEST_F(PrimitivesTest, HLineOfLengthZeroDrawsNothingAndOfOneOnePixel) {
  DrawColor = 9;
  screen::HLine(100, 50, 0);
  ExpectOnly([](int, int) { return false; }, 9);
  screen::HLine(100, 50, 1);
  ExpectOnly([](int x, int y) { return x == 100 && y == 50; }, 9);
  EXPECT_EQ(DrawColor, 9);
}

TEST_F(PrimitivesTest, HLineCoversItsRunOnly) {
  // Colours are bytes but DrawColor is wider: 0x1FE draws as 0xFE, and the variable itself must
  // keep its full value.
  DrawColor = 0x1FE;  // only the low eight bits are the colour
  // Starts at 3 and covers 317 pixels, so it ends at x = 319 in row 199, the last byte of the
  // frame buffer. One pixel more would be outside it.
  screen::HLine(3, 199, 317);
  ExpectOnly([](int x, int y) { return y == 199 && x >= 3; }, 0xFE);
  EXPECT_EQ(DrawColor, 0x1FE);
}

TEST_F(PrimitivesTest, VLineOfOneIsAPixelAndOfTwoHundredTheWholeColumn) {
  DrawColor = 11;
  screen::VLine(319, 199, 1);
  ExpectOnly([](int x, int y) { return x == 319 && y == 199; }, 11);
  screen::VLine(0, 0, 200);
  // The buffer was not cleared between the two calls, so the pixel of the first line is expected
  // as well.
  ExpectOnly([](int x, int y) { return (x == 319 && y == 199) || x == 0; }, 11);
  EXPECT_EQ(DrawColor, 11);
}

// A frame is the rectangle's outermost rows and columns, as far as they are
// on the screen; its inside and everything around it stay as they were.
TEST_F(PrimitivesTest, FrameRectDrawsTheEdgesOnly) {
  struct Case {
    const char* what;
    int x, y, width, height;
    uint8_t colour;
  };
  // The first frame spans columns 300 to 317 and rows 0 to 17. The last would reach column 329 and
  // row 209, so only its top row and left column can be seen, as far as the screen's edge.
  const Case cases[] = {
      {"the preview's frame", 300, 0, 18, 18, 43},
      {"height three: one row of sides", 10, 20, 6, 3, 5},
      {"width one: a column", 10, 20, 1, 4, 5},
      {"over the corner: no inside pixel", 310, 190, 20, 20, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(frameBuffer, kBackground, sizeof frameBuffer);
    DrawColor = c.colour;
    screen::FrameRect(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), static_cast<uint16_t>(c.width),
                      static_cast<uint16_t>(c.height));
    // Right and bottom are the last column and row that belong to the rectangle, hence the minus
    // one. They may lie off the screen, and ExpectOnly then never asks for them.
    int right = c.x + c.width - 1, bottom = c.y + c.height - 1;
    ExpectOnly(
        [&](int x, int y) {
          bool inBox = x >= c.x && x <= right && y >= c.y && y <= bottom;
          return inBox && (x == c.x || x == right || y == c.y || y == bottom);
        },
        c.colour);
    EXPECT_EQ(DrawColor, c.colour);
  }
}

TEST_F(PrimitivesTest, FillRectFillsExactlyItsWidthAndHeight) {
  // The odd widths would expose a fill that works on pairs of pixels and drops the last one; 320
  // is a full row, which must not run into the next.
  for (int width : {9, 11, 1, 320}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::memset(frameBuffer, kBackground, sizeof frameBuffer);
    DrawColor = 64;
    // A full row fits only from column 0. The narrower ones start at 13, so that pixels on both
    // sides can be checked.
    int x = width == 320 ? 0 : 13;
    screen::FillRect(static_cast<uint16_t>(x), 40, static_cast<uint16_t>(width), 3);
    ExpectOnly([&](int px, int py) { return px >= x && px < x + width && py >= 40 && py < 43; }, 64);
  }
  std::memset(frameBuffer, kBackground, sizeof frameBuffer);
  // A width of 0 must draw nothing even though the height is 9.
  screen::FillRect(13, 40, 0, 9);
  ExpectOnly([](int, int) { return false; }, 64);
  EXPECT_EQ(DrawColor, 64);
}

TEST_F(PrimitivesTest, PutBlockCopiesEveryByteColourZeroIncluded) {
  // A block of colour 0 shows that zero is copied like any other value and not treated as
  // transparent, as blank glyph bytes are in text. The 77 in DrawColor must play no part.
  uint8_t zeros[256] = {};
  DrawColor = 77;
  screen::PutBlock(301, 1, 16, 16, zeros);
  ExpectOnly([](int x, int y) { return x >= 301 && x <= 316 && y >= 1 && y <= 16; }, 0);
  EXPECT_EQ(DrawColor, 77);

  // The source is read row by row: bytes 1 to 3 fill row 198 and bytes 4 to 6 row 199, the last of
  // the screen.
  uint8_t block[3 * 2] = {1, 2, 3, 4, 5, 6};
  screen::PutBlock(0, 198, 3, 2, block);
  EXPECT_EQ(Pixel(0, 198), 1);
  EXPECT_EQ(Pixel(2, 198), 3);
  EXPECT_EQ(Pixel(0, 199), 4);
  EXPECT_EQ(Pixel(2, 199), 6);
  EXPECT_EQ(Pixel(3, 198), kBackground);
}

// Arguments that reach past the right or bottom edge, or start beyond it:
// whatever is drawn stays inside the part of the rectangle that is on the
// screen (nothing wraps into the next row, nothing lands outside the
// frame buffer; the sanitizer build catches writes past its end).
TEST_F(PrimitivesTest, OutOfRangeArgumentsWriteNothingOutsideTheScreen) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    int x, y, width, height;  // the rectangle asked for
  };
  // Static storage lets the lambdas below use the array without capturing it. Its zeros differ
  // from the background, so a misplaced copy is visible.
  static const uint8_t kSource[64 * 64] = {};
  const Case cases[] = {
      {"HLine past the right edge", [] { screen::HLine(310, 5, 20); }, 310, 5, 20, 1},
      {"HLine of 65535", [] { screen::HLine(5, 199, 65535); }, 5, 199, 65535, 1},
      {"HLine beyond the right edge", [] { screen::HLine(400, 5, 10); }, 400, 5, 10, 1},
      {"HLine below the screen", [] { screen::HLine(0, 200, 320); }, 0, 200, 320, 1},
      {"VLine past the bottom", [] { screen::VLine(7, 190, 255); }, 7, 190, 1, 255},
      {"VLine of length 0", [] { screen::VLine(7, 10, 0); }, 7, 10, 1, 0},
      {"VLine beyond the right edge", [] { screen::VLine(320, 0, 10); }, 320, 0, 1, 10},
      {"FrameRect over the corner", [] { screen::FrameRect(310, 190, 20, 20); }, 310, 190, 20, 20},
      {"FrameRect of height 1", [] { screen::FrameRect(5, 5, 10, 1); }, 5, 5, 10, 1},
      {"FrameRect of height 2", [] { screen::FrameRect(5, 5, 10, 2); }, 5, 5, 10, 2},
      {"FrameRect of height 0", [] { screen::FrameRect(5, 5, 10, 0); }, 5, 5, 10, 0},
      {"FrameRect of width 0", [] { screen::FrameRect(5, 5, 0, 10); }, 5, 5, 0, 10},
      {"FrameRect of 65535 squared", [] { screen::FrameRect(1, 1, 65535, 65535); }, 1, 1, 65535, 65535},
      {"FillRect over the corner", [] { screen::FillRect(315, 195, 10, 10); }, 315, 195, 10, 10},
      {"FillRect of height 0", [] { screen::FillRect(0, 0, 320, 0); }, 0, 0, 320, 0},
      {"FillRect beyond the screen", [] { screen::FillRect(320, 200, 5, 5); }, 320, 200, 5, 5},
      {"PutBlock over the corner", [] { screen::PutBlock(310, 190, 64, 64, kSource); }, 310, 190, 64, 64},
      {"PutBlock beyond the screen", [] { screen::PutBlock(330, 0, 4, 4, kSource); }, 330, 0, 4, 4},
  };
  // Only pixels outside the requested rectangle are judged here; what appears inside it is left
  // open. HLine(310, 5, 20) may reach column 319, but a line that ran on would colour (0,6) to
  // (9,6), and these are checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(frameBuffer, kBackground, sizeof frameBuffer);
    DrawColor = 200;
    c.draw();
    EXPECT_EQ(DrawColor, 200);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        // The sums are made in int, so 5 + 65535 gives 65540 and does not wrap as a 16-bit value
        // would. With a width or height of 0 no pixel counts as asked for and the whole screen
        // must stay as it was.
        bool asked = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        if (!asked) {
          ASSERT_EQ(Pixel(x, y), kBackground) << "pixel (" << x << "," << y << ")";
        }
      }
  }
}

TEST_F(PrimitivesTest, NothingIsDrawnWhileTheSurfaceIsTheTextScreen) {
  // After this call the drawing surface is the text screen. The primitives must then leave both
  // buffers alone, because their coordinates only make sense in the frame buffer.
  screen::LeaveGraphics();
  std::memset(frameBuffer, kBackground, sizeof frameBuffer);
  auto text = TextScreenCopy();
  DrawColor = 99;
  screen::HLine(0, 0, 320);
  screen::VLine(0, 0, 200);
  screen::FrameRect(0, 0, 320, 200);
  screen::FillRect(0, 0, 320, 200);
  EXPECT_EQ(TextScreenCopy(), text);
  ExpectOnly([](int, int) { return false; }, 99);
  // LeaveGraphics has put back the saved text, so the copy that TearDown compares with is replaced
  // by the current state.
  textBefore_ = text;
}

// --- Palette ---

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetMachine();
    // Sets the mode directly and not through EnterGraphics, which would allocate the saved text
    // screen. The heap starts empty, so the palette file tests can expect exactly 0 bytes in use.
    video::SetMode(video::kModeGraphics);
  }
  void TearDown() override { app::ResetMachine(); }
  static std::vector<uint8_t> Dac() { return {dac::Entries(), dac::Entries() + dac::kPaletteBytes}; }
  // A palette with a different colour in every entry.
  static std::string DistinctPalette() {
    std::string p(768, '\0');
    // The first component holds the low six bits of i and the second its high six bits, so no two
    // entries are alike. Entry 200 becomes 8, 50, 40, and all values stay within 0 to 63.
    for (int i = 0; i < 256; ++i) {
      p[3 * i] = static_cast<char>(i & 63);
      p[3 * i + 1] = static_cast<char>(i >> 2);
      p[3 * i + 2] = static_cast<char>((i * 5) & 63);
    }
    return p;
  }
  static void LoadDistinctPaletteIntoDac() {
    std::string p = DistinctPalette();
    for (int i = 0; i < 256; ++i) screen::WriteDacEntry(static_cast<uint8_t>(i), p[3 * i], p[3 * i + 1], p[3 * i + 2]);
  }
};

TEST_F(PaletteTest, WriteAndReadOneEntry) {
  screen::WriteDacEntry(77, 1, 2, 3);
  uint8_t r = 0, g = 0, b = 0;
  screen::ReadDacEntry(77, r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 2);
  EXPECT_EQ(b, 3);
  screen::ReadDacEntry(76, r, g, b);
  // Entry 76 starts at byte 76 * 3 = 228. It still has its default colour, so writing entry 77 did
  // not spill into its neighbour.
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{dac::DefaultPalette()[228], dac::DefaultPalette()[229],
                                                                dac::DefaultPalette()[230]}));
}

TEST_F(PaletteTest, OneRotationMovesTheRangeUpAndTheTopEntryToTheBottom) {
  LoadDistinctPaletteIntoDac();
  auto before = Dac();
  screen::RotatePalette(224, 231);
  auto after = Dac();
  // All three components of an entry must move together. Entry 224 receives the old 231, and from
  // 225 on each entry receives the one below it.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(after[224 * 3 + c], before[231 * 3 + c]);
    EXPECT_EQ(after[225 * 3 + c], before[224 * 3 + c]);
    EXPECT_EQ(after[231 * 3 + c], before[230 * 3 + c]);
  }
  for (int i = 0; i < 256; ++i) {
    if (i >= 224 && i <= 231) continue;
    for (int c = 0; c < 3; ++c) ASSERT_EQ(after[i * 3 + c], before[i * 3 + c]) << "entry " << i;
  }
}

TEST_F(PaletteTest, RangesComeBackAfterAsManyRotationsAsTheyHaveEntries) {
  LoadDistinctPaletteIntoDac();
  auto before = Dac();
  const int ranges[4][2] = {{224, 231}, {232, 239}, {240, 247}, {248, 254}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::to_string(r[0]) + ".." + std::to_string(r[1]));
    int entries = r[1] - r[0] + 1;
    // The entries all differ, so a range of 8 is back in place after exactly 8 rotations and the
    // last range, 248 to 254, after 7. An earlier match would mean that a rotation moved too far.
    for (int i = 1; i <= entries; ++i) {
      screen::RotatePalette(static_cast<uint8_t>(r[0]), static_cast<uint8_t>(r[1]));
      if (i < entries) {
        EXPECT_NE(Dac(), before) << "back too early, after " << i;
      }
    }
    EXPECT_EQ(Dac(), before);
  }
}

TEST_F(PaletteTest, RotatingASingleEntryChangesNothing) {
  LoadDistinctPaletteIntoDac();
  auto before = Dac();
  // Here the first and last entry are the same; 255 also tries the upper limit of a byte as the
  // end of a range.
  for (int i : {1, 100, 254, 255}) screen::RotatePalette(static_cast<uint8_t>(i), static_cast<uint8_t>(i));
  EXPECT_EQ(Dac(), before);
}

class PaletteFileTest : public PaletteTest {
 protected:
  ScratchDirectory dir;
};

TEST_F(PaletteFileTest, OnlyAFileOfExactly768BytesIsUsed) {
  auto defaults = Dac();
  // Covers an empty file, one byte too few, one too many and twice the size. The fill value is a
  // valid component, so a file accepted by mistake would change the palette.
  for (size_t size : {0, 767, 769, 1536}) {
    SCOPED_TRACE("size " + std::to_string(size));
    dir.WriteFile("p.pal", std::string(size, '\x11'));
    EXPECT_FALSE(screen::LoadPaletteFile("p.pal"));
    EXPECT_EQ(Dac(), defaults);
    EXPECT_EQ(heap::BytesInUse(), 0u);
  }
  // A missing file gives the same false as one of the wrong size; neither ends the program.
  EXPECT_FALSE(screen::LoadPaletteFile("missing.pal"));
  EXPECT_EQ(Dac(), defaults);

  dir.WriteFile("p.pal", DistinctPalette());
  EXPECT_TRUE(screen::LoadPaletteFile("p.pal"));
  std::string want = DistinctPalette();
  EXPECT_EQ(Dac(), std::vector<uint8_t>(want.begin(), want.end()));
  EXPECT_EQ(heap::BytesInUse(), 0u) << "the read block is freed";
}

TEST_F(PaletteFileTest, ComponentsAboveSixtyThreeShowAsTheirLowSixBits) {
  std::string p(768, '\0');
  // The expected values are these numbers modulo 64: 64 gives 0, 255 gives 63, 100 gives 36. The
  // last byte, 0x85, gives 5 and checks the far end of the palette.
  p[0] = static_cast<char>(64);
  p[1] = static_cast<char>(0xFF);
  p[2] = static_cast<char>(100);
  p[767] = static_cast<char>(0x80 | 5);
  dir.WriteFile("p.pal", p);
  ASSERT_TRUE(screen::LoadPaletteFile("p.pal"));
  auto d = Dac();
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 63);
  EXPECT_EQ(d[2], 100 & 63);
  EXPECT_EQ(d[767], 5);
}

TEST_F(PaletteFileTest, ReadOnlyFileStillLoads) {
  dir.WriteFile("p.pal", DistinctPalette());
  ::chmod("p.pal", 0444);
  EXPECT_TRUE(screen::LoadPaletteFile("p.pal"));
  // Byte 601 is the second component of entry 200, which DistinctPalette sets to 200 / 4 = 50.
  EXPECT_EQ(Dac()[3 * 200 + 1], 200 >> 2);
}

TEST_F(PaletteFileTest, FailuresAfterTheOpenAreReadErrors) {
  namespace dos = platform::dos;
  dir.WriteFile("p.pal", DistinctPalette());
  // These three operations come after the file was found and opened. Their failure is not answered
  // with false but ends the program with run-time error 100.
  for (disk::FileOp op : {disk::FileOp::Size, disk::FileOp::Read, disk::FileOp::Close}) {
    SCOPED_TRACE(static_cast<int>(op));
    disk::InjectFault(op, 1);
    try {
      screen::LoadPaletteFile("p.pal");
      ADD_FAILURE() << "the failure went unnoticed";
    } catch (const runtime::ProgramEnd& end) {
      EXPECT_EQ(end.code, 100);
    }
    // Clears the injected fault so that the next round meets only its own.
    disk::ClearFaults();
  }
}

// --- Text ---

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetMachine();
    screen::EnterGraphics();
    // EnterGraphics left the buffer at 0, which is also the shadow's colour. On background 7 a
    // shadow can be seen and counted.
    std::memset(frameBuffer, kBackground, sizeof frameBuffer);
  }
  void TearDown() override { app::ResetMachine(); }

  // Replaces the font with test glyphs: glyph 'A' all ink (each byte a
  // different non-zero value), glyph 'B' a single pixel at its top left,
  // glyph 0 the left column, glyph 255 the bottom row.
  void UseTestFont() {
    font_.fill(0);
    // A glyph takes 36 bytes, one per pixel in six rows of six, and starts at its code times 36.
    // The values 1 to 36 show that any non-zero byte is ink and that the colour does not come from
    // the font.
    for (int i = 0; i < 36; ++i) font_['A' * 36 + i] = static_cast<uint8_t>(i + 1);
    font_['B' * 36] = 0x80;
    for (int r = 0; r < 6; ++r) font_[0 * 36 + r * 6] = 1;
    for (int c = 0; c < 6; ++c) font_[255 * 36 + 5 * 6 + c] = 1;
    // The font pointer refers to a member of the fixture, which outlives TearDown, so no heap
    // memory is involved and BytesInUse is unaffected.
    screen::TextFont = font_.data();
    screen::FontLoaded = true;
  }

  static int CountChanged() {
    int n = 0;
    // Each comparison adds 1 or 0. A pixel drawn in the background colour would not be counted, so
    // tests use other colours.
    for (uint8_t p : frameBuffer) n += p != kBackground;
    return n;
  }

  std::array<uint8_t, screen::kTextFontBytes> font_{};
};

TEST_F(TextTest, BuiltInGlyphsEqualTheFontFile) {
  std::string file = testing_support::BuiltFontFile();
  // The size is checked first because memcmp reads the full font length from the file's bytes.
  ASSERT_EQ(file.size(), static_cast<size_t>(screen::kTextFontBytes));
  EXPECT_EQ(0, std::memcmp(file.data(), screen::kBuiltinFont, screen::kTextFontBytes));
}

// The font provides the spacing: ink only in the left five columns and the
// top five rows of each glyph, but for those that join the next cell (the
// shades, box-drawing characters and blocks, and the integral's halves).
TEST_F(TextTest, BuiltInGlyphsLeaveTheirLastColumnAndRowBlank) {
  for (int c = 0; c < 256; ++c) {
    if ((c >= 176 && c <= 223) || c == 244 || c == 245) continue;
    for (int i = 0; i < 6; ++i) {
      // Index 5 of each row is the last column, and offset 30 is the start of the last row, so the
      // two checks cover both blank edges of the glyph.
      ASSERT_EQ(screen::kBuiltinFont[c * 36 + i * 6 + 5], 0) << "glyph " << c << " row " << i;
      ASSERT_EQ(screen::kBuiltinFont[c * 36 + 30 + i], 0) << "glyph " << c << " column " << i;
    }
  }
  // A font without any ink would pass the loop above, so the letter A is required to have some.
  bool letterHasInk = false;
  for (int i = 0; i < 36; ++i) letterHasInk |= screen::kBuiltinFont['A' * 36 + i] != 0;
  EXPECT_TRUE(letterHasInk);
}

TEST_F(TextTest, EmptyTextAndABlankDrawNothing) {
  DrawColor = 15;
  // The blank is drawn from the built-in font, and its glyph must hold no ink. A shadow would show
  // too, since its colour 0 differs from the background.
  screen::DrawText(10, 10, "");
  screen::DrawTextShadowed(10, 10, "");
  screen::DrawText(10, 10, " ");
  screen::DrawTextShadowed(20, 20, " ");
  EXPECT_EQ(CountChanged(), 0);
  EXPECT_EQ(DrawColor, 15);
}

TEST_F(TextTest, CharactersFollowEachOtherSixPixelsApartInkOnly) {
  UseTestFont();
  DrawColor = 12;
  screen::DrawText(50, 60, "ABA");
  for (int y = 55; y < 70; ++y)
    for (int x = 45; x < 75; ++x) {
      // The letters start at 50, 56 and 62. B contributes only its top left pixel, and the rest of
      // its cell keeps the background, so text does not paint its box.
      bool inkA = y >= 60 && y < 66 && ((x >= 50 && x < 56) || (x >= 62 && x < 68));
      bool inkB = x == 56 && y == 60;
      EXPECT_EQ(Pixel(x, y), inkA || inkB ? 12 : kBackground) << x << "," << y;
    }
  EXPECT_EQ(CountChanged(), 36 + 1 + 36);
  EXPECT_EQ(DrawColor, 12);
}

TEST_F(TextTest, CodesZeroAndTwoFiftyFiveAreGlyphsLikeAnyOther) {
  UseTestFont();
  DrawColor = 3;
  // The length is given because the text starts with a zero byte; taken as a plain C string it
  // would be empty. The second glyph starts at x = 6, and each glyph contributes six pixels.
  screen::DrawText(0, 0, std::string_view("\0\xFF", 2));
  for (int r = 0; r < 6; ++r) EXPECT_EQ(Pixel(0, r), 3);
  for (int c = 6; c < 12; ++c) EXPECT_EQ(Pixel(c, 5), 3);
  EXPECT_EQ(CountChanged(), 12);
}

TEST_F(TextTest, ShadowedTextStaysInsideItsBoxAndTheTextColourWins) {
  UseTestFont();
  DrawColor = 15;
  screen::DrawTextShadowed(100, 80, "AA");
  EXPECT_EQ(DrawColor, 15);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      bool text = y >= 80 && y < 86 && x >= 100 && x < 112;
      // The shadow is the same text in colour 0, one pixel to the right and one down. Behind the
      // solid A glyphs only its right column, x = 112, and its bottom row, y = 86, stay visible.
      bool shadow = y >= 81 && y < 87 && x >= 101 && x < 113;
      uint8_t want = text ? 15 : shadow ? 0 : kBackground;
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
}

TEST_F(TextTest, TextAtTheScreenEdgeDoesNotWrap) {
  UseTestFont();
  DrawColor = 15;
  // The first letter fits with four of its six columns and rows, and the second would start at
  // 322, off the screen. Pixels left of 316 or above 196 would reveal a wrap into another row.
  screen::DrawTextShadowed(316, 196, "AA");
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (x < 316 || y < 196) {
        ASSERT_EQ(Pixel(x, y), kBackground) << x << "," << y;
      }
  EXPECT_EQ(Pixel(319, 199), 15);
}

TEST_F(TextTest, WithoutAFontFileTextUsesTheBuiltInGlyphs) {
  ScratchDirectory dir;
  // A missing font file is no error: the call returns, FontLoaded stays false and DrawText falls
  // back to the built-in glyphs.
  screen::LoadTextFont(screen::kTextFontFileName);
  EXPECT_FALSE(screen::FontLoaded);
  EXPECT_EQ(heap::BytesInUse(), 4000u) << "only the saved text screen";
  DrawColor = 15;
  screen::DrawText(10, 10, "A");
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(Pixel(10 + c, 10 + r), screen::kBuiltinFont['A' * 36 + r * 6 + c] ? 15 : kBackground);
}

TEST_F(TextTest, FontFileOfExactSizeOrLongerLoadsItsFirst9216Bytes) {
  ScratchDirectory dir;
  // Unlike the palette, a font file may be longer than needed. With 100 extra bytes only the first
  // 9216, 256 glyphs of 36 bytes, are taken.
  for (size_t extra : {0, 100}) {
    SCOPED_TRACE("extra " + std::to_string(extra));
    std::string bytes(screen::kTextFontBytes + extra, '\0');
    // The pattern repeats every 251 bytes, which is no multiple of the glyph size, so a copy
    // shifted by whole glyphs would be noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251 + 1);
    dir.WriteFile(screen::kTextFontFileName, bytes);
    screen::LoadTextFont(screen::kTextFontFileName);
    ASSERT_TRUE(screen::FontLoaded);
    EXPECT_EQ(0, std::memcmp(screen::TextFont, bytes.data(), screen::kTextFontBytes));
    // The saved text screen and the font together make 4000 + 9216 = 13216 bytes, so the extra
    // bytes of the longer file take no heap memory.
    EXPECT_EQ(heap::BytesInUse(), 4000u + screen::kTextFontBytes);
    screen::FreeTextFont();
    EXPECT_FALSE(screen::FontLoaded);
  }
}

TEST_F(TextTest, ShortFontFileIsAReadError) {
  ScratchDirectory dir;
  // One byte short of 9216. A file that exists but is too small ends the program with error 100,
  // while a missing one is accepted.
  dir.WriteFile(screen::kTextFontFileName, std::string(screen::kTextFontBytes - 1, '\1'));
  try {
    screen::LoadTextFont(screen::kTextFontFileName);
    FAIL() << "a short font file loaded";
  } catch (const runtime::ProgramEnd& end) {
    EXPECT_EQ(end.code, 100);
    // rfind with position 0 can match only at the start, so this tests that the report begins with
    // the given words.
    EXPECT_EQ(end.report.rfind("Runtime error 100: ", 0), 0u) << end.report;
  }
  // The flag must still be false after the failure, or later text would be drawn from a font that
  // was never completely read.
  EXPECT_FALSE(screen::FontLoaded);
}

}  // namespace
