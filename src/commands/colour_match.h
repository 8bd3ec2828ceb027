// Which palette entry an 8-bit colour of a true-colour picture stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "commands/palette_files.h"

namespace commands {

class ColourMatch {
 public:
  explicit ColourMatch(const Palette6& palette);
  // The lowest entry whose 8-bit colour (as the pictures show it) is exactly
  // this one.
  std::optional<uint8_t> Exact(uint8_t r, uint8_t g, uint8_t b) const;
  // The entry nearest to the colour taken to 6-bit steps: the smallest sum
  // of the absolute differences of the three components, ties to the lowest
  // entry (the colour blend's measure).
  uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) const;

 private:
  static uint32_t Key(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }
  Palette6 palette_;
  std::unordered_map<uint32_t, uint8_t> exact_;
};

}  // namespace commands
