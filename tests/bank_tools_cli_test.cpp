// The bank tools through the binary: export, import, info and palette, and
// the editor started with a bank.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "support/binary_test.h"
#include "support/file_checks.h"
#include "support/png_files.h"
#include "commands/colour_match.h"
#include "commands/palette_files.h"
#include "workspace/bank.h"

namespace {

using namespace testing_support;
using platform::dac::Expand6To8;

// Each byte is the low eight bits of one draw. The C++ standard fixes the sequence mt19937 gives
// for a seed, so a test that fails with these bytes fails again on the next run.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// 256 entries of three 6-bit components each, entry i from byte 3 * i on. A PNG holds 8-bit
// components, so the tests pass these through Expand6To8 before they compare or write colours.
const uint8_t* Vga() { return platform::dac::DefaultPalette(); }

// The tests hand Run relative names and read the results back through dir_, so the directory must
// stay the one the binary works in.
class BankTools : public BinaryTest {
 protected:
  // Every file of the directory (but the binary's output) and its bytes.
  std::map<std::string, std::string> Files() {
    // Subdirectories would be names like the others here; the map compares whatever DirectoryNames
    // lists, name by name.
    std::map<std::string, std::string> files;
    for (const std::string& name : DirectoryNames())
      if (name != "stdout.txt" && name != "stderr.txt") files[name] = dir_.ReadFile(name);
    return files;
  }

  // Runs the command and checks that it failed with one line that says
  // `says` (and the hint to the help after bad use) and left every file as
  // it was.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& says, int code = 1) {
    // Taken after the test has written its inputs, so these count among the files that the command
    // has to leave alone.
    std::map<std::string, std::string> before = Files();
    Outcome o = Run(args);
    EXPECT_EQ(o.exitCode, code) << o.err;
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
    // The newlines are counted, not the lines, so a message that lacks its last newline fails here
    // too.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), code == 2 ? 2 : 1) << o.err;
    std::map<std::string, std::string> after = Files();
    // count comes before the lookup because before[name] would add an empty entry for a new name,
    // and the comparison of the sizes below would then be made with a map that had grown. The loop
    // walks the names found afterwards, so a deleted file shows in the sizes alone.
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name) && before[name] == bytes) << name << " written";
    EXPECT_EQ(after.size(), before.size()) << "a file went missing";
  }

  // The ASSERT returns from this helper, not from the test that called it: after a failure the
  // test goes on with whatever files there are.
  void ExpectDone(const std::vector<std::string>& args) {
    Outcome o = Run(args);
    ASSERT_EQ(o.exitCode, 0) << o.err;
  }

  // Fills pixels with one palette index per byte, row after row, and palette with 8-bit
  // components. As in ExpectDone a failure does not end the caller, so callers start width and
  // height at 0 and assert the size before they index into pixels.
  void ReadSheet(const std::string& name, std::string& pixels, std::string& palette, int& width, int& height) {
    std::string error;
    ASSERT_TRUE(testing_support::ReadIndexedPng(dir_.path() + "/" + name, pixels, palette, width, height, error)) << error;
  }
};

// The import is told neither columns nor scale nor a sprite count, so the sheet itself has to
// carry them. That is what the cases with odd layouts rest on.
TEST_F(BankTools, ExportThenImportGivesBackTheBankAsTheEditorLoadsIt) {
  // The file and the bank differ in size when the file is no whole number of sprites or is longer
  // than a bank: a rest after the last whole sprite is dropped, but a file shorter than one sprite
  // is filled up to one.
  struct Case {
    size_t fileBytes;
    std::vector<std::string> options;
    size_t bankBytes;  // what the editor holds in slots 0..lastSlot
  };
  // 700 bytes are two sprites of 256 and a rest of 188, so 512 come back. A full bank is 254 * 256
  // = 65,024 bytes, and the case of 65,025 loses its one byte too many.
  const Case cases[] = {
      {256, {}, 256},
      {20 * 256, {}, 20 * 256},
      {254 * 256, {}, 254 * 256},
      {700, {}, 512},
      {100, {}, 256},  // less than a sprite: sprite 0, padded with 0
      {65'025, {}, 65'024},
      {20 * 256, {"--columns", "3", "--scale", "4"}, 20 * 256},
      {254 * 256, {"--columns", "254"}, 254 * 256},
      {33 * 256, {"--transparent", "0", "--palette", "pal.gpl"}, 33 * 256},
  };
  // Written once before the loop, for the last case, whose export reads its colours from pal.gpl.
  Outcome made = Run({"palette", "-o", "pal.gpl"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileBytes) + " bytes" + (c.options.empty() ? "" : " " + c.options[0]));
    std::string bank = RandomBytes(c.fileBytes, static_cast<uint32_t>(c.fileBytes));
    dir_.WriteFile("in.dat", bank);
    // --force is needed from the second case on, since sheet.png is still there from the one
    // before.
    std::vector<std::string> args = {"export", "in.dat", "-o", "sheet.png", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ExpectDone(args);
    // The import runs without --force, so an old back.dat would make it refuse. Removing it also
    // keeps the last case's bank from being compared in place of a new one.
    std::filesystem::remove(dir_.path() + "/back.dat");
    ExpectDone({"import", "sheet.png", "-o", "back.dat"});
    // substr cuts a long file and resize pads a short one. Of 700 bytes the first 512 stay and
    // resize changes nothing; of 100 bytes all stay and 156 zeros follow.
    std::string expected = bank.substr(0, c.bankBytes);
    expected.resize(c.bankBytes, '\0');
    // Compared as a truth value, so that a failure prints the message and not two strings of up to
    // 65,024 random bytes.
    EXPECT_TRUE(dir_.ReadFile("back.dat") == expected) << "the bank came back changed";
  }
}

