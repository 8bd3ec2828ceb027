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
  const PaletteRead* palette;  // the colours of the editor's entries
  bool nearest = false;        // else a colour of no entry is an error
  bool keepIndices = false;    // an indexed PNG's indices whatever its palette
  // The index of fully transparent pixels; none: the one the sheet's note
  // records, else 0.
  std::optional<uint8_t> transparent = std::nullopt;
  std::optional<int> sprites = std::nullopt;  // exactly this many cells, whatever the picture says
};

// The sprites of any PNG (its file bytes). An indexed PNG whose palette
// shows the editor's colours for the entries it uses gives its indices as
// they are; one of another palette has each entry it uses mapped by colour
// (to the same index where that has the colour, else to the lowest entry
// of it). A true-colour picture's colours go to the lowest entry of each.
// The sprites are the note's count, else the cells up to the last that is
// drawn. `notes` gets the lines worth telling the user (a remapping, a
// count found without a note). False with a one-line reason, and then
// `sprites` is empty.
bool SpritesOfPng(std::string_view png, const ImportRules& rules, std::vector<uint8_t>& sprites,
                  std::vector<std::string>& notes, std::string& error);

// The sprites of an Aseprite file (its bytes), its composed frames read as
// SpritesOfPng reads a picture: an indexed file by its palette, one of
// RGBA or grey colours by colour. 16x16 frames are one sprite each, larger
// ones are cells as on a sheet.
bool SpritesOfAseprite(std::string_view file, const ImportRules& rules, std::vector<uint8_t>& sprites,
                       std::vector<std::string>& notes, std::string& error);

// The indexed PNG of `layout.sprites` sprites, with the note that makes it
// read back as exactly these sprites (and with their transparent index).
bool PngOfSprites(const uint8_t* sprites, const SheetLayout& layout, const Palette6& palette,
                  std::optional<int> transparent, std::string& png, std::string& error);

}  // namespace commands
