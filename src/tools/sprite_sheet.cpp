/*
 * Lays the sprites of a bank out as a grid of square cells and takes such a grid apart again, with
 * a short text note to carry the layout. Both directions walk a cell through ForEachPixelOfCell,
 * so they share one mapping between sheet and sprite. On the way in, LayoutOfPicture has to settle
 * the layout first, from the note or else from the picture's size: SpritesOfSheet indexes the
 * pixels by it without checking their number.
 */
#include "tools/sprite_sheet.h"

#include <charconv>
#include <cstring>

namespace tools {

namespace {

// Calls visit(cellPixel, sheetOffset) for every pixel of the sheet that
// cell `s` covers: cellPixel the byte of the sprite (y * 16 + x).
template <typename Visit>
void ForEachPixelOfCell(const SheetLayout& layout, int s, Visit visit) {
  const size_t width = layout.width();
  const int side = SpriteSide * layout.scale;
  // Cells fill the sheet row by row. With 4 columns at scale 2 a side is 32 pixels, and cell 5
  // falls in column 1 of row 1, so left and top are both 32.
  const size_t left = static_cast<size_t>(s % layout.columns) * side;
  const size_t top = static_cast<size_t>(s / layout.columns) * side;
  // Dividing by the scale folds each scaled block onto one sprite byte: at scale 3, py = 4 and px
  // = 7 give byte 1 * 16 + 2 = 18.
  for (int py = 0; py < side; ++py)
    for (int px = 0; px < side; ++px)
      visit((py / layout.scale) * SpriteSide + px / layout.scale, (top + py) * width + left + px);
}

}  // namespace

std::vector<uint8_t> SheetOfSprites(const uint8_t* sprites, const SheetLayout& layout) {
  // Cells past the last sprite keep this 0, the one value SpritesOfSheet accepts there.
  std::vector<uint8_t> pixels(static_cast<size_t>(layout.width()) * layout.height(), 0);
  for (int s = 0; s < layout.sprites; ++s) {
    const uint8_t* sprite = sprites + static_cast<size_t>(s) * SpriteBytes;
    ForEachPixelOfCell(layout, s, [&](int p, size_t at) { pixels[at] = sprite[p]; });
  }
  return pixels;
}

bool SpritesOfSheet(const std::vector<uint8_t>& pixels, const SheetLayout& layout, std::vector<uint8_t>& sprites,
                    std::string& error) {
  const int width = layout.width();
  sprites.assign(static_cast<size_t>(layout.sprites) * SpriteBytes, 0);
  const int cells = layout.rows() * layout.columns;
  for (int s = 0; s < cells; ++s) {
    bool used = s < layout.sprites;
    uint8_t* sprite = used ? sprites.data() + static_cast<size_t>(s) * SpriteBytes : nullptr;
    std::vector<bool> seen(used ? SpriteBytes : 0, false);
    bool ok = true;
    size_t bad = 0;
    ForEachPixelOfCell(layout, s, [&](int p, size_t at) {
      // The walk over the cell cannot be stopped from here, so later pixels are skipped; that
      // keeps bad at the first offending one.
      if (!ok) return;
      uint8_t index = pixels[at];
      if (!used) {
        ok = index == 0;
      } else if (!seen[p]) {
        // The first pixel of a block sets the sprite's byte and the others must repeat it; at
        // scale 1 there are no others.
        seen[p] = true;
        sprite[p] = index;
      } else {
        ok = sprite[p] == index;
      }
      if (!ok) bad = at;
    });
    if (!ok) {
      std::string where = "pixel (" + std::to_string(bad % width) + ", " + std::to_string(bad / width) + ")";
      error = used ? where + " differs from the rest of its " + std::to_string(layout.scale) + "x" +
                         std::to_string(layout.scale) + " block of the scaled sheet"
                   : where + " is drawn in cell " + std::to_string(s) + ", past the sheet's " +
                         std::to_string(layout.sprites) + " sprites";
      return false;
    }
  }
  return true;
}

std::string SheetNote(const SheetLayout& layout) {
  return "sprites=" + std::to_string(layout.sprites) + " columns=" + std::to_string(layout.columns) +
         " scale=" + std::to_string(layout.scale);
}

// Takes the form SheetNote writes: fixed order, single spaces, nothing after it. "sprites=20
// columns=5 scale=2" passes; a second space or swapped fields give nullopt.
std::optional<SheetLayout> ParseSheetNote(std::string_view note) {
  SheetLayout layout;
  struct Field {
    std::string_view name;
    int* value;
    int low, high;
  };
  const Field fields[] = {{"sprites=", &layout.sprites, 1, MaxSprites},
                          {"columns=", &layout.columns, 1, MaxSprites},
                          {"scale=", &layout.scale, 1, MaxScale}};
  for (size_t i = 0; i < std::size(fields); ++i) {
    const Field& f = fields[i];
    if (i > 0) {
      if (!note.starts_with(' ')) return std::nullopt;
      note.remove_prefix(1);
    }
    if (!note.starts_with(f.name)) return std::nullopt;
    note.remove_prefix(f.name.size());
    auto [end, ec] = std::from_chars(note.data(), note.data() + note.size(), *f.value);
    if (ec != std::errc() || end == note.data() || *f.value < f.low || *f.value > f.high) return std::nullopt;
    note.remove_prefix(static_cast<size_t>(end - note.data()));
  }
  if (!note.empty()) return std::nullopt;
  return layout;
}

bool LayoutOfPicture(uint32_t width, uint32_t height, const std::optional<std::string>& note, SheetLayout& layout,
                     std::string& error) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (note) {
    std::optional<SheetLayout> noted = ParseSheetNote(*note);
    if (!noted) {
      error = "its sprite16 text chunk is not a sheet layout: '" + note->substr(0, 60) + "'";
      return false;
    }
    if (static_cast<uint32_t>(noted->width()) != width || static_cast<uint32_t>(noted->height()) != height) {
      error = "its sprite16 text chunk (" + *note + ") does not fit the picture of " + size + " pixels";
      return false;
    }
    layout = *noted;
    return true;
  }
  // Zero is tested by itself because 0 is a multiple of 16 and would pass as a sheet of no cells.
  if (width == 0 || height == 0 || width % SpriteSide != 0 || height % SpriteSide != 0) {
    error = "the picture is " + size + " pixels; width and height must be whole multiples of 16";
    return false;
  }
  // Without a note each cell counts as a sprite, blank ones too, at scale 1: 320x64 gives 20 * 4 =
  // 80 sprites in 20 columns. The product is 64-bit so that a huge picture cannot wrap round to a
  // small count.
  uint64_t cells = uint64_t{width / SpriteSide} * (height / SpriteSide);
  if (cells > MaxSprites) {
    error = "the picture is " + size + " pixels, " + std::to_string(cells) + " cells of 16x16; a bank holds at most 254";
    return false;
  }
  layout = SheetLayout{static_cast<int>(cells), static_cast<int>(width / SpriteSide), 1};
  return true;
}

}  // namespace tools
