// The built-in font: every character of the code page has a glyph of its
// own, and the guide's table of characters (docs/characters.png)
// is what the font draws. Run with SPRITE16_WRITE_DOCS=1, the test writes
// the table afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "screen/text.h"
#include "script/png_shot.h"
#include "support/png_files.h"

namespace {

namespace fs = std::filesystem;

std::string Glyph(int code) {
  return std::string(reinterpret_cast<const char*>(screen::kBuiltinFont) + code * screen::kGlyphBytes,
                     screen::kGlyphBytes);
}

// Every character of the code page has a glyph of its own, but NUL, space
// and the no-break space (255), which are blank: none is blank, none looks
// like another.
TEST(FontTable, EveryCharacterOfTheCodePageHasAGlyphOfItsOwn) {
  const std::string blank(screen::kGlyphBytes, '\0');
  std::map<std::string, int> seen;
  for (int c = 1; c < 255; ++c) {
    if (c == ' ') continue;
    EXPECT_NE(Glyph(c), blank) << c << " is blank";
    auto [at, added] = seen.emplace(Glyph(c), c);
    EXPECT_TRUE(added) << c << " looks like " << at->second;
  }
  for (int c : {0, 32, 255}) EXPECT_EQ(Glyph(c), blank) << c;
}

// The characters that join the next cell (box drawing, shades and blocks)
// meet it: a line that leaves a cell through an edge leaves through the
// other cell's opposite edge at the same place when the two are drawn side by
// side (the single and double horizontal lines, the vertical ones).
TEST(FontTable, BoxDrawingLinesRunToTheCellsEdges) {
  auto ink = [](int code, int x, int y) { return Glyph(code)[static_cast<size_t>(y * 6 + x)] != 0; };
  // ─ ═ │ ║ and the full block: each edge's ink is the opposite edge's.
  for (int code : {196, 205, 179, 186, 197, 206, 219})
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(ink(code, 0, i), ink(code, 5, i)) << code << " row " << i;
      EXPECT_EQ(ink(code, i, 0), ink(code, i, 5)) << code << " column " << i;
    }
  // A corner's arms reach the edges where a line would join it: ┌ right and
  // down, ╝ up and left with two lines each.
  EXPECT_TRUE(ink(218, 5, 2) && ink(218, 2, 5));
  EXPECT_TRUE(ink(188, 1, 0) && ink(188, 3, 0) && ink(188, 0, 1) && ink(188, 0, 3));
}

// Characters 0 to 255, sixteen a row, each in a cell of 8 x 8 pixels drawn
// three times over: ink 15 on the boxes' colour 43 in the standard palette.
constexpr int kColumns = 16, kRows = 16, kCell = 8, kScale = 3;
constexpr int kWidth = kColumns * kCell * kScale, kHeight = kRows * kCell * kScale;

std::vector<uint8_t> Table() {
  std::vector<uint8_t> pixels(kWidth * kHeight, 43);
  for (int code = 0; code < 256; ++code) {
    const std::string glyph = Glyph(code);
    const int left = (code % kColumns * kCell + 1) * kScale;
    const int top = (code / kColumns * kCell + 1) * kScale;
    for (int i = 0; i < screen::kGlyphBytes; ++i) {
      if (glyph[static_cast<size_t>(i)] == 0) continue;
      for (int y = 0; y < kScale; ++y)
        for (int x = 0; x < kScale; ++x)
          pixels[static_cast<size_t>((top + i / 6 * kScale + y) * kWidth + left + i % 6 * kScale + x)] = 15;
    }
  }
  return pixels;
}

TEST(FontTable, TheGuidesTableIsWhatTheFontDraws) {
  const fs::path committed = fs::path(SPRITE16_SOURCE_DIR) / "docs" / "characters.png";
  std::vector<uint8_t> table = Table();
  std::string error;
  if (const char* write = std::getenv("SPRITE16_WRITE_DOCS"); write != nullptr && std::string(write) == "1") {
    ASSERT_TRUE(script::WriteIndexedPng(committed.string(), table.data(), kWidth, kHeight,
                                        platform::dac::DefaultPalette(), error))
        << error;
  }
  std::string pixels, palette;
  int width = 0, height = 0;
  ASSERT_TRUE(testing_support::ReadIndexedPng(committed.string(), pixels, palette, width, height, error))
      << "docs/characters.png: " << error << "; SPRITE16_WRITE_DOCS=1 writes it";
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  EXPECT_TRUE(std::memcmp(pixels.data(), table.data(), table.size()) == 0)
      << "docs/characters.png is not what the font draws; SPRITE16_WRITE_DOCS=1 writes it";
}

}  // namespace
