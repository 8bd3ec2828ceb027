// A screenshot as the headless front end writes it: the frame's colour
// indices and the palette they went through.
#pragma once

#include <cstdint>
#include <string>

namespace window_testing {

struct Shot {
  int width = 0;
  int height = 0;
  std::string pixels;   // one colour index a pixel, row by row
  std::string palette;  // 8-bit components
  uint8_t Index(int x, int y) const { return static_cast<uint8_t>(pixels[static_cast<size_t>(y) * width + x]); }
  uint32_t Rgb(int x, int y) const { return RgbOf(Index(x, y)); }
  uint32_t RgbOf(uint8_t index) const {
    auto c = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(palette[3 * index + i])); };
    return c(0) << 16 | c(1) << 8 | c(2);
  }
};

// Reads a shot; on failure returns false and says why.
bool ReadShot(const std::string& path, Shot& shot, std::string& error);

}  // namespace window_testing
