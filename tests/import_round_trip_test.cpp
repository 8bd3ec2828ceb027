// Round trips through other programs: a sheet that export wrote, re-saved by
// ImageMagick or Pillow as a user would (palette rebuilt or optimised, the
// text chunk dropped, other colour types, bit depths and interlacing),
// comes back through import as the bank. The pictures are made by those
// programs in the test, not by our encoder; the tests skip themselves
// where a program is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "support/binary_test.h"
#include "support/png_files.h"

namespace {

using namespace testing_support;
using platform::dac::Expand6To8;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";

const uint8_t* Vga() { return platform::dac::DefaultPalette(); }

bool SameColour(int i, int j) { return std::equal(Vga() + 3 * i, Vga() + 3 * i + 3, Vga() + 3 * j); }

// The entries of the standard palette whose colour no other entry has:
// the only ones a picture's colours can name exactly.
std::vector<uint8_t> UniqueEntries() {
  std::vector<uint8_t> unique;
  for (int i = 0; i < 256; ++i) {
    int shared = 0;
    for (int j = 0; j < 256; ++j) shared += SameColour(i, j);
    if (shared == 1) unique.push_back(static_cast<uint8_t>(i));
  }
  return unique;
}

// `sprites` sprites of pixels drawn from `inks`, each sprite with at least
// one pixel that is not index 0.
std::string BankOf(int sprites, const std::vector<uint8_t>& inks, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bank(static_cast<size_t>(sprites) * 256, '\0');
  for (char& b : bank) b = static_cast<char>(inks[random() % inks.size()]);
  for (int s = 0; s < sprites; ++s) bank[s * 256 + 17] = static_cast<char>(inks.back());
  return bank;
}

// Pillow's decoding of a picture, as 8-bit red, green, blue and alpha of
// each pixel; 16-bit grey, which Pillow keeps at 16 bits, by its high byte.
constexpr const char* kPillowDecode =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1])\n"
    "if im.mode.startswith('I'):\n"
    "    px = [(v >> 8, v >> 8, v >> 8, 255) for v in im.getdata()]\n"
    "else:\n"
    "    px = list(im.convert('RGBA').getdata())\n"
    "open(sys.argv[2], 'wb').write(bytes(c for p in px for c in p))\n";

class ImportRoundTrip : public BinaryTest {
 protected:
  void SetUp() override {
    if (access(kConvert, X_OK) != 0) GTEST_SKIP() << "ImageMagick's convert is not installed (" << kConvert << ")";
    if (std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "Pillow is not installed for " << kPython << " (python3-pil)";
  }

  // Runs a shell command in the scratch directory; its exit status.
  int Shell(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " >>tools.log 2>&1").c_str());
  }
  void Convert(const std::string& arguments) { ASSERT_EQ(Shell(std::string(kConvert) + " " + arguments), 0) << arguments; }
  void Python(const std::string& program, const std::string& arguments = "") {
    dir_.WriteFile("program.py", program);
    ASSERT_EQ(Shell(std::string(kPython) + " program.py " + arguments), 0) << program;
  }

  void Export(const std::string& bank, const std::string& sheet) {
    dir_.WriteFile("bank.dat", bank);
    Outcome o = Run({"export", "bank.dat", "-o", sheet, "--force"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
  }

  // Imports `picture` (with `options`) and returns the bank, "" when it failed.
  std::string Import(const std::string& picture, std::vector<std::string> options, Outcome* outcome = nullptr) {
    std::filesystem::remove(dir_.path() + "/back.dat");
    std::vector<std::string> args = {"import", picture, "-o", "back.dat"};
    args.insert(args.end(), options.begin(), options.end());
    Outcome o = Run(args);
    if (outcome != nullptr) *outcome = o;
    EXPECT_EQ(o.exitCode, 0) << picture << ": " << o.err;
    return o.exitCode == 0 ? dir_.ReadFile("back.dat") : "";
  }

  // The bank that Pillow's decoding of `picture` stands for: each pixel's
  // colour as the lowest entry of the standard palette that has it (index
  // 0 where it is transparent), laid out in cells of 16 x 16, 16 across,
  // `sprites` of them.
  std::string BankPillowSees(const std::string& picture, int sprites) {
    Python(kPillowDecode, picture + " decoded.rgba");
    const std::string rgba = dir_.ReadFile("decoded.rgba");
    const PngFacts facts = ReadPngFacts(dir_.path() + "/" + picture);
    EXPECT_EQ(rgba.size(), size_t{4} * facts.width * facts.height);
    std::string bank(static_cast<size_t>(sprites) * 256, '\0');
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
      const size_t x = i % facts.width, y = i / facts.width;
      const size_t cell = (y / 16) * (facts.width / 16) + x / 16;
      if (cell >= static_cast<size_t>(sprites)) continue;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(rgba.data()) + 4 * i;
      int entry = 0;
      if (p[3] != 0) {
        while (entry < 256 && !(Expand6To8(Vga()[3 * entry]) == p[0] && Expand6To8(Vga()[3 * entry + 1]) == p[1] &&
                                Expand6To8(Vga()[3 * entry + 2]) == p[2]))
          ++entry;
        EXPECT_LT(entry, 256) << picture << ": Pillow sees a colour of no entry at " << x << "," << y;
      }
      bank[cell * 256 + (y % 16) * 16 + x % 16] = static_cast<char>(entry);
    }
    return bank;
  }
};

