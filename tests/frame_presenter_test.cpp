#include "host/frame_presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/dac.h"

namespace {

using host::ChangedRects;
using host::FrameRect;
using host::kFrameHeight;
using host::kFrameWidth;
using host::PixelTarget;
using host::PresenterState;

constexpr uint32_t kSentinel = 0xA5A5A5A5;

// A pixel format of its own for each width, so that a wrong byte shows.
uint32_t MapColor(const void* context, uint8_t r, uint8_t g, uint8_t b) {
  int bytes = *static_cast<const int*>(context);
  uint32_t v = 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  switch (bytes) {
    case 1: return (r >> 5) << 5 | (g >> 5) << 2 | (b >> 6);
    case 2: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case 3: return v & 0xFFFFFF;
    default: return v;
  }
}

// A frame, a palette and a target buffer of any size, scale and pixel width.
class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(palette, platform::dac::DefaultPalette(), sizeof palette);
    for (int y = 0; y < kFrameHeight; ++y)
      for (int x = 0; x < kFrameWidth; ++x) At(x, y) = static_cast<uint8_t>(x * 7 + y * 13);
    UseTarget(kFrameWidth * 2, kFrameHeight * 2, 2, 4);
  }

  void UseTarget(int width, int height, int scale, int bytes) {
    bytesPerPixel = bytes;
    buffer.assign(static_cast<size_t>(width) * height * bytes, 0);
    target.pixels = buffer.data();
    target.pitch = width * bytes;
    target.width = width;
    target.height = height;
    target.bytesPerPixel = bytes;
    target.scale = scale;
    target.originX = (width - kFrameWidth * scale) / 2;
    target.originY = (height - kFrameHeight * scale) / 2;
    host::InvalidatePresenter(*state);
  }

  uint8_t& At(int x, int y) { return frame[y * kFrameWidth + x]; }

  void Present() {
    host::PresentChanges(*state, frame, palette, MapColor, &bytesPerPixel, target, changed);
  }
  bool ShowsChanges() const { return host::ShowsChanges(*state, frame, palette); }

  uint32_t TargetPixel(int x, int y) const {
    const uint8_t* p = buffer.data() + static_cast<size_t>(y) * target.pitch + static_cast<size_t>(x) * bytesPerPixel;
    uint32_t v = 0;
    for (int i = 0; i < bytesPerPixel; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
  }

  uint32_t Mask() const { return bytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * bytesPerPixel)) - 1; }

  void FillTarget(uint32_t value) {
    for (size_t i = 0; i < buffer.size(); i += static_cast<size_t>(bytesPerPixel))
      for (int b = 0; b < bytesPerPixel; ++b) buffer[i + b] = static_cast<uint8_t>(value >> (8 * b));
  }

  // The frame pixel that target pixel (x, y) shows, if any.
  bool FramePixelAt(int x, int y, int& fx, int& fy) const {
    int dx = x - target.originX;
    int dy = y - target.originY;
    if (dx < 0 || dy < 0 || dx >= kFrameWidth * target.scale || dy >= kFrameHeight * target.scale) return false;
    fx = dx / target.scale;
    fy = dy / target.scale;
    return true;
  }

  uint32_t Expected(int fx, int fy) const {
    const uint8_t* rgb = palette + 3 * frame[fy * kFrameWidth + fx];
    return MapColor(&bytesPerPixel, platform::dac::Expand6To8(rgb[0]), platform::dac::Expand6To8(rgb[1]),
                    platform::dac::Expand6To8(rgb[2]));
  }

  bool InChangedRect(int fx, int fy) const {
    for (int i = 0; i < changed.count; ++i) {
      const FrameRect& r = changed.rects[i];
      if (fx >= r.x && fx < r.x + r.w && fy >= r.y && fy < r.y + r.h) return true;
    }
    return false;
  }

  // Every target pixel shows its frame pixel through the palette, scaled by
  // nearest neighbour; pixels outside the frame still hold `outside`.
  void ExpectTargetShowsFrame(uint32_t outside) {
    int wrong = 0;
    for (int y = 0; y < target.height; ++y)
      for (int x = 0; x < target.width; ++x) {
        int fx = 0, fy = 0;
        uint32_t want = FramePixelAt(x, y, fx, fy) ? Expected(fx, fy) : outside & Mask();
        if (TargetPixel(x, y) != want && wrong++ < 5)
          ADD_FAILURE() << "target pixel (" << x << ", " << y << ") is " << std::hex << TargetPixel(x, y)
                        << ", not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<PresenterState> state = std::make_unique<PresenterState>();
  uint8_t frame[host::kFramePixels];
  uint8_t palette[768];
  std::vector<uint8_t> buffer;
  int bytesPerPixel = 4;
  PixelTarget target;
  ChangedRects changed;
};

TEST_F(PresenterTest, FirstPresentConvertsEverything) {
  Present();
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.rects[0], (FrameRect{0, 0, kFrameWidth, kFrameHeight}));
  ExpectTargetShowsFrame(0);
}

