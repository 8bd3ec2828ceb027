/*
 * Lays a bank out as a sheet of colour indices, cuts such a sheet back into sprites, and writes
 * and reads the note that records the layout. On import LayoutOfPicture comes first and gives the
 * grid, with a sprite count if there is a note. Where no count is known, DrawnCells finds one, and
 * SpritesOfSheet then cuts the cells. The pixel functions do not check sizes, so the pixels must
 * fill the whole grid.
 */
#include "commands/sprite_sheet.h"

#include <charconv>

#include "png/png_decoder.h"

namespace commands {

namespace {

// The sheet's first pixel of cell `s`.
size_t CellOrigin(const SheetGrid& grid, int s) {
  const size_t side = static_cast<size_t>(kSpriteSide) * grid.scale;
  // Adds the cell rows above and the cells to the left: cell 17 of 16 columns at scale 2 has side
  // 32 and sheet width 512, so it starts at 1 * 32 * 512 + 1 * 32 = 16416.
  return (s / grid.columns) * side * grid.width() + (s % grid.columns) * side;
}

std::string Where(const SheetGrid& grid, size_t at) {
  return png::PixelName(grid.width(), at);
}

}  // namespace

std::vector<uint8_t> SheetOfSprites(const uint8_t* sprites, const SheetLayout& layout) {
  const size_t width = layout.width();
  const int scale = layout.scale;
  const SheetGrid grid{layout.columns, layout.rows(), scale};
  std::vector<uint8_t> pixels(width * layout.height(), 0);
  for (int s = 0; s < layout.sprites; ++s) {
    const uint8_t* sprite = sprites + static_cast<size_t>(s) * kSpriteBytes;
    uint8_t* cell = pixels.data() + CellOrigin(grid, s);
    for (int y = 0; y < kSpriteSide * scale; ++y) {
      const uint8_t* from = sprite + (y / scale) * kSpriteSide;
      uint8_t* to = cell + y * width;
      // Integer division repeats each source pixel `scale` times: at scale 3, x 0..2 read from[0]
      // and 3..5 read from[1]. `y / scale` does the same for rows.
      for (int x = 0; x < kSpriteSide * scale; ++x) to[x] = from[x / scale];
    }
  }
  return pixels;
}

bool SpritesOfSheet(const std::vector<uint8_t>& pixels, const SheetGrid& grid, int count,
                    std::vector<uint8_t>& sprites, std::string& error) {
  const size_t width = grid.width();
  const int scale = grid.scale;
  // Sized up front and filled during the checks, so a false return leaves partial sprites. A
  // `count` above grid.cells() is not refused here; the extra sprites would stay all 0.
  sprites.assign(static_cast<size_t>(count) * kSpriteBytes, 0);
  // The first pixel that is not `wanted` in the scale x scale block at
  // `block`, or none.
  auto differs = [&](size_t block, uint8_t wanted) -> std::optional<size_t> {
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx)
        if (pixels[block + dy * width + dx] != wanted) return block + dy * width + dx;
    return std::nullopt;
  };
  for (int s = 0; s < grid.cells(); ++s) {
    const size_t origin = CellOrigin(grid, s);
    const bool used = s < count;
    for (int y = 0; y < kSpriteSide; ++y)
      for (int x = 0; x < kSpriteSide; ++x) {
        const size_t block = origin + static_cast<size_t>(y) * scale * width + static_cast<size_t>(x) * scale;
        // A sprite's pixel is its block's first; a cell past the sprites
        // holds index 0.
        const uint8_t wanted = used ? pixels[block] : 0;
        if (used) sprites[static_cast<size_t>(s) * kSpriteBytes + y * kSpriteSide + x] = wanted;
        // At scale 1 a sprite's block is a single pixel, which cannot differ from itself, so only
        // cells past the sprites are compared.
        if (std::optional<size_t> at = scale > 1 || !used ? differs(block, wanted) : std::nullopt) {
          error = used ? Where(grid, *at) + " differs from the rest of its " + std::to_string(scale) + "x" +
                             std::to_string(scale) + " block of the scaled sheet"
                       : Where(grid, *at) + " is drawn in cell " + std::to_string(s) + ", past the sheet's " +
                             std::to_string(count) + (count == 1 ? " sprite" : " sprites");
          return false;
        }
      }
  }
  return true;
}

