// PNG pictures read from memory: any standard PNG, every colour type and
// bit depth, interlaced or not, its header judged before anything large is
// allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace png {

// What a PNG's header says, before its pixels are read.
struct PngHeader {
  uint32_t width = 0, height = 0;
  bool indexed = false;
  // The tEXt chunks, keyword and text: those ahead of the pixels, then the
  // first few after them.
  std::vector<std::pair<std::string, std::string>> texts;

  // The text of the first chunk of this keyword, if there is one.
  std::optional<std::string> Text(std::string_view keyword) const;
};

struct DecodedPng {
  PngHeader header;
  // Indexed (of any depth): one colour index a pixel. Otherwise (grey, RGB,
  // with or without alpha): four bytes a pixel, red, green, blue, alpha, of
  // 8 bits; 16-bit samples keep their high byte, as libpng's strip does.
  std::vector<uint8_t> pixels;
  // Indexed: the picture's palette, four bytes an entry (red, green, blue,
  // and the alpha of its tRNS chunk, else 255).
  std::vector<uint8_t> palette;
};

// Reads a PNG from memory. `accept` sees the header first and refuses by
// returning false and setting the error, so that no picture it would refuse
// is ever decoded. An index beyond the picture's own palette, a damaged
// chunk or missing data is an error. Every chunk up to IEND must be whole
// with its CRC right; the pixels are read up to the picture's last row and
// no further, and libpng gets a fixed budget of memory. False with a
// one-line reason.
bool DecodePng(std::string_view bytes, const std::function<bool(const PngHeader&, std::string&)>& accept,
               DecodedPng& decoded, std::string& error);

// "pixel (x, y)", for messages, of the pixel `at` of a picture `width`
// pixels wide, counted row by row.
std::string PixelName(size_t width, size_t at);

}  // namespace png