// Twenty sprites in the default 16 columns take two rows, hence 256 x 32 pixels. The second row
// has four sprites and twelve cells without one.
TEST_F(BankTools, TheSheetHoldsTheIndicesCellByCellWithTheDisplaysPalette) {
  std::string bank = RandomBytes(20 * 256, 1);
  dir_.WriteFile("b.dat", bank);
  ExpectDone({"export", "b.dat", "-o", "b.png", "--transparent", "7"});
  std::string pixels, palette;
  int width = 0, height = 0;
  ReadSheet("b.png", pixels, palette, width, height);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The sheet runs row by row across the cells, the bank sprite by sprite. Pixel (20, 17) is
      // in cell 1 * 16 + 1 = 17, at row 1 and column 4 of it, so its byte is 17 * 256 + 16 + 4 =
      // 4372.
      int s = (y / 16) * 16 + x / 16;
      // Cells 20 to 31 have no sprite behind them and must hold index 0. The test of s also keeps
      // the index inside the bank's 5120 bytes.
      char expected = s < 20 ? bank[s * 256 + (y % 16) * 16 + x % 16] : 0;
      ASSERT_EQ(pixels[y * width + x], expected) << x << "," << y;
    }
  ASSERT_EQ(palette.size(), 768u);
  // The cast matters where char is signed: a component above 127 would read as negative and not
  // equal the expanded value.
  for (int i = 0; i < 768; ++i) ASSERT_EQ(static_cast<uint8_t>(palette[i]), Expand6To8(Vga()[i])) << i;
  PngFacts facts = ReadPngFacts(dir_.path() + "/b.png");
  // A PNG may leave out the alphas of its last entries, which are then opaque. The export is held
  // to a full table of 256, so the loop below can index each entry.
  ASSERT_EQ(facts.transparency.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(facts.transparency[i], i == 7 ? 0 : 255) << i;
  ExpectDone({"export", "b.dat", "-o", "opaque.png"});
  // With no transparent index asked for, the picture carries no alphas at all, not a table of
  // 255s.
  EXPECT_TRUE(ReadPngFacts(dir_.path() + "/opaque.png").transparency.empty());
}

// A single sprite makes a sheet of one cell, 16 * 2 = 32 pixels each way, without the empty
// columns of a whole bank's sheet.
TEST_F(BankTools, OneSpriteScaledAndSeveralBanksIntoADirectory) {
  std::string bank = RandomBytes(5 * 256, 2);
  dir_.WriteFile("faces.dat", bank);
  dir_.WriteFile("items.dat", RandomBytes(256, 3));
  ExpectDone({"export", "faces.dat", "-o", "one.png", "--sprite", "4", "--scale", "2"});
  std::string pixels, palette;
  int width = 0, height = 0;
  ReadSheet("one.png", pixels, palette, width, height);
  ASSERT_EQ(width, 32);
  ASSERT_EQ(height, 32);
  // Each sprite pixel fills a block of 2 x 2, so halving x and y finds it. Pixel (31, 31) is 15 *
  // 16 + 15 = 255, the last byte of sprite 4.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(pixels[y * 32 + x], bank[4 * 256 + (y / 2) * 16 + x / 2]);
  // The import takes the scale off again, and the sprite that was number 4 becomes slot 0 of a
  // bank of its own.
  ExpectDone({"import", "one.png", "-o", "one.dat"});
  EXPECT_TRUE(dir_.ReadFile("one.dat") == bank.substr(4 * 256, 256));

  // The directory has to be there first: several banks with an -o that is no directory are bad
  // use.
  std::filesystem::create_directory(dir_.path() + "/out");
  ExpectDone({"export", "faces.dat", "items.dat", "-o", "out"});
  // Each sheet takes its bank's name with .png. Five sprites fit one row of 16 pixels, and the
  // single sprite of items.dat still gets a sheet 16 columns wide.
  EXPECT_EQ(ReadPngFacts(dir_.path() + "/out/faces.png").height, 16u);
  EXPECT_EQ(ReadPngFacts(dir_.path() + "/out/items.png").width, 256u);
}

