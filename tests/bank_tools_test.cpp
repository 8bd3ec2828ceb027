// The pure pieces of the bank tools: palette files, the 6-bit steps and the
// nearest colour, the sheet layout and its note, and the PNG reader's
// refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "png/indexed_png.h"
#include "png/png_decoder.h"
#include "support/png_files.h"
#include "support/script_run.h"
#include "commands/bank_file.h"
#include "commands/colour_match.h"
#include "commands/palette_files.h"
#include "commands/sprite_sheet.h"
#include "commands/tool_output.h"

namespace {

using namespace commands;
using platform::dac::Expand6To8;

// What a picture alone can tell of its layout: it has no sprite count, which SpritesOfSheet takes
// as an argument of its own.
SheetGrid GridOf(const SheetLayout& layout) { return SheetGrid{layout.columns, layout.rows(), layout.scale}; }

// The remainder keeps each component in the 6-bit range 0 to 63, and the same seed gives the same
// palette in each run.
Palette6 RandomPalette(uint32_t seed) {
  std::mt19937 random(seed);
  Palette6 p;
  for (uint8_t& c : p) c = static_cast<uint8_t>(random() % 64);
  return p;
}

// Tries all 256 intensities against a plain search over the 64 steps. The strict comparison leaves
// best on the lower step in a tie: 2 is as far from 0 as from 4 and goes to step 0.
TEST(PaletteSteps, EveryIntensityGoesToTheClosestStepTheLowerOnATie) {
  for (int c = 0; c < 256; ++c) {
    int best = 0;
    for (int v = 1; v < 64; ++v)
      if (std::abs(Expand6To8(v) - c) < std::abs(Expand6To8(best) - c)) best = v;
    EXPECT_EQ(Nearest6BitStep(static_cast<uint8_t>(c)), best) << c;
  }
}

// The texts hold 8-bit components made from 6-bit ones, so each lies exactly on a step and reading
// it back must round nothing.
TEST(PaletteFiles, TheTextFormsReadBackAsTheyWereWrittenWithNothingRounded) {
  Palette6 p = RandomPalette(7);
  for (const std::string& text : {GimpPaletteText(p), JascPaletteText(p)}) {
    PaletteRead read;
    std::string error;
    ASSERT_TRUE(ParsePalette(text, read, error)) << error;
    EXPECT_EQ(read.entries, p);
    EXPECT_EQ(read.rounded, 0);
  }
}

// The first and the last byte are set, so a shift by one byte would show. 0xFF keeps 63, and 0x41
// = 65 loses 64 and leaves 1.
TEST(PaletteFiles, RawKeepsTheLowSixBitsAsTheDisplayDoes) {
  std::string raw(768, '\0');
  raw[0] = static_cast<char>(0xFF);
  raw[767] = 0x41;
  PaletteRead read;
  std::string error;
  ASSERT_TRUE(ParsePalette(raw, read, error)) << error;
  EXPECT_EQ(read.format, PaletteFormat::Raw);
  EXPECT_EQ(read.entries[0], 63);
  EXPECT_EQ(read.entries[767], 1);
}

TEST(PaletteFiles, ComponentsOffTheStepsAreRoundedAndCounted) {
  // The name, the comment and the empty line must not count as colours, and neither the spaces
  // before the first colour nor its name after the tab may spoil it.
  std::string gimp = "GIMP Palette\nName: x\n# a comment\n\n";
  // The 8-bit steps near these are 0, 4 (steps 0, 1), 130 (step 32), 134
  // and 255 (step 63): 1 lies between two, 255 and 130 are steps, 133
  // rounds up to 134 (step 33).
  gimp += "  1 255 130\tfirst\n";
  // The first component of the second colour, so it is read back as entries[3].
  gimp += "133 0 0\n";
  // Fills up to 256 colours. Zeros are on a step and add nothing to the count of rounded
  // components.
  for (int i = 2; i < 256; ++i) gimp += "0 0 0\n";
  PaletteRead read;
  std::string error;
  ASSERT_TRUE(ParsePalette(gimp, read, error)) << error;
  EXPECT_EQ(read.entries[0], 0);
  EXPECT_EQ(read.entries[1], 63);
  EXPECT_EQ(read.entries[2], 32);
  EXPECT_EQ(read.entries[3], 33);
  EXPECT_EQ(read.rounded, 2);
}

// Each text breaks one rule. The line numbers in the messages count from 1 and include the
// heading.
TEST(PaletteFiles, BadFilesAreRefusedWithTheirReason) {
  auto colours = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "1 2 3\n";
    return s;
  };
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"GIMP Palette\nName: none\n", "holds no colours"},
      {"GIMP Palette\n" + colours(257), "line 258: more than 256"},
      {"GIMP Palette\n1 2\n", "line 2: not a colour"},
      {"GIMP Palette\n1 2 256\n", "line 2: not a colour"},
      {"JASC-PAL\n0100\n0\n", "line 3: the count must be 1 to 256"},
      {"JASC-PAL\n0100\n257\n" + colours(257), "line 3: the count must be 1 to 256"},
      {"JASC-PAL\n0100\n256\n" + colours(200), "holds 200 colours of the 256 declared"},
      {"JASC-PAL\n0100\n16\n" + colours(17), "line 20: more colours than the 16 declared"},
      {"JASC-PAL\n0100\n256\n1 2 3 x\n", "line 4: not a colour"},
      {"JASC-PAL\n0200\n256\n", "version"},
      {std::string(767, '\0'), "767 bytes"},
      {"", "0 bytes"},
  };
  for (const Case& c : cases) {
    PaletteRead read;
    std::string error;
    EXPECT_FALSE(ParsePalette(c.text, read, error)) << c.says;
    // Only a part of the message is compared, so its wording may change around the reason.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(PaletteFiles, AShortTextFormGivesTheFirstEntriesTheRestStayTheStandardPalettes) {
  const uint8_t* vga = platform::dac::DefaultPalette();
  // 23 colours, as GIMP's own palettes hold; 131 lies between two steps.
  std::string gimp = "GIMP Palette\nName: Default\nColumns: 3\n#\n";
  // The JASC form declares its count, and it has to be the 23 that follow: too few and too many
  // are both refused.
  std::string jasc = "JASC-PAL\r\n0100\r\n23\r\n";
  for (int i = 0; i < 23; ++i) {
    // The largest first component is 22 * 11 = 242, so all of them fit eight bits.
    const std::string rgb = std::to_string(i * 11) + " 131 " + std::to_string(255 - i);
    gimp += rgb + "\tColour " + std::to_string(i) + "\n";
    jasc += rgb + "\r\n";
  }
  for (const std::string& text : {gimp, jasc}) {
    PaletteRead read;
    std::string error;
    ASSERT_TRUE(ParsePalette(text, read, error)) << error;
    EXPECT_EQ(read.given, 23);
    for (int i = 0; i < 23; ++i) {
      // written keeps the 8-bit values as they stand in the file, entries the 6-bit steps made of
      // them. The 131 therefore stays in the one and becomes step 32 in the other.
      EXPECT_EQ(read.written[3 * i], i * 11);
      EXPECT_EQ(read.written[3 * i + 1], 131);
      EXPECT_EQ(read.entries[3 * i + 1], 32) << "131 to the step of 130";
    }
    // 23 colours are 69 components; from there on the entries must be the standard palette's, not
    // zeros.
    EXPECT_TRUE(std::equal(read.entries.begin() + 3 * 23, read.entries.end(), vga + 3 * 23));
  }
}

