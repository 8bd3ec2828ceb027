// A bank made of a PNG sheet, and a sheet made of a bank: the work of
// import and export without their files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/palette_files.h"
#include "commands/sprite_sheet.h"

namespace commands {

struct ImportRules {
  const Palette6* palette;   // the colours a true-colour picture must use
  bool nearest = false;      // else a colour of no entry is an error
  uint8_t transparent = 0;   // the index of fully transparent pixels
};

// The sprites of any PNG (its file bytes): an indexed PNG's indices as they
// are, a true-colour one's colours matched to the palette. False with a
// one-line reason, and then `sprites` is empty.
bool SpritesOfPng(std::string_view png, const ImportRules& rules, std::vector<uint8_t>& sprites, std::string& error);

// The indexed PNG of `layout.sprites` sprites, with the note that makes it
// read back as exactly these sprites.
bool PngOfSprites(const uint8_t* sprites, const SheetLayout& layout, const Palette6& palette,
                  std::optional<int> transparent, std::string& png, std::string& error);

}  // namespace commands
