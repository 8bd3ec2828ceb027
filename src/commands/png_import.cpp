/*
 * Turns PNG and Aseprite pictures into the sprites of a bank, and a bank into an indexed PNG. Both
 * import functions obtain pixels and a PictureLayout, then meet in SpritesOfPicture, which brings
 * the pixels to editor indices, settles the sprite count and has SpritesOfSheet cut the cells.
 * That order is needed: the count may depend on the converted indices, and the report on shared
 * colours depends on the count. Notes gather in a local list and reach the caller only on success.
 */
#include "commands/png_import.h"

#include <array>
#include <cstdio>
#include <set>

#include "commands/aseprite_file.h"
#include "commands/colour_match.h"
#include "png/indexed_png.h"
#include "png/png_decoder.h"

namespace commands {

namespace {

// Opens a parenthesis that each message closes for itself, so that IndicesOfEntries can add
// --keep-indices before the end.
constexpr const char* kOtherWays = "(--nearest takes the nearest colour";

std::string Hex(const uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

std::string PixelAt(const png::DecodedPng& picture, size_t i) {
  return png::PixelName(picture.header.width, i);
}

// The pixels given the lowest of several entries of their colour: the one
// thing of a bank that a picture of colours cannot keep. Only the pixels
// of the sprites count, not the empty cells after them.
class SharedColours {
 public:
  // Keeps one flag a pixel rather than a running total, because Given runs while the sprite count
  // is still unknown; Tell then leaves out the flagged pixels of later cells. `match` is held by
  // reference and must outlive this object.
  SharedColours(const ColourMatch& match, size_t pixels) : match_(match), given_(pixels, false) {}
  // Pixel `at` of colour `rgb` was given the lowest entry of its colour.
  void Given(const uint8_t* rgb, size_t at) {
    if (match_.Sharing(rgb[0], rgb[1], rgb[2]) < 2) return;
    given_[at] = true;
    // Limits the colours listed to four different ones; pixels of further colours are still
    // flagged and counted.
    if (colours_.size() < kShown) colours_.insert(Hex(rgb));
  }
  void Tell(const SheetGrid& grid, int sprites, std::vector<std::string>& notes) const {
    // Finds each flagged pixel's cell from its offset: with 16 columns at scale 1 (width 256, side
    // 16), pixel 4100 is in pixel row 16, so cell row 1, and pixel column 4, so cell column 0,
    // which is cell 16. It counts only when `sprites` is 17 or more.
    const size_t width = grid.width(), side = static_cast<size_t>(kSpriteSide) * grid.scale;
    size_t pixels = 0;
    for (size_t at = 0; at < given_.size(); ++at)
      if (given_[at] && (at / width / side) * grid.columns + at % width / side < static_cast<size_t>(sprites)) ++pixels;
    if (pixels == 0) return;
    std::string line = std::to_string(pixels) + (pixels == 1 ? " pixel has" : " pixels have") +
                       " a colour that several palette entries share (";
    for (auto it = colours_.begin(); it != colours_.end(); ++it) line += (it == colours_.begin() ? "" : ", ") + *it;
    notes.push_back(line + "; the standard palette's 0, 16 and 248..255 are all black, 15 and 31 white): each was "
                           "given the lowest entry of its colour, since the picture cannot tell which it was");
  }

 private:
  static constexpr size_t kShown = 4;
  const ColourMatch& match_;
  std::vector<bool> given_;
  std::set<std::string> colours_;
};

uint8_t TransparentIndex(const ImportRules& rules, const PictureLayout& layout) {
  return rules.transparent ? *rules.transparent : static_cast<uint8_t>(layout.transparent.value_or(0));
}

// The colour index of every pixel of a true-colour picture (RGBA), or false
// with the first pixel that has none.
bool IndicesOfColours(const png::DecodedPng& picture, const ColourMatch& match, const ImportRules& rules,
                      uint8_t transparent, std::vector<uint8_t>& indices, SharedColours& shared, std::string& error) {
  const size_t count = picture.pixels.size() / 4;
  indices.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rgba = &picture.pixels[4 * i];
    // Only alpha 0 is transparent, whatever the colour bytes hold; a half-transparent pixel is
    // matched by its colour as if opaque.
    if (rgba[3] == 0) {
      indices[i] = transparent;
      continue;
    }
    std::optional<uint8_t> exact = match.Exact(rgba[0], rgba[1], rgba[2]);
    if (!exact && !rules.nearest) {
      error = PixelAt(picture, i) + " is " + Hex(rgba) + ", which is not in the palette " + kOtherWays + ")";
      return false;
    }
    if (exact) shared.Given(rgba, i);
    indices[i] = exact ? *exact : match.Nearest(rgba[0], rgba[1], rgba[2]);
  }
  return true;
}

// The editor's index of each pixel of an indexed picture: its own where
// the picture's palette shows the editor's colours for every entry it uses
// (or --keep-indices says so), else each entry's by colour.
bool IndicesOfEntries(const png::DecodedPng& picture, const ColourMatch& match, const ImportRules& rules,
                      uint8_t transparent, std::vector<uint8_t>& indices, SharedColours& shared,
                      std::vector<std::string>& notes, std::string& error) {
  const std::vector<uint8_t>& palette = picture.palette;
  std::array<bool, kPaletteEntries> used{};
  // Only entries that pixels use are compared, so a different colour in an unused entry causes no
  // remapping. `palette` holds four bytes an entry, so entry j starts at 4j.
  for (uint8_t p : picture.pixels) used[p] = true;
  bool same = true;
  for (int j = 0; j < kPaletteEntries && same; ++j)
    same = !used[j] || match.Shows(static_cast<uint8_t>(j), palette[4 * j], palette[4 * j + 1], palette[4 * j + 2]);
  indices = picture.pixels;
  if (same || rules.keepIndices) return true;

  // Filled at an entry's first pixel, so each used entry is decided once and an error names the
  // pixel where it first appears.
  std::array<std::optional<uint8_t>, kPaletteEntries> to{};
  int entries = 0, remapped = 0, nearest = 0;
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint8_t j = indices[i];
    if (!to[j]) {
      const uint8_t* rgba = &palette[4 * j];
      std::optional<uint8_t> exact = match.Exact(rgba[0], rgba[1], rgba[2]);
      // The order of the cases matters. Transparency comes before colour, since the colour under
      // alpha 0 is not seen. The entry's own index comes before the exact match, which gives the
      // lowest entry: with the standard palette, a black entry 16 stays 16, while a black entry 20
      // becomes 0.
      if (rgba[3] == 0) {
        to[j] = transparent;
      } else if (match.Shows(j, rgba[0], rgba[1], rgba[2])) {
        to[j] = j;
      } else if (exact) {
        to[j] = *exact;
      } else if (rules.nearest) {
        to[j] = match.Nearest(rgba[0], rgba[1], rgba[2]);
        ++nearest;
      } else {
        error = PixelAt(picture, i) + " is " + Hex(rgba) + " (entry " + std::to_string(j) +
                " of the PNG's palette), which is not in the palette " + kOtherWays +
                ", --keep-indices the indices as they are)";
        return false;
      }
      ++entries;
      remapped += *to[j] != j;
    }
    // An entry that kept its index has lost nothing, and a transparent one was not placed by
    // colour, so neither is flagged.
    if (*to[j] != j && palette[4 * j + 3] != 0) shared.Given(&palette[4 * j], i);
    indices[i] = *to[j];
  }
  std::string line = "its palette is not the editor's: " + std::to_string(remapped) + " of the " +
                     std::to_string(entries) + " entries it uses were remapped by colour";
  if (nearest > 0) line += ", " + std::to_string(nearest) + " of them to the nearest";
  notes.push_back(line + " (--keep-indices takes the indices as they are)");
  return true;
}

// How many cells are sprites: --sprites, else the note's count, else the
// cells up to the last drawn one (`uncounted` says why there is no count).
bool SpriteCount(const std::vector<uint8_t>& indices, const PictureLayout& layout, const ImportRules& rules,
                 std::string_view uncounted, int& count, std::vector<std::string>& notes, std::string& error) {
  const SheetGrid& grid = layout.grid;
  if (rules.sprites) {
    count = *rules.sprites;
    // A count below the drawn cells is not refused here; SpritesOfSheet does that when it meets an
    // index other than 0 past the count.
    if (count > grid.cells()) {
      error = "--sprites " + std::to_string(count) + " asks for more than the picture's " + std::to_string(grid.cells()) +
              " cells";
      return false;
    }
    return true;
  }
  if (layout.sprites) {
    count = *layout.sprites;
    return true;
  }
  count = DrawnCells(indices, grid);
  if (count > kMaxSprites) {
    std::vector<uint8_t> ignored;
    // Called for its error alone: a cell past kMaxSprites is known to be drawn, so this fails and
    // names the first such pixel. `ignored` keeps the caller's sprites out of it.
    SpritesOfSheet(indices, grid, kMaxSprites, ignored, error);
    error += "; a bank holds at most " + std::to_string(kMaxSprites);
    return false;
  }
  notes.push_back(std::string(uncounted) + ": the sprites are its cells up to the last that is not all index 0, " +
                  std::to_string(count) + " of them; --sprites N takes exactly N");
  return true;
}

// The sprites of a decoded picture of that layout.
bool SpritesOfPicture(const png::DecodedPng& picture, const PictureLayout& layout, const ImportRules& rules,
                      std::string_view uncounted, std::vector<uint8_t>& sprites, std::vector<std::string>& notes,
                      std::string& error) {
  if (rules.keepIndices && !picture.header.indexed) {
    error = "--keep-indices takes the indices of an indexed PNG or Aseprite file; this one is grey or RGB";
    return false;
  }
  const ColourMatch match(*rules.palette);
  SharedColours shared(match, picture.header.indexed ? picture.pixels.size() : picture.pixels.size() / 4);
  const uint8_t transparent = TransparentIndex(rules, layout);
  std::vector<uint8_t> indices;
  std::vector<std::string> found;
  int count = 0;
  if (picture.header.indexed ? !IndicesOfEntries(picture, match, rules, transparent, indices, shared, found, error)
                             : !IndicesOfColours(picture, match, rules, transparent, indices, shared, error))
    return false;
  if (!SpriteCount(indices, layout, rules, uncounted, count, found, error)) return false;
  shared.Tell(layout.grid, count, found);
  if (!SpritesOfSheet(indices, layout.grid, count, sprites, error)) {
    // SpritesOfSheet fills the sprites while it checks them, so a failure leaves some behind, and
    // callers are promised an empty result.
    sprites.clear();
    return false;
  }
  notes.insert(notes.end(), found.begin(), found.end());
  return true;
}

}  // namespace