// The nearest entry as the colour blend measures it, by sorting every entry
// by (distance, index).
uint8_t NearestBySorting(const Palette6& p, const int target[3]) {
  // Pairs sort by distance first and by index second, so among entries equally near the lowest
  // index comes to the front. ColourMatch is held to the same rule.
  std::vector<std::pair<int, int>> ranked;
  for (int i = 0; i < 256; ++i)
    ranked.push_back({std::abs(p[3 * i] - target[0]) + std::abs(p[3 * i + 1] - target[1]) +
                          std::abs(p[3 * i + 2] - target[2]),
                      i});
  std::sort(ranked.begin(), ranked.end());
  return static_cast<uint8_t>(ranked[0].second);
}

TEST(WholeFiles, AFileLongerThanTheLimitIsRefusedUnreadOneAtTheLimitIsRead) {
  testing_support::ScratchDirectory dir;
  constexpr uint64_t kLimit = 1 << 20;
  // A sparse gigabyte: refused by its size, with nothing read into memory.
  dir.WriteFile("huge.png", "");
  // Sets the length without writing data, so that on a file system with sparse files the test
  // takes next to no disk space.
  std::filesystem::resize_file(dir.path() + "/huge.png", uint64_t{1} << 30);
  std::string contents, error;
  EXPECT_FALSE(commands::ReadWholeFile(dir.path() + "/huge.png", kLimit, contents, error));
  EXPECT_EQ(error, "the file is 1073741824 bytes, more than the 1048576 read here");
  // The capacity shows what the string ever set aside, so a buffer that was filled and then
  // cleared would be seen too.
  EXPECT_LT(contents.capacity(), kLimit) << "read before it was refused";

  std::string full(kLimit, '\x5a');
  dir.WriteFile("full.png", full);
  EXPECT_TRUE(commands::ReadWholeFile(dir.path() + "/full.png", kLimit, contents, error)) << error;
  EXPECT_TRUE(contents == full);
  // One byte over: the limit itself is still allowed, as the read above shows.
  dir.WriteFile("over.png", full + "x");
  EXPECT_FALSE(commands::ReadWholeFile(dir.path() + "/over.png", kLimit, contents, error));
  EXPECT_EQ(error, "the file is 1048577 bytes, more than the 1048576 read here");
}

