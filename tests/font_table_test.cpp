// The built-in font: the code page's letters that names carry have glyphs
// of their own, and the guide's table of characters (docs/characters.png)
// is what the font draws. Run with SPRITE16_WRITE_DOCS=1, the test writes
// the table afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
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

// The accented Latin letters of code page 437 and sharp s.
std::vector<int> NameLetters() {
  std::vector<int> codes;
  for (int c = 128; c <= 168; ++c) codes.push_back(c);
  codes.push_back(225);
  return codes;
}

TEST(FontTable, EveryLetterANameCarriesHasAGlyphOfItsOwn) {
  std::set<std::string> seen;
  for (int c = 33; c < 127; ++c) seen.insert(Glyph(c));
  for (int c : NameLetters()) {
    EXPECT_NE(Glyph(c), std::string(screen::kGlyphBytes, '\0')) << c << " is blank";
    EXPECT_TRUE(seen.insert(Glyph(c)).second) << c << " looks like another character";
  }
}

// Characters 32 to 255, sixteen a row, each in a cell of 8 x 8 pixels drawn
// three times over: ink 15 on the boxes' colour 43 in the standard palette.
constexpr int kColumns = 16, kRows = 14, kCell = 8, kScale = 3;
constexpr int kWidth = kColumns * kCell * kScale, kHeight = kRows * kCell * kScale;

std::vector<uint8_t> Table() {
  std::vector<uint8_t> pixels(kWidth * kHeight, 43);
  for (int code = 32; code < 256; ++code) {
    const std::string glyph = Glyph(code);
    const int left = ((code - 32) % kColumns * kCell + 1) * kScale;
    const int top = ((code - 32) / kColumns * kCell + 1) * kScale;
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
