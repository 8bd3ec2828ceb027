// What the editor shows right after start-up with an empty sprite 0: the
// grid lines and the preview frame in colour 43 on colour 0, and the cursor
// box of the first pass in cell (0, 0).
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

inline std::vector<uint8_t> StartScreen(int cursorColour = 64) {
  std::vector<uint8_t> f(320 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t c = 0;
      if (x <= 192 && y <= 192 && (x % 12 == 0 || y % 12 == 0)) c = 43;
      if (x >= 300 && x <= 317 && y <= 17 && (x == 300 || x == 317 || y == 0 || y == 17)) c = 43;
      if (x >= 2 && x <= 10 && y >= 2 && y <= 10) c = static_cast<uint8_t>(cursorColour);
      f[y * 320 + x] = c;
    }
  return f;
}

}  // namespace testing_support
