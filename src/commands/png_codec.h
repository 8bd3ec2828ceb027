// PNG pictures in memory: the indexed sheets the tools write, and any
// non-interlaced 8-bit PNG read back, checked before anything large is
// allocated.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/palette_files.h"

namespace commands {

struct IndexedPicture {
  const uint8_t* pixels;  // width x height colour indices, row by row
  int width, height;
  const Palette6* palette;
  std::optional<int> transparent;  // the index a tRNS chunk makes see-through
  std::string note;                // the sprite16 text chunk (none when empty)
};

// The PNG file (colour type 3, 8 bits, 256 palette entries) of a picture.
// False with a one-line reason.
bool EncodeIndexedPng(const IndexedPicture& picture, std::string& png, std::string& error);

// What a PNG's header says, before its pixels are read.
struct PngHeader {
  uint32_t width = 0, height = 0;
  bool indexed = false;
  std::optional<std::string> note;  // the sprite16 text chunk ahead of the pixels
};

struct DecodedPng {
  PngHeader header;
  // Indexed: one colour index a pixel. Otherwise (grey, RGB, with or
  // without alpha): four bytes a pixel, red, green, blue, alpha.
  std::vector<uint8_t> pixels;
};

// Reads a PNG from memory. 16-bit and interlaced pictures are refused;
// `accept` sees the header first and refuses by returning false and setting
// the error, so that no picture it would refuse is ever decoded. An index
// beyond the picture's own palette, a damaged chunk or missing data is an
// error too. False with a one-line reason.
bool DecodePng(std::string_view bytes, const std::function<bool(const PngHeader&, std::string&)>& accept,
               DecodedPng& decoded, std::string& error);

}  // namespace commands
