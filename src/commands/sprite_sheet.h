// A bank laid out as a picture: sprite s in cell s of a sheet `columns`
// cells across, row by row, each cell 16 x 16 pixels times `scale`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/bank.h"

namespace commands {

inline constexpr int kSpriteSide = workspace::kSpriteSize;
inline constexpr int kSpriteBytes = workspace::kSpriteBytes;
inline constexpr int kMaxSprites = workspace::SlotCount;
inline constexpr int kMaxScale = 16;
// The sprites across a sheet that export writes unless told otherwise.
inline constexpr int kDefaultColumns = 16;
// The largest picture taken without a note: 65,536 cells of 16 x 16, as
// large as the largest sheet export writes.
inline constexpr uint64_t kLargestPicturePixels = uint64_t{4096} * 4096;

struct SheetLayout {
  int sprites = 1;
  int columns = kDefaultColumns;
  int scale = 1;

  int rows() const { return (sprites + columns - 1) / columns; }
  int width() const { return columns * kSpriteSide * scale; }
  int height() const { return rows() * kSpriteSide * scale; }
  bool operator==(const SheetLayout&) const = default;
};

// The cells of a picture as import reads them: `rows` rows of `columns`
// cells, each 16 x 16 pixels times `scale`.
struct SheetGrid {
  int columns = 1, rows = 1, scale = 1;

  int cells() const { return columns * rows; }
  size_t width() const { return static_cast<size_t>(columns) * kSpriteSide * scale; }
  bool operator==(const SheetGrid&) const = default;
};

// What a picture tells of its layout: its grid, and its sprite count (and
// the export's transparent index) when its text chunk gives them.
struct PictureLayout {
  SheetGrid grid;
  std::optional<int> sprites;
  std::optional<int> transparent = std::nullopt;
  bool operator==(const PictureLayout&) const = default;
};

// The sheet's pixels (width x height colour indices) of `layout.sprites`
// sprites of 256 bytes each; cells past the last sprite hold index 0.
std::vector<uint8_t> SheetOfSprites(const uint8_t* sprites, const SheetLayout& layout);

// The first `sprites` cells of a sheet of colour indices, the inverse of
// SheetOfSprites: every scaled-up pixel must be one colour, and the cells
// past them must hold only index 0. False with a one-line reason.
bool SpritesOfSheet(const std::vector<uint8_t>& pixels, const SheetGrid& grid, int sprites,
                    std::vector<uint8_t>& sprite, std::string& error);

// The cells of a sheet of colour indices (of scale 1) up to the last one
// that is not all index 0; at least one.
int DrawnCells(const std::vector<uint8_t>& pixels, const SheetGrid& grid);

// The text chunk that records a sheet's layout, so that it reads back as
// exactly the bank it came from: "sprites=N columns=N scale=N", and
// " transparent=INDEX" after them when the sheet has a transparent index,
// so that a re-save that turns the sheet into RGBA keeps that index.
inline constexpr const char* kSheetNoteKeyword = "sprite16";
std::string SheetNote(const SheetLayout& layout, std::optional<int> transparent = std::nullopt);
struct SheetNoteFields {
  SheetLayout layout;
  std::optional<int> transparent;
};
// A note's fields, when it is well formed and its numbers in range (the
// transparent index may be missing, as in sheets of earlier versions).
std::optional<SheetNoteFields> ParseSheetNote(std::string_view note);

// The layout of a picture of `width` x `height` pixels: the note's (which
// must fit the picture exactly), or, without one, cells of 16 x 16 and no
// sprite count. False with a one-line reason.
bool LayoutOfPicture(uint32_t width, uint32_t height, const std::optional<std::string>& note, PictureLayout& layout,
                     std::string& error);

}  // namespace commands