bool SpritesOfPng(std::string_view png, const ImportRules& rules, std::vector<uint8_t>& sprites,
                  std::vector<std::string>& notes, std::string& error) {
  sprites.clear();
  PictureLayout layout;
  png::DecodedPng picture;
  // Besides judging the header, this leaves the grid and any sprite count in `layout`, which
  // SpritesOfPicture needs once the pixels are decoded.
  auto accept = [&layout](const png::PngHeader& header, std::string& why) {
    return LayoutOfPicture(header.width, header.height, header.Text(kSheetNoteKeyword), layout, why);
  };
  if (!png.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8)) && !IsAsepriteFile(png)) {
    error = "neither a PNG nor an Aseprite file";
    return false;
  }
  if (!png::DecodePng(png, accept, picture, error)) return false;
  return SpritesOfPicture(picture, layout, rules, "no sprite count in the picture (its sprite16 text chunk is gone)",
                          sprites, notes, error);
}

bool SpritesOfAseprite(std::string_view file, const ImportRules& rules, std::vector<uint8_t>& sprites,
                       std::vector<std::string>& notes, std::string& error) {
  sprites.clear();
  AsepritePicture read;
  if (!ReadAseprite(file, read, error)) return false;
  // The frames are stacked in one picture, so a frame's height is the picture's divided by their
  // number: 3 frames of 32 rows make it 96 high.
  const uint32_t width = read.picture.header.width, height = read.picture.header.height / read.frames;
  // Opens SpriteCount's note, so it is shown only when neither --sprites nor the layout gives a
  // count.
  const std::string uncounted = "its frames are " + std::to_string(width) + "x" + std::to_string(height) +
                                (width == kSpriteSide && height == kSpriteSide ? ", more than a bank's 254"
                                                                               : ", each a sheet of 16x16 cells");
  return SpritesOfPicture(read.picture, read.layout, rules, uncounted, sprites, notes, error);
}

bool PngOfSprites(const uint8_t* sprites, const SheetLayout& layout, const Palette6& palette,
                  std::optional<int> transparent, std::string& png, std::string& error) {
  // Must live until the encoding is done, since IndexedPicture gets only a pointer to the pixels.
  std::vector<uint8_t> pixels = SheetOfSprites(sprites, layout);
  // The note keeps blank sprites at the end: without it, 20 sprites whose last 3 are all index 0
  // would come back as 17, and a scaled sheet would be cut as if at scale 1.
  return png::EncodeIndexedPng(png::IndexedPicture{pixels.data(), layout.width(), layout.height(), palette.data(),
                                                   transparent, kSheetNoteKeyword, SheetNote(layout, transparent)},
                               png, error);
}

}  // namespace commands