// The same picture goes in three times. The two refusals must name the offending pixel and the
// option that helps, and that option then has to give the bare indices back whatever their
// colours.
TEST_F(BankTools, AnIndexedPngOfColoursOfNoEntryIsRefusedOrTakenAsItIsWithKeepIndices) {
  // Two sprites side by side, 4-bit, with a palette of its own of 16
  // colours that the standard palette does not hold.
  PngRecipe recipe;
  recipe.width = 32;
  recipe.bitDepth = 4;
  // Entry i is (16 * i, 255 - i, 9), so entry 0 is #00ff09, the colour that the refusal below has
  // to quote.
  for (int i = 0; i < 16; ++i) recipe.palette.insert(recipe.palette.end(), {uint8_t(i * 16), uint8_t(255 - i), 9});
  std::string expected(512, '\0');
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; x += 2) {
      // x steps over the even columns, and one turn makes two pixels. The remainders keep both
      // below 16, so that each fits four bits. Pixel (0, 0) gets 0, which is why the refusal names
      // entry 0.
      uint8_t left = (x * 3 + y) % 16, right = (x * 5 + y * 7 + 1) % 16;
      // PNG packs 4-bit pixels with the left one in the high half. At x = 18, y = 2 left is 56 %
      // 16 = 8 and right is 105 % 16 = 9, so the byte is 0x89.
      recipe.pixels.push_back(static_cast<uint8_t>(left << 4 | right));
      // A picture row crosses both sprites, while the bank holds them one after the other. The
      // pair at x = 18, y = 2 belongs to sprite 1 and goes to bytes 256 + 32 + 2 = 290 and 291.
      expected[(x / 16) * 256 + y * 16 + x % 16] = static_cast<char>(left);
      expected[(x / 16) * 256 + y * 16 + x % 16 + 1] = static_cast<char>(right);
    }
  dir_.WriteFile("other.png", MakePng(recipe));
  ExpectRefused({"import", "other.png", "-o", "other.dat"}, "pixel (0, 0) is #00ff09 (entry 0 of the PNG's palette)");
  ExpectRefused({"import", "other.png", "-o", "other.dat"}, "--keep-indices");
  ExpectDone({"import", "other.png", "-o", "other.dat", "--keep-indices"});
  EXPECT_TRUE(dir_.ReadFile("other.dat") == expected);
}

// Four entries are changed so that each takes another way through the import: a colour with one
// other index, a colour of no entry, a black that keeps its index and a black that cannot. The
// bank is then checked pixel by pixel.
TEST_F(BankTools, AnIndexedPngOfAnotherPaletteIsMappedEntryByEntryByColour) {
  // 20 entries, most the display's own at their own index; pixel k has
  // entry k % 20.
  PngRecipe recipe;
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 3; ++k) recipe.palette.push_back(Expand6To8(Vga()[3 * i + k]));
  // Overwrites the entry's three bytes in place, so the entry must exist already. rgb holds 8-bit
  // components, as the PNG's palette does.
  auto setEntry = [&](int entry, const uint8_t* rgb) { std::copy(rgb, rgb + 3, recipe.palette.begin() + 3 * entry); };
  uint8_t nine[3], black[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) nine[k] = Expand6To8(Vga()[27 + k]);
  const uint8_t foreign[3] = {0x12, 0x34, 0x56};
  setEntry(0, nine);      // entry 9's colour, which no lower entry has: 9
  setEntry(2, foreign);   // no entry's colour
  setEntry(16, black);    // black, which entry 16 has too: kept
  setEntry(17, black);    // black, which entry 17 has not: the lowest black, 0
  // Shorter than the palette on purpose: the PNG standard makes entries without an alpha opaque,
  // so entry 1 is the one transparent entry.
  recipe.alphas = {255, 0};  // entry 1 fully transparent
  // 256 is 12 * 20 + 16, so entries 0 to 15 each have 13 pixels and entries 16 to 19 have 12. The
  // count in the last message below depends on this.
  for (int k = 0; k < 256; ++k) recipe.pixels.push_back(static_cast<uint8_t>(k % 20));
  dir_.WriteFile("other.png", MakePng(recipe));

  // Pixels 0 and 1 have colours that the display palette holds, so pixel 2 is the first that
  // cannot be placed.
  ExpectRefused({"import", "other.png", "-o", "other.dat"},
                "pixel (2, 0) is #123456 (entry 2 of the PNG's palette), which is not in the palette");
  Outcome o = Run({"import", "other.png", "-o", "other.dat", "--nearest", "--transparent", "7"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // The four remapped entries are 0 (to 9), 1 (to 7 by --transparent), 2 (to the nearest) and 17
  // (to 0). The 12 pixels of a shared colour are those of entry 17, at 17, 37 and so on to 237;
  // entry 16 is black too but keeps its index, so its pixels are not counted.
  EXPECT_EQ(o.err, "sprite16 import: other.png: its palette is not the editor's: 4 of the 20 entries it uses were "
                   "remapped by colour, 1 of them to the nearest (--keep-indices takes the indices as they are)\n"
                   "sprite16 import: other.png: no sprite count in the picture (its sprite16 text chunk is gone): "
                   "the sprites are its cells up to the last that is not all index 0, 1 of them; --sprites N takes "
                   "exactly N\n"
                   "sprite16 import: other.png: 12 pixels have a colour that several palette entries share (#000000; "
                   "the standard palette's 0, 16 and 248..255 are all black, 15 and 31 white): each was given the "
                   "lowest entry of its colour, since the picture cannot tell which it was\n");
  // A search apart from the import's own. 1000 is above the largest possible distance, 3 * 63 =
  // 189, so the first entry is taken at once, and the strict comparison leaves a tie with the
  // lowest index. The foreign colour is brought to 6-bit steps first, because the display's
  // entries are in these.
  int nearest = 0, bestDistance = 1000;
  for (int i = 0; i < 256; ++i) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(Vga()[3 * i + k] - commands::Nearest6BitStep(foreign[k]));
    if (d < bestDistance) nearest = i, bestDistance = d;
  }
  const std::string back = dir_.ReadFile("other.dat");
  ASSERT_EQ(back.size(), 256u);
  for (int k = 0; k < 256; ++k) {
    const int entry = k % 20;
    // Entry 16 falls through to the last branch and must come back as 16, although index 0 has the
    // same colour.
    const int expected = entry == 0 ? 9 : entry == 1 ? 7 : entry == 2 ? nearest : entry == 17 ? 0 : entry;
    EXPECT_EQ(static_cast<uint8_t>(back[k]), expected) << "pixel " << k << ", entry " << entry;
  }
}