TEST_F(ImportRoundTrip, ASheetReSavedByImageMagickOrPillowImportsToExactlyTheBank) {
  const std::string bank = BankOf(40, UniqueEntries(), 1);
  Export(bank, "sheet.png");
  // ImageMagick rebuilds the palette in its own order (and keeps the
  // sprite16 text chunk, after the pixels); Pillow optimises one for the
  // colours the picture has; its RGB save makes it true-colour. Pillow
  // drops the text chunk.
  Convert("sheet.png rebuilt.png");
  Python("from PIL import Image\n"
         "Image.open('sheet.png').convert('RGB').quantize(colors=256).save('optimised.png', optimize=True)\n");
  Python("from PIL import Image\nImage.open('sheet.png').convert('RGB').save('rgb.png')\n");
  for (const char* picture : {"rebuilt.png", "optimised.png", "rgb.png"}) {
    SCOPED_TRACE(picture);
    const PngFacts facts = ReadPngFacts(dir_.path() + "/" + picture);
    if (picture != std::string("rgb.png")) {
      std::string pixels, palette, error;
      int width = 0, height = 0;
      ASSERT_TRUE(ReadIndexedPng(dir_.path() + "/" + picture, pixels, palette, width, height, error)) << error;
      std::string editors;
      for (int i = 0; i < 768; ++i) editors += static_cast<char>(Expand6To8(Vga()[i]));
      EXPECT_NE(palette.substr(0, 768), editors) << "the palette was not rebuilt";
    }
    Outcome o;
    EXPECT_TRUE(Import(picture, {}, &o) == bank) << "the bank came back changed";
    const bool noteKept = picture == std::string("rebuilt.png");
    EXPECT_EQ(o.err.find("no sprite count in the picture") == std::string::npos, noteKept) << o.err;
    if (!noteKept) {
      EXPECT_NE(o.err.find("the sprites are its cells up to the last that is not all index 0, 40 of them"),
                std::string::npos)
          << o.err;
    }
    const bool indexed = facts.colourType == 3;
    EXPECT_EQ(o.err.find("remapped by colour") != std::string::npos, indexed) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), (indexed ? 1 : 0) + (noteKept ? 0 : 1)) << o.err;
  }
  // The indices as they are, whatever the palette: not the bank (or
  // refused, where the empty cells' black is no longer index 0).
  Outcome kept = Run({"import", "rebuilt.png", "-o", "kept.dat", "--keep-indices"});
  EXPECT_TRUE(kept.exitCode != 0 || dir_.ReadFile("kept.dat") != bank) << kept.err;
}