TEST(WholeFiles, ANewFileIsNeverWrittenOverOneOfThatName) {
  testing_support::ScratchDirectory dir;
  // Starts as true so that the first, successful write has to clear it.
  bool taken = true;
  std::string error;
  EXPECT_TRUE(commands::WriteNewWholeFile(dir.path() + "/new.dat", "fresh", taken, error)) << error;
  EXPECT_FALSE(taken);
  EXPECT_EQ(dir.ReadFile("new.dat"), "fresh");
  // The name taken between a check and the write: the file stays as it is.
  EXPECT_FALSE(commands::WriteNewWholeFile(dir.path() + "/new.dat", "other", taken, error));
  // Tells a name that is in use from other failures, so that a caller can answer the two
  // differently.
  EXPECT_TRUE(taken);
  EXPECT_EQ(dir.ReadFile("new.dat"), "fresh");
  // A link whose target does not exist. The name counts as taken, and a write that followed the
  // link would create nowhere.dat, which is checked below.
  std::filesystem::create_symlink("nowhere.dat", dir.path() + "/link.dat");
  EXPECT_FALSE(commands::WriteNewWholeFile(dir.path() + "/link.dat", "other", taken, error));
  EXPECT_TRUE(taken);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/nowhere.dat"));
  EXPECT_FALSE(commands::WriteNewWholeFile(dir.path() + "/no/such/dir/x.dat", "other", taken, error));
  // taken was true from the call before, so this shows that a failure for another reason sets it
  // back.
  EXPECT_FALSE(taken);
  EXPECT_EQ(error, "cannot write " + dir.path() + "/no/such/dir/x.dat: No such file or directory");
}