// An RGB(A) sprite whose pixel i has the display's colour of entry i.
PngRecipe TrueColourSprite(bool alpha) {
  PngRecipe recipe;
  // In a PNG colour type 6 is RGB with alpha and type 2 is RGB without, so a pixel takes four
  // bytes or three, and the loop must push exactly that many.
  recipe.colourType = alpha ? 6 : 2;
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) recipe.pixels.push_back(Expand6To8(Vga()[3 * i + k]));
    if (alpha) recipe.pixels.push_back(255);
  }
  return recipe;
}

// The lowest entry of the display palette with the colour of entry i.
uint8_t FirstWithColourOf(int i) {
  // The loop needs no end of its own: at the latest j = i matches. For entry 16, a black, it
  // returns 0.
  for (int j = 0;; ++j)
    if (std::equal(Vga() + 3 * j, Vga() + 3 * j + 3, Vga() + 3 * i)) return static_cast<uint8_t>(j);
}

// A true-colour pixel carries no index, so where entries share a colour the import can give back
// only the lowest. The expected bank therefore starts from FirstWithColourOf and not from i
// itself.
TEST_F(BankTools, ATrueColourPngMustUseThePaletteUnlessNearestIsAsked) {
  PngRecipe recipe = TrueColourSprite(true);
  std::string expected(256, '\0');
  for (int i = 0; i < 256; ++i) expected[i] = static_cast<char>(FirstWithColourOf(i));
  // Pixel (3, 2) fully transparent; pixel (5, 9) a colour of no entry.
  recipe.pixels[4 * (2 * 16 + 3) + 3] = 0;
  // Pixel 2 * 16 + 3 = 35 has its alpha in byte 4 * 35 + 3 = 143, cleared above. Its colour no
  // longer counts, and it takes the index given with --transparent.
  expected[2 * 16 + 3] = 7;
  const uint8_t foreign[3] = {0x12, 0x34, 0x56};
  // Three bytes are copied and the alpha stays 255, so the pixel is opaque and its colour has to
  // be matched.
  std::copy(foreign, foreign + 3, recipe.pixels.begin() + 4 * (9 * 16 + 5));
  dir_.WriteFile("rgb.png", MakePng(recipe));

  // The transparent pixel (3, 2) comes earlier in the picture but is no reason to refuse, so the
  // message names (5, 9).
  ExpectRefused({"import", "rgb.png", "-o", "rgb.dat", "--transparent", "7"}, "pixel (5, 9) is #123456");
  ExpectDone({"import", "rgb.png", "-o", "rgb.dat", "--transparent", "7", "--nearest"});
  int target[3];
  // The target must be in the display's 6-bit steps before distances are taken; the 8-bit values
  // would be about four times too large.
  for (int k = 0; k < 3; ++k) target[k] = commands::Nearest6BitStep(foreign[k]);
  int best = 0, bestDistance = 1000;
  for (int i = 0; i < 256; ++i) {
    int d = std::abs(Vga()[3 * i] - target[0]) + std::abs(Vga()[3 * i + 1] - target[1]) + std::abs(Vga()[3 * i + 2] - target[2]);
    // The strict comparison keeps the lowest index among equal distances, which is the tie rule
    // the import is held to.
    if (d < bestDistance) best = i, bestDistance = d;
  }
  expected[9 * 16 + 5] = static_cast<char>(best);
  EXPECT_TRUE(dir_.ReadFile("rgb.dat") == expected);

  // Grey: entries 16..31 of the display palette are greys.
  PngRecipe grey;
  grey.colourType = 0;
  // A grey picture has one sample per pixel, so the first component stands for all three, which
  // works because these entries have them equal.
  for (int i = 0; i < 256; ++i) grey.pixels.push_back(Expand6To8(Vga()[3 * (16 + i % 16)]));
  dir_.WriteFile("grey.png", MakePng(grey));
  ExpectDone({"import", "grey.png", "-o", "grey.dat"});
  std::string greys = dir_.ReadFile("grey.dat");
  // Entries 16 and 31 are the black and the white of the row and have lower twins, so their pixels
  // come back as 0 and 15.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<uint8_t>(greys[i]), FirstWithColourOf(16 + i % 16)) << i;
}

