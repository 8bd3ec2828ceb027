// Aseprite files both ways. Export's files are read by an independent
// parser (the npm package ase-parser, pinned in tests/formats/) and must
// hold the bank, its palette and the layer the transparent index asks for;
// import gives the bank back byte for byte. Files this test writes itself
// from Aseprite's description of its format (layers, hidden ones, positioned and
// clipped cels, zlib, links, unknown chunks, RGBA and grey) import as
// documented, and damaged ones are refused with the chunk named.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "support/binary_test.h"

namespace {

using namespace testing_support;
using platform::dac::Expand6To8;

const uint8_t* Vga() { return platform::dac::DefaultPalette(); }

std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) hex += {digits[static_cast<uint8_t>(c) >> 4], digits[static_cast<uint8_t>(c) & 15]};
  return hex;
}

// Little-endian fields, as the format has them.
void Put(std::string& to, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) to += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string Zlib(std::string_view raw) {
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                     raw.size()),
            Z_OK);
  packed.resize(size);
  return packed;
}

// An Aseprite file as Aseprite's format documentation lays it out, written
// by the test.
struct Chunk {
  uint16_t type;
  std::string data;
  int sizeDelta = 0;  // added to the chunk's size field, to damage it
};
struct SpecFile {
  uint32_t width = 16, height = 16, depth = 8, flags = 1;
  uint8_t transparent = 0;
  std::vector<std::vector<Chunk>> frames;
  uint16_t frameMagic = 0xF1FA;

  std::string Bytes() const {
    std::string file;
    Put(file, 0, 4);
    Put(file, 0xA5E0, 2);
    Put(file, static_cast<uint32_t>(frames.size()), 2);
    Put(file, width, 2);
    Put(file, height, 2);
    Put(file, depth, 2);
    Put(file, flags, 4);
    Put(file, 100, 2);
    Put(file, 0, 8);
    Put(file, transparent, 1);
    file.append(3, '\0');
    Put(file, 256, 2);
    file.append(128 - file.size(), '\0');
    for (size_t f = 0; f < frames.size(); ++f) {
      std::string frame;
      for (const Chunk& c : frames[f]) {
        Put(frame, static_cast<uint32_t>(6 + c.data.size() + c.sizeDelta), 4);
        Put(frame, c.type, 2);
        frame += c.data;
      }
      Put(file, static_cast<uint32_t>(16 + frame.size()), 4);
      Put(file, f == 1 ? frameMagic : 0xF1FA, 2);
      Put(file, static_cast<uint32_t>(frames[f].size()), 2);
      Put(file, 100, 2);
      Put(file, 0, 2);
      Put(file, static_cast<uint32_t>(frames[f].size()), 4);
      file += frame;
    }
    std::string size;
    Put(size, static_cast<uint32_t>(file.size()), 4);
    file.replace(0, 4, size);
    return file;
  }
};

Chunk Layer(uint16_t flags, const std::string& name, uint16_t type = 0, uint8_t opacity = 255) {
  std::string d;
  Put(d, flags, 2);
  Put(d, type, 2);
  Put(d, 0, 2);  // child level
  Put(d, 16, 2);
  Put(d, 16, 2);
  Put(d, 0, 2);  // blend
  Put(d, opacity, 1);
  d.append(3, '\0');
  Put(d, static_cast<uint32_t>(name.size()), 2);
  d += name;
  if (type == 2) Put(d, 0, 4);  // tileset
  return {0x2004, d};
}

// A cel of `w` x `h` pixels at (x, y): raw (type 0) or zlib (type 2) of
// `pixels`, or a link (type 1) to frame `w`.
Chunk Cel(uint16_t layer, int x, int y, uint16_t type, uint32_t w, uint32_t h, const std::string& pixels,
          uint8_t opacity = 255) {
  std::string d;
  Put(d, layer, 2);
  Put(d, static_cast<uint16_t>(x), 2);
  Put(d, static_cast<uint16_t>(y), 2);
  Put(d, opacity, 1);
  Put(d, type, 2);
  Put(d, 0, 2);  // z-index
  d.append(5, '\0');
  if (type == 1) {
    Put(d, w, 2);
    return {0x2005, d};
  }
  Put(d, w, 2);
  Put(d, h, 2);
  d += type == 2 ? Zlib(pixels) : pixels;
  return {0x2005, d};
}

