// PNG files made with libpng directly, as another program would make them,
// the chunks of a PNG file, and indexed PNGs read back, for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct PngRecipe {
  int width = 16, height = 16;
  int colourType = 3;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 indexed, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> palette;      // indexed: red, green, blue of each entry
  std::vector<uint8_t> alphas;       // indexed: a tRNS chunk of these alphas, when any
  std::vector<uint8_t> pixels;       // packed rows as libpng takes them (bytes of 16-bit samples big-endian)
  std::vector<std::pair<std::string, std::string>> texts;  // tEXt chunks
};

// The PNG file of `recipe`, written by libpng.
std::string MakePng(const PngRecipe& recipe);

// The file with the width and height of its header changed (and the
// header's CRC made right again).
std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height);

// The offset of the data of the first chunk of this type.
size_t ChunkData(const std::string& png, const char* type);

// What libpng reads back from a file: its size, colour type, depth and
// transparency entries.
struct PngFacts {
  uint32_t width = 0, height = 0;
  int colourType = -1, bitDepth = 0, paletteEntries = 0;
  bool interlaced = false;
  std::vector<uint8_t> transparency;  // tRNS alphas of an indexed PNG
};
PngFacts ReadPngFacts(const std::string& path);

// Reads an 8-bit indexed PNG (a screenshot, a sheet): its pixels and its
// palette as 8-bit components.
bool ReadIndexedPng(const std::string& path, std::string& pixels, std::string& palette8bit, int& width,
                    int& height, std::string& error);

}  // namespace testing_support