// Each picture is spoilt in one way, and the message has to name that way. ExpectRefused also
// compares the directory, so a half-written out.dat would show.
TEST_F(BankTools, BadInputsAreRefusedWithOneLineAndNothingWritten) {
  dir_.WriteFile("b.dat", RandomBytes(20 * 256, 4));
  ASSERT_EQ(Run({"export", "b.dat", "-o", "good.png"}).exitCode, 0);
  // A whole sheet of 20 sprites with its note, kept in memory as the base for the cut and
  // corrupted files.
  const std::string good = dir_.ReadFile("good.png");
  PngRecipe indexed;
  for (int i = 0; i < 768; ++i) indexed.palette.push_back(Expand6To8(Vga()[i]));
  // One sprite all of index 1, with the display's palette: a plain picture, so that what a variant
  // is refused for comes from its own change.
  indexed.pixels.assign(256, 1);
  // The PNG of `indexed` with one change.
  auto variant = [&](auto change) {
    // Each variant starts from a fresh copy, so the changes do not add up.
    PngRecipe s = indexed;
    change(s);
    return MakePng(s);
  };
  std::string corrupt = good;
  // Flips four bits inside the compressed pixels and leaves the file's length alone. The chunk's
  // checksum no longer agrees with its data.
  corrupt[ChunkData(good, "IDAT") + 10] ^= 0x55;
  // The note agrees with the picture's size, two sprites in one row of 16 cells, but pixel 40 lies
  // in cell 40 / 16 = 2, after the last sprite it declares.
  std::string lyingNote = variant([](PngRecipe& s) {
    s.width = 256;
    s.pixels.assign(256 * 16, 0);
    s.pixels[40] = 3;  // in cell 2
    s.texts = {{"sprite16", "sprites=2 columns=16 scale=1"}};
  });
  std::string palette257 = "GIMP Palette\n";
  for (int i = 0; i < 257; ++i) palette257 += "0 0 0\n";
  struct Case {
    const char* name;
    std::string file;
    std::string says;
    std::vector<std::string> extra;
  };
  // In huge.png the header alone is changed, and the pixels stay those of one sprite. misfit.png
  // declares 40 sprites, which take three rows, in a picture of one cell. beyond.png has four
  // palette entries and an index 9 at pixel 17, which is (1, 1). noend.png lacks its last 12
  // bytes, the whole closing chunk: length, type and checksum with no data.
  const Case cases[] = {
      {"huge.png", WithHeaderSize(MakePng(indexed), 100000, 100000), "100000x100000", {}},
      {"odd.png", variant([](PngRecipe& s) {
         // One cell and a quarter wide. The height stays a whole cell, so the width alone is at
         // fault.
         s.width = 20;
         s.pixels.assign(20 * 16, 0);
       }),
       "multiples of 16", {}},
      {"wide.png", variant([](PngRecipe& s) {
         // 255 cells without a note. The drawn pixel is what matters: it stands in cell 254, one
         // past the last slot of a bank.
         s.width = 16 * 255;
         s.pixels.assign(16 * 255 * 16, 0);
         s.pixels[16 * 254 + 3] = 1;  // (4067, 0), in cell 254
       }),
       "pixel (4067, 0) is drawn in cell 254, past the sheet's 254 sprites; a bank holds at most 254", {}},
      {"few.png", good, "--sprites 40 asks for more than the picture's 32 cells", {"--sprites", "40"}},
      {"trueindex.png", variant([](PngRecipe& s) {
         // With type 0 the same bytes are grey values, and the picture has no indices to keep.
         s.colourType = 0;
         s.palette.clear();
       }),
       "--keep-indices takes the indices of an indexed PNG", {"--keep-indices"}},
      {"lie.png", lyingNote, "cell 2, past the sheet's 2 sprites", {}},
      {"misfit.png", variant([](PngRecipe& s) { s.texts = {{"sprite16", "sprites=40 columns=16 scale=1"}}; }),
       "does not fit", {}},
      {"garbled.png", variant([](PngRecipe& s) { s.texts = {{"sprite16", "forty"}}; }), "not a sheet layout", {}},
      {"beyond.png", variant([](PngRecipe& s) { s.palette.assign(3 * 4, 0); s.pixels[17] = 9; }),
       "pixel (1, 1) has index 9", {}},
      {"short.png", good.substr(0, good.size() / 2), "damaged or incomplete", {}},
      {"noend.png", good.substr(0, good.size() - 12), "damaged or incomplete", {}},
      {"corrupt.png", corrupt, "damaged or incomplete", {}},
      {"text.png", "hello", "neither a PNG nor an Aseprite file", {}},
      {"empty.png", "", "neither a PNG nor an Aseprite file", {}},
      {"pal.png", good, "line 258: more than 256 colours", {"--palette", "p257.gpl"}},
  };
  // Has to be there before the loop, because the last case passes it with --palette.
  dir_.WriteFile("p257.gpl", palette257);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before ExpectRefused lists the directory, so the input too has to survive the
    // refusal unchanged.
    dir_.WriteFile(c.name, c.file);
    std::vector<std::string> args = {"import", c.name, "-o", "out.dat"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ExpectRefused(args, c.says);
  }
  // An existing bank stays without --force; a name that cannot be written
  // leaves nothing.
  dir_.WriteFile("kept.dat", "old");
  ExpectRefused({"import", "good.png", "-o", "kept.dat"}, "--force");
  ExpectDone({"import", "good.png", "-o", "kept.dat", "--force"});
  // The whole old file is replaced: the size is exactly that of the 20 sprites of good.png.
  EXPECT_EQ(dir_.ReadFile("kept.dat").size(), 20u * 256);
  ExpectRefused({"import", "good.png", "-o", "no/such/dir/x.dat"}, "cannot write no/such/dir/x.dat");
  ExpectRefused({"export", "b.dat", "-o", "no/such/dir/x.png"}, "cannot write no/such/dir/x.png");
  // The bank holds sprites 0 to 19, so 20 is the first number that is not there.
  ExpectRefused({"export", "b.dat", "-o", "x.png", "--sprite", "20"}, "no sprite 20");
  // Exit code 2 here, unlike the refusals around it: the arguments contradict each other whatever
  // the files hold.
  ExpectRefused({"export", "b.dat", "b.dat", "-o", "x.png"}, "not a directory", 2);
  ExpectRefused({"palette", "p257.gpl", "-o", "x.pal"}, "more than 256 colours");
}