// The new palette chunk of the standard palette, shown in 8 bits.
Chunk StandardPalette(uint32_t size = 256, uint32_t last = 255) {
  std::string d;
  Put(d, size, 4);
  Put(d, 0, 4);
  Put(d, last, 4);
  d.append(8, '\0');
  for (uint32_t i = 0; i <= last; ++i) {
    Put(d, 0, 2);
    for (int c = 0; c < 3; ++c) Put(d, Expand6To8(Vga()[(3 * i + c) % 768]), 1);
    Put(d, 255, 1);
  }
  return {0x2019, d};
}

class AsepriteFiles : public BinaryTest {
 protected:
  // Imports `file` to back.dat; the bank, or "" when it was refused.
  std::string Import(const std::string& file, Outcome* outcome = nullptr, std::vector<std::string> options = {}) {
    std::filesystem::remove(dir_.path() + "/back.dat");
    std::vector<std::string> args = {"import", file, "-o", "back.dat"};
    args.insert(args.end(), options.begin(), options.end());
    Outcome o = Run(args);
    if (outcome != nullptr) *outcome = o;
    return o.exitCode == 0 ? dir_.ReadFile("back.dat") : "";
  }
};

// ase-parser's reading of a file, by tests/formats/read_aseprite.cjs.
class AsepriteParser : public AsepriteFiles {
 protected:
  void SetUp() override {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "Node.js is not installed (node)";
    if (!std::filesystem::exists(std::string(SPRITE16_SOURCE_DIR) + "/tests/formats/node_modules/ase-parser"))
      GTEST_SKIP() << "ase-parser is not installed in tests/formats/node_modules (scripts/install-deps.sh test)";
  }
  std::string Parse(const std::string& file) {
    const std::string command = "cd '" + dir_.path() + "' && node '" SPRITE16_SOURCE_DIR
                                "/tests/formats/read_aseprite.cjs' '" + file + "' >parsed.txt 2>parse-errors.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir_.ReadFile("parse-errors.txt");
    return dir_.ReadFile("parsed.txt");
  }
};

// What ase-parser must read of an export of `bank` with that palette (6-bit),
// transparent index and frame duration.
std::string ExpectedParse(const std::string& bank, const uint8_t* palette, std::optional<int> transparent,
                          int milliseconds) {
  const int sprites = static_cast<int>(bank.size() / 256);
  std::string text = "size 16 16 depth 8 transparent " + std::to_string(transparent.value_or(0)) + " frames " +
                     std::to_string(sprites) + "\n";
  text += transparent ? "layer visible normal 0 255 0 Sprites\n" : "layer visible background 0 255 0 Background\n";
  std::string colours;
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) colours += static_cast<char>(Expand6To8(palette[3 * i + c]));
    colours += '\xff';
  }
  text += "palette 256 " + Hex(colours) + "\n";
  for (int s = 0; s < sprites; ++s) {
    text += "frame " + std::to_string(s) + " " + std::to_string(milliseconds) + "\n";
    text += "cel " + std::to_string(s) + " 0 0 0 255 2 16 16 " + Hex(bank.substr(s * 256, 256)) + "\n";
  }
  return text;
}