int DrawnCells(const std::vector<uint8_t>& pixels, const SheetGrid& grid) {
  const size_t width = grid.width();
  // Goes backwards, so the first drawn cell met is the last one: if that is cell 9 of 32, the
  // result is 10. Cell 0 is not examined, since the result is 1 whether or not it is drawn.
  for (int s = grid.cells() - 1; s > 0; --s) {
    const uint8_t* origin = pixels.data() + CellOrigin(grid, s);
    for (int y = 0; y < kSpriteSide; ++y)
      for (int x = 0; x < kSpriteSide; ++x)
        if (origin[y * width + x] != 0) return s + 1;
  }
  return 1;
}

std::string SheetNote(const SheetLayout& layout, std::optional<int> transparent) {
  // Names, order and single spaces must match the table in ParseSheetNote, which accepts no other
  // arrangement.
  std::string note = "sprites=" + std::to_string(layout.sprites) + " columns=" + std::to_string(layout.columns) +
                     " scale=" + std::to_string(layout.scale);
  if (transparent) note += " transparent=" + std::to_string(*transparent);
  return note;
}

std::optional<SheetNoteFields> ParseSheetNote(std::string_view note) {
  SheetNoteFields fields;
  SheetLayout& layout = fields.layout;
  int transparent = 0;
  struct Field {
    std::string_view name;
    int* value;
    int low, high;
  };
  // Numbers are parsed straight into `layout`; `transparent` has an int of its own because the
  // field is optional and is copied only when present.
  const Field all[] = {{"sprites=", &layout.sprites, 1, kMaxSprites},
                       {"columns=", &layout.columns, 1, kMaxSprites},
                       {"scale=", &layout.scale, 1, kMaxScale},
                       {"transparent=", &transparent, 0, 255}};
  constexpr size_t kRequired = 3;
  for (size_t i = 0; i < std::size(all); ++i) {
    const Field& f = all[i];
    if (i == kRequired && note.empty()) break;
    if (i > 0) {
      if (!note.starts_with(' ')) return std::nullopt;
      note.remove_prefix(1);
    }
    if (!note.starts_with(f.name)) return std::nullopt;
    note.remove_prefix(f.name.size());
    auto [end, ec] = std::from_chars(note.data(), note.data() + note.size(), *f.value);
    // from_chars takes no leading space or plus sign. It does take a minus sign, but a negative
    // number then fails the range, and one too large for int comes back as an error in `ec`.
    if (ec != std::errc() || end == note.data() || *f.value < f.low || *f.value > f.high) return std::nullopt;
    note.remove_prefix(static_cast<size_t>(end - note.data()));
    if (i == kRequired) fields.transparent = transparent;
  }
  if (!note.empty()) return std::nullopt;
  return fields;
}

bool LayoutOfPicture(uint32_t width, uint32_t height, const std::optional<std::string>& note, PictureLayout& layout,
                     std::string& error) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (note) {
    std::optional<SheetNoteFields> fields = ParseSheetNote(*note);
    if (!fields) {
      error = "its sprite16 text chunk is not a sheet layout: '" + note->substr(0, 60) + "'";
      return false;
    }
    const SheetLayout* noted = &fields->layout;
    // For 20 sprites in 16 columns at scale 2, rows are (20 + 15) / 16 = 2, so the picture must be
    // 512x64.
    if (static_cast<uint32_t>(noted->width()) != width || static_cast<uint32_t>(noted->height()) != height) {
      error = "its sprite16 text chunk (" + *note + ") does not fit the picture of " + size + " pixels";
      return false;
    }
    layout = PictureLayout{SheetGrid{noted->columns, noted->rows(), noted->scale}, noted->sprites, fields->transparent};
    return true;
  }
  if (width == 0 || height == 0 || width % kSpriteSide != 0 || height % kSpriteSide != 0) {
    error = "the picture is " + size + " pixels; width and height must be whole multiples of 16";
    return false;
  }
  // Multiplied in 64 bits, because 65536 x 65536 would wrap to 0 in 32 bits and pass. The limit
  // also keeps the casts to int below in range.
  if (uint64_t{width} * height > kLargestPicturePixels) {
    error = "the picture is " + size + " pixels, more than the " + std::to_string(kLargestPicturePixels) +
            " of the largest sheet";
    return false;
  }
  layout = PictureLayout{SheetGrid{static_cast<int>(width / kSpriteSide), static_cast<int>(height / kSpriteSide), 1},
                         std::nullopt};
  return true;
}

}  // namespace commands