TEST(ColourMatch, NearestAndExactAgreeWithAnIndependentSearch) {
  // Few distinct components, so that ties and duplicate entries abound.
  Palette6 p = RandomPalette(11);
  // The components become 0, 21, 42 or 63, which gives 4 * 4 * 4 = 64 colours at most for 256
  // entries, so many entries must share one.
  for (uint8_t& c : p) c = static_cast<uint8_t>((c % 4) * 21);
  ColourMatch match(p);
  std::mt19937 random(3);
  for (int n = 0; n < 2000; ++n) {
    uint8_t rgb[3] = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    // The match takes 8-bit colours but measures in 6-bit steps, so the independent search gets
    // the same rounded target.
    const int target[3] = {Nearest6BitStep(rgb[0]), Nearest6BitStep(rgb[1]), Nearest6BitStep(rgb[2])};
    EXPECT_EQ(match.Nearest(rgb[0], rgb[1], rgb[2]), NearestBySorting(p, target));
  }
  for (int i = 0; i < 256; ++i) {
    uint8_t r = Expand6To8(p[3 * i]), g = Expand6To8(p[3 * i + 1]), b = Expand6To8(p[3 * i + 2]);
    // The search for the lowest entry of the same colour stops at i at the latest, so it stays
    // inside the palette.
    int lowest = 0;
    while (p[3 * lowest] != p[3 * i] || p[3 * lowest + 1] != p[3 * i + 1] || p[3 * lowest + 2] != p[3 * i + 2]) ++lowest;
    ASSERT_EQ(match.Exact(r, g, b), lowest) << i;
  }
  // 1, 2 and 3 lie between the steps 0 and 4, so no entry expands to them and the result must be
  // empty.
  EXPECT_FALSE(match.Exact(1, 2, 3).has_value());
}

// kSpriteBytes random bytes for each sprite, one sprite after the other as in a bank.
std::vector<uint8_t> RandomSprites(int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * kSpriteBytes);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TEST(SpriteSheet, EachSpritePixelLandsInItsScaledCellAndComesBack) {
  // Sprites, columns and scale. {17, 5, 3} makes four rows with three cells left over, and {254,
  // 254, 1} a full bank in a single row.
  const SheetLayout layouts[] = {{1, 16, 1}, {20, 16, 1}, {254, 16, 1}, {3, 2, 2}, {17, 5, 3}, {254, 254, 1}};
  for (const SheetLayout& layout : layouts) {
    SCOPED_TRACE(SheetNote(layout));
    std::vector<uint8_t> sprites = RandomSprites(layout.sprites, layout.sprites);
    std::vector<uint8_t> sheet = SheetOfSprites(sprites.data(), layout);
    ASSERT_EQ(sheet.size(), static_cast<size_t>(layout.width()) * layout.height());
    const int cell = 16 * layout.scale;
    for (int y = 0; y < layout.height(); ++y)
      for (int x = 0; x < layout.width(); ++x) {
        // With {3, 2, 2} a cell is 32 pixels wide. Pixel (37, 3) is in cell 1, and the rest of 5
        // and 3 halves to column 2 and row 1 of the sprite, so its byte is 256 + 16 + 2 = 274.
        int s = (y / cell) * layout.columns + x / cell;
        // Cells after the last sprite have no bytes to compare with and must be 0; without the
        // test of s the index would run past the end of sprites.
        int expected = s < layout.sprites ? sprites[s * 256 + (y % cell / layout.scale) * 16 + x % cell / layout.scale] : 0;
        ASSERT_EQ(sheet[y * layout.width() + x], expected) << x << "," << y;
      }
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(SpritesOfSheet(sheet, GridOf(layout), layout.sprites, back, error)) << error;
    EXPECT_EQ(back, sprites);
  }
}

TEST(SpriteSheet, ABrokenScaledPixelOrArtPastTheLastSpriteIsRefused) {
  // Two columns of 32 pixels and two rows for three sprites, so the sheet is 64 x 64 and cell 3 is
  // empty.
  SheetLayout layout{3, 2, 2};
  std::vector<uint8_t> sheet = SheetOfSprites(RandomSprites(3, 1).data(), layout);
  std::vector<uint8_t> back;
  std::string error;
  std::vector<uint8_t> broken = sheet;
  // At scale 2 the pixels (4..5, 0..1) are one sprite pixel. With one of the four different there
  // is no single index to take.
  broken[1 * layout.width() + 5] ^= 1;  // (5, 1): the lower right of a 2x2 block
  EXPECT_FALSE(SpritesOfSheet(broken, GridOf(layout), layout.sprites, back, error));
  EXPECT_NE(error.find("pixel (5, 1)"), std::string::npos) << error;
  // Starts again from the whole sheet, so that the broken block above is not what gets refused.
  broken = sheet;
  // Pixel (33, 40) is in column 1 and row 1 of the cells, and 1 * 2 + 1 = 3.
  broken[40 * layout.width() + 33] = 9;  // in cell 3, which no sprite fills
  EXPECT_FALSE(SpritesOfSheet(broken, GridOf(layout), layout.sprites, back, error));
  EXPECT_NE(error.find("cell 3"), std::string::npos) << error;
}