// Here the arguments themselves are wrong, which has its own exit code and a second line that
// points to the help.
TEST_F(BankTools, BadUseExitsWith2AndOneClearLine) {
  dir_.WriteFile("b.dat", std::string(256, '\0'));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // x.txt fails because the ending of the name picks the form when --format is absent, and .txt
  // picks none. 256 is one past the last palette index. The last case has no command, so its name
  // is taken as the bank for the editor to open.
  const Case cases[] = {
      {{"export", "b.dat"}, "-o"},
      {{"export", "b.dat", "-o", "x.png", "--columns", "0"}, "columns"},
      {{"export", "b.dat", "-o", "x.png", "--scale", "17"}, "scale"},
      {{"export", "b.dat", "-o", "x.png", "--transparent", "256"}, "transparent"},
      {{"import", "-o", "x.dat"}, "IN.png"},
      {{"import", "b.dat", "-o", "x.dat", "--bogus"}, "bogus"},
      {{"info"}, "BANK.dat"},
      {{"palette", "-o", "x.txt"}, "--format"},
      {{"palette", "-o", "x.gpl", "--format", "bmp"}, "bmp"},
      {{"help", "frobnicate"}, "frobnicate"},
      {{"missing.dat"}, "missing.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.says);
    Outcome o = Run(c.args);
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    // rfind from position 0 can match at the very start alone, so this asks whether the text
    // begins with the program's name.
    EXPECT_EQ(o.err.rfind("sprite16", 0), 0u) << o.err;
    // The reason, then the hint to the help.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
    EXPECT_NE(o.err.find("\nTry 'sprite16 "), std::string::npos) << o.err;
    EXPECT_TRUE(o.err.ends_with(" --help'.\n")) << o.err;
    // The names that the cases pass to -o. The cases share one directory, so this is asked after
    // each of them.
    EXPECT_FALSE(Exists("x.png") || Exists("x.dat") || Exists("x.txt") || Exists("x.gpl"));
  }
}

// The help that was asked for goes to standard output with exit code 0, where the hint after bad
// use goes to standard error with 2.
TEST_F(BankTools, HelpDescribesEachCommand) {
  for (const char* command : {"export", "import", "info", "palette"}) {
    SCOPED_TRACE(command);
    Outcome viaHelp = Run({"help", command});
    Outcome viaOption = Run({command, "--help"});
    EXPECT_EQ(viaHelp.exitCode, 0);
    EXPECT_EQ(viaOption.exitCode, 0);
    EXPECT_NE(viaHelp.out.find(std::string("Usage: sprite16 ") + command), std::string::npos) << viaHelp.out;
    EXPECT_NE(viaOption.out.find(std::string("Usage: sprite16 ") + command), std::string::npos) << viaOption.out;
  }
  Outcome o = Run({"--help"});
  for (const char* usage : {"sprite16 export BANK.dat... -o OUT|DIR", "sprite16 import IN.png -o BANK.dat",
                            "sprite16 info BANK.dat... [--json]", "sprite16 palette [FILE] -o OUT.gpl"})
    EXPECT_NE(o.out.find(usage), std::string::npos) << usage;
}

TEST_F(BankTools, InfoTellsTheSpritesThePartialOneTheEmptyOnesAndTheColours) {
  // Sprite 0 stays all zero and is the empty one. The 700 - 512 = 188 bytes after sprite 1 make no
  // whole sprite.
  std::string bank(700, '\0');
  for (int i = 256; i < 512; ++i) bank[i] = static_cast<char>(i % 3 == 0 ? 5 : 9);  // sprite 1: 86 of 5, 170 of 9
  // Byte 600 lies in the partial sprite, so its colour 1 must not count: the colours used are 0, 5
  // and 9.
  bank[600] = 1;
  dir_.WriteFile("odd.dat", bank);
  Outcome text = Run({"info", "odd.dat"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out,
            "odd.dat: 700 bytes, 2 sprites (0..1)\n"
            "  trailing partial sprite: 188 bytes after sprite 1, outside the bank in use\n"
            "  empty sprites: 1 (0)\n"
            "  colours used: 3, the most used 0 (256 pixels of 512)\n");
  // 65,100 bytes are 76 more than a bank holds. Such a file is reported as longer than the bank
  // with no trailing bytes, and its colour 0x2a = 42 is counted over the bank's 65,024 pixels
  // alone.
  dir_.WriteFile("full.dat", std::string(65'100, '\x2a'));
  Outcome json = Run({"info", "--json", "odd.dat", "full.dat"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n"
            "  {\"file\": \"odd.dat\", \"bytes\": 700, \"sprites\": 2, \"trailing_bytes\": 188, \"longer_than_bank\": false, "
            "\"empty_sprites\": [0], \"colours_used\": 3, \"most_used_colour\": 0, \"most_used_pixels\": 256},\n"
            "  {\"file\": \"full.dat\", \"bytes\": 65100, \"sprites\": 254, \"trailing_bytes\": 0, \"longer_than_bank\": true, "
            "\"empty_sprites\": [], \"colours_used\": 1, \"most_used_colour\": 42, \"most_used_pixels\": 65024}\n"
            "]\n");
}

// The report is UTF-8 whatever the name's bytes: a UTF-8 name as it is, a
// byte that is no UTF-8 as the replacement character.
TEST_F(BankTools, InfoShowsNamesInUtf8) {
  // C3 A9 is the UTF-8 form of one letter. A lone E9 would begin a sequence of three bytes, but a
  // full stop follows, so it is no UTF-8 and has to appear as EF BF BD, the replacement character
  // U+FFFD.
  dir_.WriteFile("caf\xC3\xA9.dat", std::string(256, '\x07'));
  dir_.WriteFile("caf\xE9.dat", std::string(256, '\x07'));
  Outcome json = Run({"info", "--json", "caf\xC3\xA9.dat", "caf\xE9.dat"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("{\"file\": \"caf\xC3\xA9.dat\", "), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("{\"file\": \"caf\xEF\xBF\xBD.dat\", "), std::string::npos) << json.out;
  // The text report has to follow the same rule as the JSON one.
  Outcome text = Run({"info", "caf\xE9.dat"});
  EXPECT_EQ(text.out.rfind("caf\xEF\xBF\xBD.dat: 256 bytes", 0), 0u) << text.out;
}

// The order of the steps matters: mervos.pal is first absent, then a random palette, then one that
// looks like text, and each run takes the palette that is in the directory at that moment.
TEST_F(BankTools, PaletteWritesEachFormFromTheEditorsPaletteOrAFile) {
  const std::string vga(reinterpret_cast<const char*>(Vga()), 768);
  // Without a file the standard palette; with mervos.pal in the directory, that.
  ExpectDone({"palette", "-o", "vga.pal", "--format", "raw"});
  EXPECT_TRUE(dir_.ReadFile("vga.pal") == vga);
  std::string mine = RandomBytes(768, 9);
  // The raw form keeps the low six bits of a byte, so the random bytes are cut to these first;
  // otherwise the palette read back could not equal mine.
  for (char& c : mine) c &= 0x3F;
  dir_.WriteFile("mervos.pal", mine);
  // The ending of the name picks the form. A .pal becomes JASC text, which is why the raw files
  // here need --format raw.
  for (const char* out : {"m.gpl", "m.pal", "m.png"}) ExpectDone({"palette", "-o", out});
  for (const char* in : {"m.gpl", "m.pal"}) {
    SCOPED_TRACE(in);
    // --force because the second turn finds the back.pal of the first.
    Outcome o = Run({"palette", in, "-o", "back.pal", "--format", "raw", "--force"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("0 of 768 components rounded"), std::string::npos) << o.out;
    EXPECT_TRUE(dir_.ReadFile("back.pal") == mine);
  }
  EXPECT_EQ(dir_.ReadFile("m.pal").rfind("JASC-PAL\r\n0100\r\n256\r\n", 0), 0u);
  std::string pixels, palette;
  int width = 0, height = 0;
  ReadSheet("m.png", pixels, palette, width, height);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 256);
  // The picture is 16 x 16 squares of 16 pixels, square n filled with index n: (35, 20) is in row
  // 1, column 2, so 18. Steps of 5 and 3 are smaller than a square, so the sample still touches
  // every one.
  for (int y = 0; y < 256; y += 5)
    for (int x = 0; x < 256; x += 3) ASSERT_EQ(static_cast<uint8_t>(pixels[y * 256 + x]), (y / 16) * 16 + x / 16);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(static_cast<uint8_t>(palette[i]), Expand6To8(mine[i]));

  // The editor takes its file as raw bytes even when they begin like a text
  // form; so do the tools.
  std::string lookalike = "JASC-PAL\r\n0100\r\n256\r\n";
  // Filled up to 768 bytes, the size of a raw palette, so that the size says raw while the first
  // bytes say text.
  lookalike += RandomBytes(768 - lookalike.size(), 10);
  dir_.WriteFile("mervos.pal", lookalike);
  std::string masked = lookalike;
  for (char& c : masked) c &= 0x3F;
  ExpectDone({"palette", "-o", "raw.pal", "--format", "raw"});
  EXPECT_TRUE(dir_.ReadFile("raw.pal") == masked);
  dir_.WriteFile("b.dat", std::string(256, '\x07'));
  // The export is checked as well as the palette command, since both have to read mervos.pal in
  // the same way.
  ExpectDone({"export", "b.dat", "-o", "b.png"});
  ReadSheet("b.png", pixels, palette, width, height);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(static_cast<uint8_t>(palette[i]), Expand6To8(masked[i])) << i;

  // Two components between the steps are rounded and counted.
  std::string gimp = "GIMP Palette\n1 2 0\n";
  // With the line above this makes 256 colours. Its 1 and 2 lie between the steps 0 and 4; 1 is
  // nearer to 0, and 2 is halfway and goes to the lower. Both become 0, so the palette read is all
  // zeros with two components rounded.
  for (int i = 1; i < 256; ++i) gimp += "0 0 0\n";
  dir_.WriteFile("near.gpl", gimp);
  Outcome o = Run({"palette", "near.gpl", "-o", "near.pal", "--format", "raw"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.out.find("2 of 768 components rounded"), std::string::npos) << o.out;
  EXPECT_TRUE(dir_.ReadFile("near.pal") == std::string(768, '\0'));
  // The commands that take a palette for pictures note the rounding on
  // standard error, and only when there was some.
  for (const char* command : {"export", "import"}) {
    SCOPED_TRACE(command);
    // --keep-indices makes the import independent of whether the colours of b.png are in the
    // palette given, so the note on the rounding is the one thing that can reach standard error.
    std::vector<std::string> args = command == std::string("export") ? std::vector<std::string>{"export", "b.dat", "-o", "r.png"}
                                                                     : std::vector<std::string>{"import", "b.png", "-o", "r.dat", "--keep-indices"};
    // The palette's name goes last, because args.back() is replaced by m.gpl further down.
    args.insert(args.end(), {"--palette", "near.gpl"});
    // Neither command gets --force, so the output of an earlier run would make it refuse.
    std::filesystem::remove(dir_.path() + "/r.dat");
    std::filesystem::remove(dir_.path() + "/r.png");
    Outcome rounded = Run(args);
    EXPECT_EQ(rounded.exitCode, 0) << rounded.err;
    EXPECT_EQ(rounded.err, std::string("sprite16 ") + command + ": near.gpl: 2 of 768 components rounded to the nearest 6-bit step\n");
    args.back() = "m.gpl";
    std::filesystem::remove(dir_.path() + "/r.dat");
    std::filesystem::remove(dir_.path() + "/r.png");
    Outcome exact = Run(args);
    EXPECT_EQ(exact.exitCode, 0) << exact.err;
    // The components of m.gpl are all on the steps, so there must be no output here at all, not
    // even a count of 0.
    EXPECT_EQ(exact.err, "");
  }
}

// Reads the loader's own trace from standard error. The child processes inherit the variable set
// here, and the sheet exported in the second run is the input of the third.
TEST_F(BankTools, TheToolsLoadNoWindowLibrary) {
  dir_.WriteFile("b.dat", std::string(512, '\x01'));
  // The dynamic loader names every library it loads.
  setenv("LD_DEBUG", "files", 1);
  Outcome info = Run({"info", "b.dat"});
  Outcome exported = Run({"export", "b.dat", "-o", "b.png"});
  Outcome imported = Run({"import", "b.png", "-o", "back.dat"});
  // Cleared before the first ASSERT, which can leave the test: the variable would otherwise stay
  // set for the tests after it in this process and fill their standard error.
  unsetenv("LD_DEBUG");
  ASSERT_EQ(info.exitCode, 0);
  ASSERT_EQ(exported.exitCode, 0);
  ASSERT_EQ(imported.exitCode, 0);
  for (const Outcome* o : {&info, &exported, &imported}) {
    // Shows that the trace was written; without one the searches that must find nothing would pass
    // and prove nothing.
    EXPECT_NE(o->err.find("libc.so"), std::string::npos) << "no trace of the loader";
    EXPECT_EQ(o->err.find("SDL"), std::string::npos) << "SDL was loaded";
#ifdef SPRITE16_EMBEDS_PNG
    EXPECT_EQ(o->err.find("libpng"), std::string::npos) << "libpng is linked in, yet its shared library was loaded";
    // The full stop in the name keeps other libraries whose names begin with libz, such as
    // libzstd, from matching.
    EXPECT_EQ(o->err.find("libz."), std::string::npos) << "zlib is linked in, yet its shared library was loaded";
#endif
  }
}

TEST_F(BankTools, TheEditorStartedWithABankShowsItInTheFirstShot) {
  std::string bank = RandomBytes(3 * 256, 12);
  dir_.WriteFile("faces.dat", bank);
  // One enter is enough here, where the next test presses two, because a bank that loads whole
  // brings no message of its own before the about box.
  dir_.WriteFile("script.txt", "key enter\nshot first.png\n");
  Outcome o = Run({"--headless", "--script", "script.txt", "faces.dat"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::string pixels, palette;
  int width = 0, height = 0;
  ReadSheet("first.png", pixels, palette, width, height);
  ASSERT_EQ(width, 320);
  // Sprite 0 is drawn at its own size with its top left corner at (301, 1) of the screen. The
  // screen's pixels are palette indices, so they compare with the bank's bytes directly.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(pixels[(1 + y) * 320 + 301 + x], bank[y * 16 + x]) << x << "," << y;
}

// Runs the editor inside the test process, not through the binary, so that it can look at the box
// on the screen and at the bank in memory.
TEST(EditorWithABank, TheLoadsMessageComesBeforeTheAboutBox) {
  ScratchDirectory dir;
  // One byte more than the 254 sprites of a full bank, the least that is too long.
  std::string bank = RandomBytes(65'024 + 1, 13);
  dir.WriteFile("long.dat", bank);
  app::RunOptions options;
  options.bankFile = "long.dat";
  // An empty script presses nothing, so the first box is still on the screen when the run ends.
  RunScript("", options);
  EXPECT_TRUE(ShowsOneLineBox("READ ERROR - OUT OF MEMORY."));
  // A new run from the start: the first enter closes the message of the load, the second the about
  // box.
  RunScript("key enter\nkey enter\n", options);
  EXPECT_TRUE(BankBytes(0, 65'024) == bank.substr(0, 65'024));
  // The bank is kept up to its full size in spite of the message: 254 sprites, so the last slot is
  // 253.
  EXPECT_EQ(workspace::SpriteBank.lastSlot, 253);
}

}  // namespace