TEST_F(ImportRoundTrip, WithoutTheTextChunkTheSpritesAreTheCellsUpToTheLastDrawnOne) {
  const std::vector<uint8_t> inks = UniqueEntries();
  for (int sprites : {17, 240, 254}) {
    SCOPED_TRACE(sprites);
    const std::string bank = BankOf(sprites, inks, static_cast<uint32_t>(sprites));
    Export(bank, "sheet.png");
    Convert("sheet.png -strip stripped.png");
    EXPECT_TRUE(Import("stripped.png", {}) == bank);
    EXPECT_TRUE(Import("stripped.png", {"--sprites", std::to_string(sprites)}) == bank);
  }
  // Empty sprites at the end are cells like those after the bank: only
  // --sprites N brings them back.
  std::string bank = BankOf(17, inks, 3);
  std::fill(bank.begin() + 15 * 256, bank.end(), '\0');
  Export(bank, "sheet.png");
  Python("from PIL import Image\nImage.open('sheet.png').save('plain.png')\n");
  EXPECT_TRUE(Import("plain.png", {}) == bank.substr(0, 15 * 256));
  EXPECT_TRUE(Import("plain.png", {"--sprites", "17"}) == bank);
  EXPECT_TRUE(Import("plain.png", {"--sprites", "20"}) == bank + std::string(3 * 256, '\0'));
  Outcome o = Run({"import", "plain.png", "-o", "few.dat", "--sprites", "14"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("is drawn in cell 14, past the sheet's 14 sprites"), std::string::npos) << o.err;
}

TEST_F(ImportRoundTrip, EveryColourTypeAndDepthInterlacedOrNotImportsToTheIndicesPillowDecodes) {
  // Black, dark grey (85), light grey (170) and white: greys of 2 bits and
  // more; black and white alone for 1 bit.
  const std::string greys = BankOf(5, {0, 8, 7, 15}, 4);
  const std::string blackWhite = BankOf(5, {0, 15}, 5);
  struct Kind {
    const char* options;
    int colourType, bitDepth;
    bool onlyBlackAndWhite = false;
  };
  const Kind kinds[] = {
      {"-colorspace gray -depth 1", 0, 1, true},
      {"-colorspace gray -define png:bit-depth=2", 0, 2},
      {"-colorspace gray -define png:bit-depth=4", 0, 4},
      {"-colorspace gray -define png:bit-depth=8", 0, 8},
      {"-colorspace gray -define png:bit-depth=16", 0, 16},
      {"PNG24:", 2, 8},
      {"PNG48:", 2, 16},
      {"-define png:color-type=3 -define png:bit-depth=1", 3, 1, true},
      {"-define png:color-type=3 -define png:bit-depth=2", 3, 2},
      {"-define png:color-type=3 -define png:bit-depth=4", 3, 4},
      {"PNG8:", 3, 8},
      {"-colorspace gray -define png:color-type=4 -define png:bit-depth=8", 4, 8},
      {"-colorspace gray -define png:color-type=4 -define png:bit-depth=16", 4, 16},
      {"PNG32:", 6, 8},
      {"PNG64:", 6, 16},
  };
  for (const Kind& kind : kinds) {
    for (bool interlaced : {false, true}) {
      const std::string& bank = kind.onlyBlackAndWhite ? blackWhite : greys;
      SCOPED_TRACE(std::string(kind.options) + (interlaced ? " interlaced" : ""));
      Export(bank, "sheet.png");
      std::string options = kind.options;
      std::string prefix;
      if (options.back() == ':') std::swap(options, prefix);
      Convert("sheet.png " + options + (interlaced ? " -interlace PNG " : " ") + prefix + "kind.png");
      const PngFacts facts = ReadPngFacts(dir_.path() + "/kind.png");
      ASSERT_EQ(facts.colourType, kind.colourType) << "ImageMagick wrote another colour type";
      ASSERT_EQ(facts.bitDepth, kind.bitDepth) << "ImageMagick wrote another depth";
      ASSERT_EQ(facts.interlaced, interlaced);
      const std::string seen = BankPillowSees("kind.png", 5);
      EXPECT_TRUE(seen == bank) << "the picture does not hold the bank's colours";
      EXPECT_TRUE(Import("kind.png", {}) == seen);
    }
  }
}

TEST_F(ImportRoundTrip, ASheetWithATransparentIndexKeepsItThroughAnRgbaReSave) {
  // Index 5 the transparent one; every other index of the bank a colour
  // that only its entry has.
  std::vector<uint8_t> inks = UniqueEntries();
  inks.push_back(5);
  const std::string bank = BankOf(20, inks, 6);
  dir_.WriteFile("bank.dat", bank);
  ASSERT_EQ(Run({"export", "bank.dat", "-o", "sheet.png", "--transparent", "5"}).exitCode, 0);
  // ImageMagick keeps the text chunk (after the pixels); Pillow keeps it
  // when asked. Both make the sheet RGBA, index 5 of alpha 0.
  Convert("sheet.png PNG32:magick.png");
  Python("from PIL import Image, PngImagePlugin\n"
         "im = Image.open('sheet.png')\n"
         "info = PngImagePlugin.PngInfo()\n"
         "info.add_text('sprite16', im.info['sprite16'])\n"
         "im.convert('RGBA').save('pillow.png', pnginfo=info)\n");
  for (const char* picture : {"magick.png", "pillow.png"}) {
    SCOPED_TRACE(picture);
    ASSERT_EQ(ReadPngFacts(dir_.path() + "/" + picture).colourType, 6) << "not re-saved as RGBA";
    Outcome o;
    EXPECT_TRUE(Import(picture, {}, &o) == bank) << "the transparent pixels did not come back as index 5";
    EXPECT_EQ(o.err, "");
    // --transparent says otherwise.
    std::string zeroed = bank;
    std::replace(zeroed.begin(), zeroed.end(), '\x05', '\0');
    EXPECT_TRUE(Import(picture, {"--transparent", "0"}) == zeroed);
  }
  // A sheet of before, whose note has no transparent index: index 0.
  Python("from PIL import Image, PngImagePlugin\n"
         "im = Image.open('sheet.png')\n"
         "info = PngImagePlugin.PngInfo()\n"
         "info.add_text('sprite16', 'sprites=20 columns=16 scale=1')\n"
         "im.convert('RGBA').save('before.png', pnginfo=info)\n");
  std::string zeroed = bank;
  std::replace(zeroed.begin(), zeroed.end(), '\x05', '\0');
  EXPECT_TRUE(Import("before.png", {}) == zeroed);
}

TEST_F(ImportRoundTrip, AGimpStylePaletteOf23ColoursWorksAsPalette) {
  // GIMP's palettes hold as few colours as they like, in 8-bit components
  // that are mostly not on the 6-bit steps.
  const int colours[23][3] = {{255, 255, 255}, {0, 0, 0},     {127, 127, 127}, {191, 191, 191}, {255, 0, 0},
                              {127, 0, 0},     {255, 255, 0}, {127, 127, 0},   {0, 255, 0},     {0, 127, 0},
                              {0, 255, 255},   {0, 127, 127}, {0, 0, 255},     {0, 0, 127},     {255, 0, 255},
                              {127, 0, 127},   {255, 127, 0}, {127, 63, 0},    {255, 191, 127}, {63, 127, 191},
                              {191, 63, 127},  {23, 99, 151}, {211, 17, 77}};
  std::string gpl = "GIMP Palette\nName: Default\nColumns: 3\n#\n";
  std::string pixels = "[";
  for (const auto& c : colours)
    gpl += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\tUntitled\n";
  std::string bank(2 * 256, '\0');
  for (int i = 0; i < 512; ++i) {
    bank[i] = static_cast<char>((i * 7 + i / 16) % 23);
    const int* c = colours[static_cast<uint8_t>(bank[i])];
    pixels.append("(").append(std::to_string(c[0])).append(",").append(std::to_string(c[1])).append(",");
    pixels.append(std::to_string(c[2])).append("),");
  }
  dir_.WriteFile("Default.gpl", gpl);
  // A picture painted in the palette's own colours, two sprites side by side.
  Python("from PIL import Image\nim = Image.new('RGB', (32, 16))\npx = " + pixels +
         "]\nim.putdata([px[(x // 16) * 256 + y * 16 + x % 16] for y in range(16) for x in range(32)])\n"
         "im.save('painted.png')\n");
  Outcome o;
  EXPECT_TRUE(Import("painted.png", {"--palette", "Default.gpl"}, &o) == bank);
  EXPECT_NE(o.err.find("Default.gpl: 23 of the 256 entries came from the file"), std::string::npos) << o.err;
  Outcome refused = Run({"import", "painted.png", "-o", "refused.dat"});
  EXPECT_EQ(refused.exitCode, 1) << "the standard palette has not these colours";

  // Exported with it, re-saved by ImageMagick, imported with it again.
  dir_.WriteFile("two.dat", bank);
  ASSERT_EQ(Run({"export", "two.dat", "-o", "two.png", "--palette", "Default.gpl"}).exitCode, 0);
  Convert("two.png rebuilt.png");
  EXPECT_TRUE(Import("rebuilt.png", {"--palette", "Default.gpl"}) == bank);
}

}  // namespace
