// The import of any PNG, and the round trip of any bank. Input that starts
// with the PNG signature is a picture: the import refuses it with a reason
// or gives whole sprites, at most 254, which export and import again give
// back unchanged. Any other input is a bank (its first byte the columns,
// its second the scale, the rest the sprites, as the editor loads them):
// exported and imported it comes back byte for byte, and so it does from
// a sheet whose palette another program reordered (the entries shuffled,
// the pixels renumbered to match), with or without its text chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "png/indexed_png.h"
#include "support/fail.h"
#include "support/import_checks.h"
#include "commands/bank_file.h"
#include "commands/png_import.h"

namespace {

using commands::PaletteRead;

// 256 entries of different colours, so that a colour names one entry.
PaletteRead Distinct() {
  PaletteRead p;
  for (int i = 0; i < commands::kPaletteEntries; ++i) {
    p.entries[3 * i] = static_cast<uint8_t>(i & 63);
    p.entries[3 * i + 1] = static_cast<uint8_t>(i >> 6);
    p.entries[3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
  }
  return p;
}

std::vector<uint8_t> Import(const std::string& png, const commands::ImportRules& rules, const char* what) {
  std::vector<uint8_t> back;
  std::vector<std::string> notes;
  std::string error;
  if (!commands::SpritesOfPng(png, rules, back, notes, error)) fuzz::Fail("import of %s failed: %s", what, error.c_str());
  return back;
}

// Export then import; the sprites must come back as they were.
void CheckRoundTrip(const std::vector<uint8_t>& sprites, const commands::SheetLayout& layout, const PaletteRead& palette) {
  std::string png, error;
  if (!commands::PngOfSprites(sprites.data(), layout, palette.entries, std::nullopt, png, error))
    fuzz::Fail("export of %d sprites failed: %s", layout.sprites, error.c_str());
  if (Import(png, commands::ImportRules{&palette}, "an export") != sprites)
    fuzz::Fail("export and import of %d sprites (columns %d, scale %d) changed them", layout.sprites, layout.columns,
               layout.scale);
}

// The sheet re-encoded with its palette's entries in another order (entry
// p of the picture is entry order[p] of the bank's palette), then imported
// by colour.
void CheckShuffledPalette(const std::vector<uint8_t>& sprites, commands::SheetLayout layout, bool withNote,
                          uint32_t seed) {
  static const PaletteRead kDistinct = Distinct();
  if (!withNote) layout.scale = 1;
  std::vector<int> order(commands::kPaletteEntries);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  std::vector<uint8_t> position(commands::kPaletteEntries);
  commands::Palette6 shuffled;
  for (int p = 0; p < commands::kPaletteEntries; ++p) {
    position[order[p]] = static_cast<uint8_t>(p);
    std::memcpy(&shuffled[3 * p], &kDistinct.entries[3 * order[p]], 3);
  }
  std::vector<uint8_t> pixels = commands::SheetOfSprites(sprites.data(), layout);
  for (uint8_t& pixel : pixels) pixel = position[pixel];
  std::string png, error;
  const std::string note = commands::SheetNote(layout);
  if (!png::EncodeIndexedPng(png::IndexedPicture{pixels.data(), layout.width(), layout.height(), shuffled.data(),
                                                 std::nullopt, withNote ? commands::kSheetNoteKeyword : nullptr, note},
                             png, error))
    fuzz::Fail("the shuffled sheet cannot be encoded: %s", error.c_str());
  commands::ImportRules rules{&kDistinct};
  if (!withNote) rules.sprites = layout.sprites;
  if (Import(png, rules, "a shuffled palette") != sprites)
    fuzz::Fail("%d sprites (columns %d, scale %d, %s) came back changed from a shuffled palette", layout.sprites,
               layout.columns, layout.scale, withNote ? "noted" : "no note");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const PaletteRead kPalette = fuzz::VgaPalette();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("\x89PNG")) {
    fuzz::CheckEveryImport(bytes, commands::SpritesOfPng, kPalette, "picture", [](const std::vector<uint8_t>& sprites) {
      const int count = static_cast<int>(sprites.size() / commands::kSpriteBytes);
      CheckRoundTrip(sprites, commands::SheetLayout{count, commands::kDefaultColumns, 1}, kPalette);
    });
    return 0;
  }
  if (size < 2) return 0;
  commands::BankFile bank = commands::BankOfBytes(data + 2, size - 2);
  int columns = 1 + data[0] % commands::kMaxSprites;
  int scale = 1 + data[1] % 3;
  const commands::SheetLayout layout{bank.sprites, columns, scale};
  CheckRoundTrip(bank.bytes, layout, kPalette);
  CheckShuffledPalette(bank.bytes, layout, (data[1] & 0x80) == 0, static_cast<uint32_t>(size * 2654435761u) ^ data[0]);
  return 0;
}
