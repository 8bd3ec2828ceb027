// Which palette entry an 8-bit colour of a picture stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "commands/palette_files.h"

namespace commands {

class ColourMatch {
 public:
  // An entry's colour is its 6-bit components as the pictures show them
  // (expanded to 8 bits), and, for the entries a text form gave, also the
  // 8-bit colour the file wrote.
  explicit ColourMatch(const Palette6& palette);
  explicit ColourMatch(const PaletteRead& palette);
  // The lowest entry of exactly this colour.
  std::optional<uint8_t> Exact(uint8_t r, uint8_t g, uint8_t b) const;
  // How many entries have exactly this colour.
  int Sharing(uint8_t r, uint8_t g, uint8_t b) const;
  // Whether entry `index` has this colour.
  bool Shows(uint8_t index, uint8_t r, uint8_t g, uint8_t b) const;
  // The entry nearest to the colour taken to 6-bit steps: the smallest sum
  // of the absolute differences of the three components, ties to the lowest
  // entry (the colour blend's measure).
  uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) const;

 private:
  static uint32_t Key(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }
  void Add(int index, uint32_t key);
  Palette6 palette_;
  struct Entries {
    uint8_t lowest;
    int count;
  };
  std::unordered_map<uint32_t, Entries> exact_;  // each colour's lowest entry and how many have it
  uint32_t shown_[kPaletteEntries];
  std::optional<uint32_t> written_[kPaletteEntries];
};

}  // namespace commands