TEST_F(AsepriteParser, AnExportIsReadByAseParserAndImportsBackByteForByte) {
  struct Case {
    int sprites;
    std::optional<int> transparent;
    bool ownPalette;  // a mervos.pal in the directory
    const char* name;
    std::optional<int> fps = std::nullopt;
  };
  const Case cases[] = {{1, std::nullopt, false, "one.aseprite"}, {1, 7, false, "one.ase"},
                        {17, std::nullopt, true, "many.aseprite", 10}, {17, 200, true, "many.ase"},
                        {254, std::nullopt, false, "full.aseprite"}, {254, 0, false, "full.ase"}};
  const std::string ownPalette = RandomBytes(768, 9);
  std::string sixBits;
  for (char c : ownPalette) sixBits += static_cast<char>(c & 63);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bank = RandomBytes(static_cast<size_t>(c.sprites) * 256, c.sprites);
    dir_.WriteFile("bank.dat", bank);
    if (c.ownPalette) dir_.WriteFile("mervos.pal", ownPalette);
    std::vector<std::string> args = {"export", "bank.dat", "-o", c.name};
    if (c.transparent) args.insert(args.end(), {"--transparent", std::to_string(*c.transparent)});
    if (c.fps) args.insert(args.end(), {"--fps", std::to_string(*c.fps)});
    Outcome o = Run(args);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const uint8_t* palette = c.ownPalette ? reinterpret_cast<const uint8_t*>(sixBits.data()) : Vga();
    // Each frame lasts 1000/--fps ms, 125 by default (8 a second).
    const std::string expected = ExpectedParse(bank, palette, c.transparent, 1000 / c.fps.value_or(8));
    EXPECT_EQ(Parse(c.name), expected);
    EXPECT_TRUE(Import(c.name) == bank) << "the bank came back changed";

    // The old palette chunk, for older readers: with the new one made a
    // chunk of no known type, ase-parser and import read the old one.
    std::string file = dir_.ReadFile(c.name);
    ASSERT_EQ(file.substr(128 + 16 + 4, 2), std::string("\x19\x20", 2)) << "the new palette chunk comes first";
    file[128 + 16 + 5] = '\x7f';
    dir_.WriteFile("old.ase", file);
    EXPECT_EQ(Parse("old.ase"), expected);
    EXPECT_TRUE(Import("old.ase") == bank) << "the bank came back changed from the old palette chunk";
    std::filesystem::remove(dir_.path() + "/mervos.pal");
  }
}

TEST_F(AsepriteFiles, AFilePartlyASpriteShortTellsThatItsLastSpriteIsLeftOut) {
  const std::string bank = RandomBytes(2 * 256 + 100, 4);
  dir_.WriteFile("odd.dat", bank);
  Outcome o = Run({"export", "odd.dat", "-o", "odd.aseprite"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.err, "sprite16 export: odd.dat ends in a partial sprite of 100 bytes after sprite 1; it is left out, "
                   "as the editor's load leaves it out\n");
  EXPECT_TRUE(Import("odd.aseprite") == bank.substr(0, 512));
}

// Frame 1 (32 x 32, transparent index 3): a background layer of a raw cel,
// a normal layer of a zlib cel at (10, 20) that runs past the frame's
// right and bottom edges and has transparent pixels, and a hidden layer
// over everything; an unknown chunk and a user data chunk among them.
// Frame 2: the background linked to frame 1's, the top layer's cel at
// (-5, -3), partly off the frame's top left.
struct Layered {
  std::string back = RandomBytes(32 * 32, 1);
  std::string top = RandomBytes(30 * 20, 2);
  std::string corner = RandomBytes(8 * 8, 3);
  SpecFile spec;

  Layered() {
    for (size_t i = 0; i < top.size(); i += 3) top[i] = 3;
    for (char& c : back)
      if (c == 0) c = 1;  // every cell is drawn, so that all of them are sprites
    spec.width = spec.height = 32;
    spec.transparent = 3;
    spec.frames = {{StandardPalette(), {0x7777, "unknown to every reader"}, Layer(1 | 2 | 8, "Background"),
                    Layer(1 | 2, "Top"), Layer(2, "Hidden"), Cel(0, 0, 0, 0, 32, 32, back),
                    Cel(1, 10, 20, 2, 30, 20, top), {0x2020, std::string("\0\0\0\0", 4)},
                    Cel(2, 0, 0, 0, 32, 32, std::string(32 * 32, '\xc8'))},
                   {Cel(0, 0, 0, 1, 0, 0, ""), Cel(1, -5, -3, 2, 8, 8, corner)}};
  }

  // The frames composed as the layers say, stacked, cut into the 16 x 16
  // cells of the sheet (2 across, 4 down).
  std::string Bank() const {
    std::string picture;
    for (int f = 0; f < 2; ++f) {
      std::string frame = back;
      auto draw = [&](const std::string& pixels, int x0, int y0, int w, int h) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int fx = x0 + x, fy = y0 + y;
            const char index = pixels[y * w + x];
            if (fx >= 0 && fx < 32 && fy >= 0 && fy < 32 && index != 3) frame[fy * 32 + fx] = index;
          }
      };
      if (f == 0) draw(top, 10, 20, 30, 20);
      if (f == 1) draw(corner, -5, -3, 8, 8);
      picture += frame;
    }
    std::string bank;
    for (int cell = 0; cell < 8; ++cell)
      for (int y = 0; y < 16; ++y) bank += picture.substr(((cell / 2) * 16 + y) * 32 + (cell % 2) * 16, 16);
    return bank;
  }
};

