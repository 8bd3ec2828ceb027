// The palette the VGA loads when mode 19 is set: the 16 EGA colours, 16
// greys, nine groups of 24 hues (three intensities, each at three
// saturations) and 8 blacks.
#include <array>
#include <cstdint>

#include "platform/dac.h"

namespace platform::dac {

namespace {

using Table = std::array<uint8_t, kPaletteBytes>;

// One group of 24 hues runs blue, magenta, red, yellow, green, cyan and back,
// moving one component at a time through five levels.
constexpr void AddHueGroup(Table& t, int& entry, const std::array<uint8_t, 5>& level) {
  // Each hue step names the level index of red, green and blue.
  constexpr uint8_t kSteps[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  };
  for (const auto& s : kSteps) {
    t[entry * 3] = level[s[0]];
    t[entry * 3 + 1] = level[s[1]];
    t[entry * 3 + 2] = level[s[2]];
    ++entry;
  }
}

constexpr Table MakeDefaultPalette() {
  Table t{};
  constexpr uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  int entry = 0;
  for (const auto& c : kEga) {
    t[entry * 3] = c[0];
    t[entry * 3 + 1] = c[1];
    t[entry * 3 + 2] = c[2];
    ++entry;
  }
  for (uint8_t g : kGreys) {
    t[entry * 3] = t[entry * 3 + 1] = t[entry * 3 + 2] = g;
    ++entry;
  }
  constexpr std::array<uint8_t, 5> kGroups[9] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  for (const auto& g : kGroups) AddHueGroup(t, entry, g);
  // Entries 248..255 stay black.
  return t;
}

constexpr Table kDefaultPalette = MakeDefaultPalette();

}  // namespace

const uint8_t* DefaultPalette() { return kDefaultPalette.data(); }

}  // namespace platform::dac