TEST(SpriteSheet, ThePictureSizeAndTheNoteGiveTheLayout) {
  struct Case {
    uint32_t width, height;
    std::optional<std::string> note;
    std::optional<PictureLayout> layout;  // none: refused
  };
  // A layout is {{columns, rows, scale}, sprites, transparent index}. At columns=2 and scale=2 a
  // sheet is 2 * 32 = 64 wide, so 96 is refused. 20 sprites in 16 columns need 32 pixels of
  // height, not 16. Without a note the scale is 1, the cells come from the size and the count
  // stays empty; 4096 x 4096 is the largest picture still taken.
  const Case cases[] = {
      {256, 32, "sprites=20 columns=16 scale=1", PictureLayout{{16, 2, 1}, 20}},
      {96, 64, "sprites=3 columns=2 scale=2", std::nullopt},
      {64, 64, "sprites=3 columns=2 scale=2", PictureLayout{{2, 2, 2}, 3}},
      {256, 16, "sprites=20 columns=16 scale=1", std::nullopt},  // the count does not fit
      {256, 16, "sprites=0 columns=16 scale=1", std::nullopt},
      {256, 16, "sprites=16 columns=16", std::nullopt},
      {256, 16, "sprites=16 columns=16 scale=1 more", std::nullopt},
      // The transparent index, recorded since; sheets before have none.
      {256, 32, "sprites=20 columns=16 scale=1 transparent=7", PictureLayout{{16, 2, 1}, 20, 7}},
      {256, 32, "sprites=20 columns=16 scale=1 transparent=0", PictureLayout{{16, 2, 1}, 20, 0}},
      {256, 32, "sprites=20 columns=16 scale=1 transparent=256", std::nullopt},
      {256, 32, "sprites=20 columns=16 scale=1 transparent=", std::nullopt},
      {256, 32, "sprites=20 columns=16 scale=1 transparent=7 more", std::nullopt},
      {256, 32, std::nullopt, PictureLayout{{16, 2, 1}, std::nullopt}},
      {16, 4064, std::nullopt, PictureLayout{{1, 254, 1}, std::nullopt}},
      {16, 4080, std::nullopt, PictureLayout{{1, 255, 1}, std::nullopt}},  // cells past 254 must be empty
      {4096, 4096, std::nullopt, PictureLayout{{256, 256, 1}, std::nullopt}},
      {4096, 4112, std::nullopt, std::nullopt},  // larger than any sheet
      {20, 16, std::nullopt, std::nullopt},
      {0, 16, std::nullopt, std::nullopt},
      {100000, 100000, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.note.value_or("-"));
    PictureLayout layout;
    std::string error;
    // The function must agree with the table both ways: success where a layout is given, failure
    // with a reason where there is none.
    EXPECT_EQ(LayoutOfPicture(c.width, c.height, c.note, layout, error), c.layout.has_value()) << error;
    if (c.layout) {
      EXPECT_EQ(layout, *c.layout);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The result is a count, the index of the last drawn cell plus one, so empty cells before it are
// included.
TEST(SpriteSheet, TheDrawnCellsEndAtTheLastCellNotAllIndexZero) {
  const SheetGrid grid{4, 3, 1};  // 64 x 48 pixels
  std::vector<uint8_t> sheet(64 * 48, 0);
  // A sheet with nothing drawn still counts as one cell, so that an import of it gives a bank of
  // one sprite.
  EXPECT_EQ(DrawnCells(sheet, grid), 1) << "at least one";
  // Pixel (33, 20) is in row 1 and column 2, and 1 * 4 + 2 = 6. The empty cells 0 to 5 count with
  // it, which makes 7.
  sheet[20 * 64 + 33] = 1;  // cell 6: row 1, column 2
  EXPECT_EQ(DrawnCells(sheet, grid), 7);
  sheet[47 * 64 + 63] = 255;  // the last pixel of cell 11
  EXPECT_EQ(DrawnCells(sheet, grid), 12);
}

TEST(PngCodec, AnIndexedSheetReadsBackWithItsIndicesTransparencyAndNote) {
  Palette6 palette = RandomPalette(5);
  std::vector<uint8_t> pixels(32 * 16);
  // The product wraps at 256, and as 7 is odd the first 256 pixels take each index once.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::string png, error;
  ASSERT_TRUE(png::EncodeIndexedPng(
      png::IndexedPicture{pixels.data(), 32, 16, palette.data(), 9, kSheetNoteKeyword, "sprites=2 columns=2 scale=1"}, png,
      error));
  png::DecodedPng decoded;
  png::PngHeader seen;
  // Keeps a copy of the header for the checks below and returns true, which lets the decoding go
  // on.
  auto accept = [&seen](const png::PngHeader& h, std::string&) {
    seen = h;
    return true;
  };
  ASSERT_TRUE(png::DecodePng(png, accept, decoded, error)) << error;
  EXPECT_TRUE(seen.indexed);
  EXPECT_EQ(seen.Text(kSheetNoteKeyword), "sprites=2 columns=2 scale=1");
  // An indexed picture comes back as one index per pixel, not as colours.
  EXPECT_EQ(decoded.pixels, pixels);
}

TEST(PngCodec, SixteenBitSamplesKeepTheirHighByte) {
  // Grey and RGBA of 16 bits, sample k of value k * 256 + 255: its high
  // byte is k (rounding it to 8 bits would give k + 1 for most).
  for (int colourType : {0, 6}) {
    SCOPED_TRACE(colourType);
    testing_support::PngRecipe recipe;
    recipe.colourType = colourType;
    recipe.bitDepth = 16;
    // Grey has one sample to a pixel, RGBA four.
    const int samples = colourType == 0 ? 1 : 4;
    for (int k = 0; k < 256; ++k)
      for (int c = 0; c < samples; ++c) recipe.pixels.insert(recipe.pixels.end(), {static_cast<uint8_t>(k), 255});
    png::DecodedPng decoded;
    std::string error;
    ASSERT_TRUE(png::DecodePng(testing_support::MakePng(recipe), [](const png::PngHeader&, std::string&) { return true; },
                               decoded, error))
        << error;
    // Colours that are not indexed come back as four bytes a pixel, for the grey picture too.
    ASSERT_EQ(decoded.pixels.size(), 4u * 256);
    for (int k = 0; k < 256; ++k)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(decoded.pixels[4 * k + c], c == 3 && colourType == 0 ? 255 : k) << k;
  }
}

TEST(PngCodec, TheHeaderIsJudgedBeforeThePixelsAreRead) {
  testing_support::PngRecipe recipe;
  recipe.palette.assign(3 * 16, 0);
  recipe.pixels.assign(16 * 16, 1);
  // Only the header is changed, and the data is still that of 16 x 16 pixels. A decoder that set
  // aside room by the header would ask for ten thousand million pixels.
  std::string huge = testing_support::WithHeaderSize(testing_support::MakePng(recipe), 100000, 100000);
  png::DecodedPng decoded;
  std::string error;
  bool asked = false;
  // Called with the size from the header. Its reason has to reach the caller of DecodePng word for
  // word.
  auto refuse = [&asked](const png::PngHeader& h, std::string& why) {
    asked = h.width == 100000 && h.height == 100000;
    why = "too big";
    return false;
  };
  EXPECT_FALSE(png::DecodePng(huge, refuse, decoded, error));
  EXPECT_TRUE(asked);
  EXPECT_EQ(error, "too big");
  // A capacity of 0 shows that no room was set aside for the pixels, not merely that none are
  // left.
  EXPECT_EQ(decoded.pixels.capacity(), 0u);
}

}  // namespace
