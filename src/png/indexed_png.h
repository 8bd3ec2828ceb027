// 8-bit indexed PNG files made in memory, for the tools' sheets and the
// runner's screenshots alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace png {

struct IndexedPicture {
  const uint8_t* pixels;  // width x height colour indices, row by row
  int width, height;
  // 256 entries of red, green and blue of 6 bits each, entry i at 3i, as
  // the DAC holds them; written out as 8-bit components.
  const uint8_t* palette;
  std::optional<int> transparent;  // the index a tRNS chunk makes see-through
  // A tEXt chunk of this keyword and `text` ahead of the pixels, when set.
  const char* textKeyword = nullptr;
  std::string text;
};

// The PNG file (colour type 3, 8 bits, 256 palette entries) of a picture.
// False with a one-line reason.
bool EncodeIndexedPng(const IndexedPicture& picture, std::string& file, std::string& error);

}  // namespace png
