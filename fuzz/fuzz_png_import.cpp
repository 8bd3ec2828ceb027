// The import of any PNG, and the round trip of any bank. Input that starts
// with the PNG signature is a picture: the import refuses it with a reason
// or gives whole sprites, at most 254, which export and import again give
// back unchanged. Any other input is a bank (its first byte the columns,
// its second the scale, the rest the sprites, as the editor loads them):
// exported and imported it comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac.h"
#include "support/fail.h"
#include "commands/bank_file.h"
#include "commands/png_import.h"

namespace {

commands::Palette6 Vga() {
  commands::Palette6 p;
  std::memcpy(p.data(), platform::dac::DefaultPalette(), p.size());
  return p;
}

// Export then import; the sprites must come back as they were.
void CheckRoundTrip(const std::vector<uint8_t>& sprites, const commands::SheetLayout& layout, const commands::Palette6& palette) {
  std::string png, error;
  if (!commands::PngOfSprites(sprites.data(), layout, palette, std::nullopt, png, error))
    fuzz::Fail("export of %d sprites failed: %s", layout.sprites, error.c_str());
  std::vector<uint8_t> back;
  if (!commands::SpritesOfPng(png, commands::ImportRules{&palette}, back, error))
    fuzz::Fail("import of the export of %d sprites (columns %d, scale %d) failed: %s", layout.sprites, layout.columns,
               layout.scale, error.c_str());
  if (back != sprites)
    fuzz::Fail("export and import of %d sprites (columns %d, scale %d) changed them", layout.sprites, layout.columns,
               layout.scale);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const commands::Palette6 kPalette = Vga();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("\x89PNG")) {
    for (bool nearest : {false, true}) {
      std::vector<uint8_t> sprites;
      std::string error;
      if (!commands::SpritesOfPng(bytes, commands::ImportRules{&kPalette, nearest, 3}, sprites, error)) {
        if (error.empty() || !sprites.empty()) fuzz::Fail("a refused picture gave no reason or left sprites");
        continue;
      }
      size_t count = sprites.size() / commands::kSpriteBytes;
      if (sprites.size() % commands::kSpriteBytes != 0 || count < 1 || count > commands::kMaxSprites)
        fuzz::Fail("an import gave %zu bytes", sprites.size());
      CheckRoundTrip(sprites, commands::SheetLayout{static_cast<int>(count), 16, 1}, kPalette);
    }
    return 0;
  }
  if (size < 2) return 0;
  commands::BankFile bank = commands::BankOfBytes(data + 2, size - 2);
  int columns = 1 + data[0] % commands::kMaxSprites;
  int scale = 1 + data[1] % 3;
  CheckRoundTrip(bank.bytes, commands::SheetLayout{bank.sprites, columns, scale}, kPalette);
  return 0;
}