TEST_F(PresenterTest, ScaledOutputIsTheFrameThroughThePaletteAtEveryScaleAndPixelWidth) {
  struct Case {
    int width, height, scale, bytes;
  };
  const Case cases[] = {
      {320, 200, 1, 4}, {640, 400, 2, 4}, {960, 600, 3, 4}, {1280, 800, 4, 4},
      {640, 400, 2, 3}, {640, 400, 2, 2}, {640, 400, 2, 1},
      {700, 450, 2, 4},  // bigger than the scaled frame: centred, the rest untouched
      {300, 190, 1, 4},  // smaller: the middle shows, nothing is written outside
      {631, 397, 2, 3},  // odd sizes cut whole pixels in half at the edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.scale << ", " << c.bytes
                                    << " bytes a pixel");
    UseTarget(c.width, c.height, c.scale, c.bytes);
    FillTarget(kSentinel);
    Present();
    ExpectTargetShowsFrame(kSentinel);
  }
}

TEST_F(PresenterTest, NothingChangedGivesNothingToPresent) {
  Present();
  FillTarget(kSentinel);
  Present();
  EXPECT_EQ(changed.count, 0);
  for (int y = 0; y < target.height; y += 7)
    for (int x = 0; x < target.width; x += 5) ASSERT_EQ(TargetPixel(x, y), kSentinel);
}

TEST_F(PresenterTest, ACursorBlinkUpdatesOnlyItsBox) {
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) At(14 + x, 26 + y) = 64;
  Present();
  FillTarget(kSentinel);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) At(14 + x, 26 + y) = 65;
  Present();
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.rects[0], (FrameRect{14, 26, 9, 9}));
  for (int y = 0; y < target.height; ++y)
    for (int x = 0; x < target.width; ++x) {
      int fx = 0, fy = 0;
      FramePixelAt(x, y, fx, fy);
      uint32_t want = InChangedRect(fx, fy) ? Expected(fx, fy) : kSentinel;
      ASSERT_EQ(TargetPixel(x, y), want) << "at (" << x << ", " << y << ")";
    }
}

// Every colour in a cell of 20 x 12: colour c at column c % 16, row c / 16.
TEST_F(PresenterTest, ARotationOfTheDacUpdatesExactlyThePixelsOfTheRotatedColours) {
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) At(x, y) = static_cast<uint8_t>(y < 192 ? (y / 12) * 16 + x / 20 : 0);
  Present();
  FillTarget(kSentinel);
  // Rotate 224..231 by one step, as the colour cycling does.
  uint8_t top[3];
  std::memcpy(top, palette + 3 * 231, 3);
  std::memmove(palette + 3 * 225, palette + 3 * 224, 3 * 7);
  std::memcpy(palette + 3 * 224, top, 3);
  Present();

  // Colours 224..231 are row 14 of cells, columns 0..7.
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.rects[0], (FrameRect{0, 168, 160, 12}));
  for (int y = 0; y < target.height; ++y)
    for (int x = 0; x < target.width; ++x) {
      int fx = 0, fy = 0;
      FramePixelAt(x, y, fx, fy);
      uint8_t colour = frame[fy * kFrameWidth + fx];
      uint32_t want = colour >= 224 && colour <= 231 ? Expected(fx, fy) : kSentinel;
      ASSERT_EQ(TargetPixel(x, y), want) << "at (" << x << ", " << y << "), colour " << int{colour};
    }
}

TEST_F(PresenterTest, ChangesAllOverFitIntoFewRectanglesThatCoverThemAll) {
  Present();
  FillTarget(kSentinel);
  // A change on every third row, far left and far right by turns: more
  // groups than rectangles.
  for (int y = 0; y < kFrameHeight; y += 3) At(y % 2 == 0 ? 3 : 310, y) ^= 0xFF;
  Present();
  EXPECT_GT(changed.count, 0);
  EXPECT_LE(changed.count, host::kMaxChangedRects);
  for (int y = 0; y < kFrameHeight; y += 3) {
    int x = y % 2 == 0 ? 3 : 310;
    EXPECT_TRUE(InChangedRect(x, y)) << "(" << x << ", " << y << ") is in no rectangle";
    EXPECT_EQ(TargetPixel(x * 2, y * 2), Expected(x, y));
  }
}

TEST_F(PresenterTest, AfterManyPartialPresentsTheTargetStillShowsTheFrame) {
  std::mt19937 random(16);
  Present();
  for (int step = 0; step < 60; ++step) {
    int x0 = static_cast<int>(random() % kFrameWidth), y0 = static_cast<int>(random() % kFrameHeight);
    int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
    uint8_t colour = static_cast<uint8_t>(random());
    for (int y = y0; y < std::min(kFrameHeight, y0 + h); ++y)
      for (int x = x0; x < std::min(kFrameWidth, x0 + w); ++x) At(x, y) = colour;
    if (step % 4 == 0) palette[random() % 768] = static_cast<uint8_t>(random() % 64);
    Present();
  }
  ExpectTargetShowsFrame(0);
}

