#include "commands/sprite_sheet.h"

#include <charconv>

namespace commands {

namespace {

// The sheet's first pixel of cell `s`.
size_t CellOrigin(const SheetLayout& layout, int s) {
  const size_t side = static_cast<size_t>(kSpriteSide) * layout.scale;
  return (s / layout.columns) * side * layout.width() + (s % layout.columns) * side;
}

std::string Where(const SheetLayout& layout, size_t at) {
  return "pixel (" + std::to_string(at % layout.width()) + ", " + std::to_string(at / layout.width()) + ")";
}

}  // namespace

std::vector<uint8_t> SheetOfSprites(const uint8_t* sprites, const SheetLayout& layout) {
  const size_t width = layout.width();
  const int scale = layout.scale;
  std::vector<uint8_t> pixels(width * layout.height(), 0);
  for (int s = 0; s < layout.sprites; ++s) {
    const uint8_t* sprite = sprites + static_cast<size_t>(s) * kSpriteBytes;
    uint8_t* cell = pixels.data() + CellOrigin(layout, s);
    for (int y = 0; y < kSpriteSide * scale; ++y) {
      const uint8_t* from = sprite + (y / scale) * kSpriteSide;
      uint8_t* to = cell + y * width;
      for (int x = 0; x < kSpriteSide * scale; ++x) to[x] = from[x / scale];
    }
  }
  return pixels;
}

bool SpritesOfSheet(const std::vector<uint8_t>& pixels, const SheetLayout& layout, std::vector<uint8_t>& sprites,
                    std::string& error) {
  const size_t width = layout.width();
  const int scale = layout.scale;
  sprites.assign(static_cast<size_t>(layout.sprites) * kSpriteBytes, 0);
  // The first pixel that is not `wanted` in the scale x scale block at
  // `block`, or none.
  auto differs = [&](size_t block, uint8_t wanted) -> std::optional<size_t> {
    for (int dy = 0; dy < scale; ++dy)
      for (int dx = 0; dx < scale; ++dx)
        if (pixels[block + dy * width + dx] != wanted) return block + dy * width + dx;
    return std::nullopt;
  };
  for (int s = 0; s < layout.rows() * layout.columns; ++s) {
    const size_t origin = CellOrigin(layout, s);
    const bool used = s < layout.sprites;
    for (int y = 0; y < kSpriteSide; ++y)
      for (int x = 0; x < kSpriteSide; ++x) {
        const size_t block = origin + static_cast<size_t>(y) * scale * width + static_cast<size_t>(x) * scale;
        // A sprite's pixel is its block's first; a cell past the sprites
        // holds index 0.
        const uint8_t wanted = used ? pixels[block] : 0;
        if (used) sprites[static_cast<size_t>(s) * kSpriteBytes + y * kSpriteSide + x] = wanted;
        if (std::optional<size_t> at = scale > 1 || !used ? differs(block, wanted) : std::nullopt) {
          error = used ? Where(layout, *at) + " differs from the rest of its " + std::to_string(scale) + "x" +
                             std::to_string(scale) + " block of the scaled sheet"
                       : Where(layout, *at) + " is drawn in cell " + std::to_string(s) + ", past the sheet's " +
                             std::to_string(layout.sprites) + " sprites";
          return false;
        }
      }
  }
  return true;
}

std::string SheetNote(const SheetLayout& layout) {
  return "sprites=" + std::to_string(layout.sprites) + " columns=" + std::to_string(layout.columns) +
         " scale=" + std::to_string(layout.scale);
}

std::optional<SheetLayout> ParseSheetNote(std::string_view note) {
  SheetLayout layout;
  struct Field {
    std::string_view name;
    int* value;
    int low, high;
  };
  const Field fields[] = {{"sprites=", &layout.sprites, 1, kMaxSprites},
                          {"columns=", &layout.columns, 1, kMaxSprites},
                          {"scale=", &layout.scale, 1, kMaxScale}};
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
  if (width == 0 || height == 0 || width % kSpriteSide != 0 || height % kSpriteSide != 0) {
    error = "the picture is " + size + " pixels; width and height must be whole multiples of 16";
    return false;
  }
  uint64_t cells = uint64_t{width / kSpriteSide} * (height / kSpriteSide);
  if (cells > kMaxSprites) {
    error = "the picture is " + size + " pixels, " + std::to_string(cells) + " cells of 16x16; a bank holds at most 254";
    return false;
  }
  layout = SheetLayout{static_cast<int>(cells), static_cast<int>(width / kSpriteSide), 1};
  return true;
}

}  // namespace commands
