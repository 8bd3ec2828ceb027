#include "commands/png_import.h"

#include <cstdio>

#include "commands/colour_match.h"
#include "png/indexed_png.h"
#include "png/png_decoder.h"

namespace commands {

namespace {

std::string Hex(const uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// The colour index of every pixel of a true-colour picture (RGBA), or false
// with the first pixel that has none.
bool IndicesOfColours(const png::DecodedPng& picture, const ImportRules& rules, std::vector<uint8_t>& indices,
                      std::string& error) {
  ColourMatch match(*rules.palette);
  const size_t count = picture.pixels.size() / 4;
  indices.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rgba = &picture.pixels[4 * i];
    if (rgba[3] == 0) {
      indices[i] = rules.transparent;
      continue;
    }
    std::optional<uint8_t> exact = match.Exact(rgba[0], rgba[1], rgba[2]);
    if (!exact && !rules.nearest) {
      error = "pixel (" + std::to_string(i % picture.header.width) + ", " + std::to_string(i / picture.header.width) +
              ") is " + Hex(rgba) + ", which is not in the palette (--nearest takes the nearest colour)";
      return false;
    }
    indices[i] = exact ? *exact : match.Nearest(rgba[0], rgba[1], rgba[2]);
  }
  return true;
}

}  // namespace

bool SpritesOfPng(std::string_view png, const ImportRules& rules, std::vector<uint8_t>& sprites, std::string& error) {
  sprites.clear();
  SheetLayout layout;
  png::DecodedPng picture;
  auto accept = [&layout](const png::PngHeader& header, std::string& why) {
    return LayoutOfPicture(header.width, header.height, header.Text(kSheetNoteKeyword), layout, why);
  };
  if (!png::DecodePng(png, accept, picture, error)) return false;
  std::vector<uint8_t> indices;
  if (picture.header.indexed)
    indices = std::move(picture.pixels);
  else if (!IndicesOfColours(picture, rules, indices, error))
    return false;
  if (SpritesOfSheet(indices, layout, sprites, error)) return true;
  sprites.clear();
  return false;
}

bool PngOfSprites(const uint8_t* sprites, const SheetLayout& layout, const Palette6& palette,
                  std::optional<int> transparent, std::string& png, std::string& error) {
  std::vector<uint8_t> pixels = SheetOfSprites(sprites, layout);
  return png::EncodeIndexedPng(png::IndexedPicture{pixels.data(), layout.width(), layout.height(), palette.data(),
                                                   transparent, kSheetNoteKeyword, SheetNote(layout)},
                               png, error);
}

}  // namespace commands