TEST_F(AsepriteFiles, AFileOfLayersCelsAndUnknownChunksImportsAsItsVisibleLayersShowIt) {
  const Layered layered;
  dir_.WriteFile("layers.aseprite", layered.spec.Bytes());
  Outcome o;
  EXPECT_TRUE(Import("layers.aseprite", &o) == layered.Bank()) << o.err;
  EXPECT_EQ(o.err, "sprite16 import: layers.aseprite: its frames are 32x32, each a sheet of 16x16 cells: the sprites "
                   "are its cells up to the last that is not all index 0, 8 of them; --sprites N takes exactly N\n");
  EXPECT_TRUE(Import("layers.aseprite", &o, {"--sprites", "3"}) == "") << "cells after the third are drawn";
  EXPECT_NE(o.err.find("is drawn in cell 3, past the sheet's 3 sprites"), std::string::npos) << o.err;
}

TEST_F(AsepriteFiles, ADamagedOrUntakableFileIsRefusedNamingTheChunkAndItsFrame) {
  struct Case {
    const char* name;
    std::function<void(SpecFile&)> change;
    std::string says;
  };
  const Case cases[] = {
      {"a cel's size past its frame", [](SpecFile& s) { s.frames[0][5].sizeDelta = 5000; },
       "frame 1, cel chunk (0x2005): its size of"},
      {"damaged zlib data", [](SpecFile& s) { s.frames[1][1].data[30] ^= 0x55, s.frames[1][1].data[31] ^= 0x55; },
       "frame 2, cel chunk (0x2005): its zlib data"},
      {"too few pixels in the zlib data",
       [](SpecFile& s) { s.frames[1][1] = Cel(1, 0, 0, 2, 8, 8, std::string(60, '\1')); },
       "frame 2, cel chunk (0x2005): its zlib data ends before its 8x8 pixels"},
      {"too many pixels in the zlib data",
       [](SpecFile& s) { s.frames[1][1] = Cel(1, 0, 0, 2, 8, 8, std::string(65, '\1')); },
       "frame 2, cel chunk (0x2005): its zlib data holds more than its 8x8 pixels"},
      {"raw pixels cut short", [](SpecFile& s) { s.frames[0][5] = Cel(0, 0, 0, 0, 32, 32, std::string(1000, '\1')); },
       "frame 1, cel chunk (0x2005): its raw pixels end before its 32x32 do"},
      {"a palette's range past its size", [](SpecFile& s) { s.frames[0][0] = StandardPalette(16, 20); },
       "frame 1, palette chunk (0x2019): it sets entries 0 to 20 of a palette of 16"},
      {"an index past the palette", [](SpecFile& s) { s.frames[0][0] = StandardPalette(200, 199); },
       "frame 1, cel chunk (0x2005): layer 'Background' draws index"},
      {"a cel of no layer", [](SpecFile& s) { s.frames[1][1] = Cel(9, 0, 0, 2, 8, 8, std::string(64, '\1')); },
       "frame 2, cel chunk (0x2005): its layer 9 is not among the file's 3 layers"},
      {"a link to no earlier cel", [](SpecFile& s) { s.frames[1][0] = Cel(0, 0, 0, 1, 1, 0, ""); },
       "frame 2, cel chunk (0x2005): it links to frame 2, which holds no earlier cel of layer 'Background'"},
      {"a layer at half opacity", [](SpecFile& s) { s.frames[0][3] = Layer(1, "Top", 0, 128); },
       "frame 1, cel chunk (0x2005): the cel of layer 'Top' is drawn at opacity 128 of 255"},
      {"a cel at half opacity", [](SpecFile& s) { s.frames[1][1] = Cel(1, 0, 0, 2, 8, 8, std::string(64, '\1'), 99); },
       "frame 2, cel chunk (0x2005): the cel of layer 'Top' is drawn at opacity 99 of 255"},
      {"a visible tilemap", [](SpecFile& s) {
         s.frames[0][3] = Layer(1, "Tiles", 2);
         s.frames[0][6] = Cel(1, 0, 0, 3, 2, 2, "");
       },
       "frame 1, cel chunk (0x2005): the cel of layer 'Tiles' is a tilemap"},
      {"a layer chunk cut short", [](SpecFile& s) { s.frames[0][3].data.resize(10); },
       "frame 1, layer chunk (0x2004): it ends before the layer's name does"},
      {"no frame magic number", [](SpecFile& s) { s.frameMagic = 0x1234; }, "frame 2: no frame magic number 0xF1FA"},
      {"a colour depth of 24", [](SpecFile& s) { s.depth = 24; }, "its colour depth is 24 bits"},
      {"frames of 20 pixels", [](SpecFile& s) { s.width = 20; }, "its frames are 20x32 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layered layered;
    c.change(layered.spec);
    dir_.WriteFile("bad.aseprite", layered.spec.Bytes());
    Outcome o;
    EXPECT_EQ(Import("bad.aseprite", &o), "");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("sprite16 import: bad.aseprite: " + c.says), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(Exists("back.dat"));
  }
  // A file cut short: its header's size tells.
  std::string file = Layered().spec.Bytes();
  dir_.WriteFile("cut.aseprite", file.substr(0, file.size() - 7));
  Outcome o;
  EXPECT_EQ(Import("cut.aseprite", &o), "");
  EXPECT_NE(o.err.find("its header says " + std::to_string(file.size()) + " bytes, but the file is " +
                       std::to_string(file.size() - 7)),
            std::string::npos)
      << o.err;
}

TEST_F(AsepriteFiles, ColoursOfRgbaAndGreyFilesAreMappedToTheirEntries) {
  // RGBA: pixel i the colour of entry i (its alpha 0 at pixel 0), so that
  // the blacks and whites that several entries share give the lowest.
  std::string rgba;
  std::string expected;
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) rgba += static_cast<char>(Expand6To8(Vga()[3 * i + c]));
    rgba += static_cast<char>(i == 0 ? 0 : 255);
    int lowest = 0;
    while (!std::equal(Vga() + 3 * lowest, Vga() + 3 * lowest + 3, Vga() + 3 * i)) ++lowest;
    expected += static_cast<char>(i == 0 ? 9 : lowest);
  }
  SpecFile spec;
  spec.depth = 32;
  spec.frames = {{Layer(1, "Colours"), Cel(0, 0, 0, 2, 16, 16, rgba)}};
  dir_.WriteFile("rgba.aseprite", spec.Bytes());
  Outcome o;
  EXPECT_TRUE(Import("rgba.aseprite", &o, {"--transparent", "9"}) == expected) << o.err;
  EXPECT_NE(o.err.find("pixels have a colour that several palette entries share (#000000, #ffffff"), std::string::npos)
      << o.err;

  // Grey: value and alpha; black, the two greys and white of the palette.
  std::string grey;
  const uint8_t values[4] = {0, 85, 170, 255};
  std::string greyExpected;
  for (int i = 0; i < 256; ++i) {
    grey += static_cast<char>(values[i % 4]);
    grey += '\xff';
    greyExpected += static_cast<char>("\x00\x08\x07\x0f"[i % 4]);
  }
  spec.depth = 16;
  spec.frames = {{Layer(1, "Greys"), Cel(0, 0, 0, 0, 16, 16, grey)}};
  dir_.WriteFile("grey.aseprite", spec.Bytes());
  EXPECT_TRUE(Import("grey.aseprite", &o) == greyExpected) << o.err;
}

}  // namespace