TEST_F(PresenterTest, AChangedColourThatNoPixelShowsConvertsNothingUntilAPixelTakesIt) {
  for (uint8_t& pixel : frame)
    if (pixel >= 224) pixel = 0;
  Present();
  FillTarget(kSentinel);
  // The cycling colours rotate while no pixel shows them.
  std::memmove(palette + 3 * 225, palette + 3 * 224, 3 * 7);
  palette[3 * 224] = 63;
  EXPECT_FALSE(ShowsChanges());
  Present();
  EXPECT_EQ(changed.count, 0);
  // A pixel that takes one of them shows its colour as it is now.
  At(100, 50) = 224;
  EXPECT_TRUE(ShowsChanges());
  Present();
  ASSERT_EQ(changed.count, 1);
  EXPECT_EQ(changed.rects[0], (FrameRect{100, 50, 1, 1}));
  EXPECT_EQ(TargetPixel(200, 100), Expected(100, 50));
}

TEST_F(PresenterTest, AColourThatNoLongerShowsStopsCountingAfterOnePresent) {
  for (uint8_t& pixel : frame)
    if (pixel == 250 || pixel == 251) pixel = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) At(14 + x, 26 + y) = 250;
  Present();
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) At(14 + x, 26 + y) = 251;
  Present();
  palette[3 * 250] ^= 1;
  Present();  // may look at every pixel once
  EXPECT_EQ(changed.count, 0);
  palette[3 * 250] ^= 1;
  EXPECT_FALSE(ShowsChanges());
}

// The compares go a block of bytes at a time: one changed pixel is seen
// wherever it lies in a block, in the first and the last block of the
// frame and of a row, and so is one changed colour anywhere in the palette.
TEST_F(PresenterTest, OneChangedPixelOrColourIsSeenAnywhereInTheCompare) {
  const int pixels[] = {0, 1, 7, 8, 31, 63, 64, 65, 319, 320, 383, 31999, 32000, 63935, 63936, 63999};
  for (int at : pixels) {
    Present();
    ASSERT_FALSE(ShowsChanges()) << at;
    frame[at] ^= 1;
    EXPECT_TRUE(ShowsChanges()) << at;
    Present();
    ASSERT_EQ(changed.count, 1) << at;
    EXPECT_EQ(changed.rects[0], (FrameRect{at % kFrameWidth, at / kFrameWidth, 1, 1})) << at;
  }
  const int components[] = {0, 1, 63, 64, 383, 384, 704, 767};
  for (int at : components) {
    Present();
    palette[at] ^= 1;  // every colour shows somewhere in the test's frame
    EXPECT_TRUE(ShowsChanges()) << at;
    Present();
    EXPECT_GT(changed.count, 0) << at;
  }
  ExpectTargetShowsFrame(0);
}

// Pixels and colours, shown and not, changed at random: whenever a present
// converts something, ShowsChanges said so beforehand, and after a present
// there is nothing left to show.
TEST_F(PresenterTest, ShowsChangesForeseesEveryPresentThatConvertsSomething) {
  std::mt19937 random(7);
  for (uint8_t& pixel : frame) pixel %= 128;  // colours 128 and up are not shown at first
  Present();
  EXPECT_FALSE(ShowsChanges());
  for (int step = 0; step < 200; ++step) {
    switch (random() % 4) {
      case 0: break;
      case 1: frame[random() % host::kFramePixels] = static_cast<uint8_t>(random()); break;
      case 2: palette[random() % 384] ^= 1; break;          // a colour that shows
      default: palette[384 + random() % 384] ^= 1; break;  // most likely one that does not
    }
    bool foreseen = ShowsChanges();
    Present();
    if (changed.count > 0) {
      EXPECT_TRUE(foreseen) << "step " << step;
    }
    EXPECT_FALSE(ShowsChanges()) << "step " << step;
  }
  ExpectTargetShowsFrame(0);
}

TEST(FitFrameTest, TheLargestWholeScaleCentred) {
  struct Case {
    int width, height, scale, originX, originY;
  };
  const Case cases[] = {
      {320, 200, 1, 0, 0},   {640, 400, 2, 0, 0},     {700, 450, 2, 30, 25}, {1000, 700, 3, 20, 50},
      {1280, 1024, 4, 0, 112}, {2000, 400, 2, 680, 0}, {639, 399, 1, 159, 99},
      {300, 190, 1, -10, -5},  // smaller than the frame: its middle shows
  };
  for (const Case& c : cases) {
    host::FrameLayout layout = host::FitFrame(c.width, c.height);
    EXPECT_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(layout.originX, c.originX) << c.width << "x" << c.height;
    EXPECT_EQ(layout.originY, c.originY) << c.width << "x" << c.height;
  }
}

}  // namespace
