// The import of any Aseprite file, and the round trip of any bank through
// one. Input with the Aseprite magic number is a file: the import refuses
// it with a reason and no sprites, or gives whole sprites, at most 254,
// which export and import again give back unchanged (with and without a
// transparent index). Any other input is a bank (its first byte the
// transparent index in its low seven bits, or none when its high bit is
// set; the rest the sprites, as the editor loads them): exported and
// imported it comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fail.h"
#include "support/import_checks.h"
#include "commands/aseprite_file.h"
#include "commands/bank_file.h"
#include "commands/png_import.h"

namespace {

using commands::PaletteRead;

// Export then import; the sprites must come back as they were.
void CheckRoundTrip(const std::vector<uint8_t>& sprites, std::optional<int> transparent, const PaletteRead& palette) {
  const int count = static_cast<int>(sprites.size() / commands::kSpriteBytes);
  std::string file, error;
  if (!commands::AsepriteOfSprites(sprites.data(), count, palette.entries, transparent, 100, file, error))
    fuzz::Fail("export of %d sprites failed: %s", count, error.c_str());
  std::vector<uint8_t> back;
  std::vector<std::string> notes;
  if (!commands::SpritesOfAseprite(file, commands::ImportRules{&palette}, back, notes, error))
    fuzz::Fail("import of an export of %d sprites failed: %s", count, error.c_str());
  if (back != sprites) fuzz::Fail("export and import of %d sprites (transparent %d) changed them", count, transparent.value_or(-1));
  if (!notes.empty()) fuzz::Fail("import of an export said: %s", notes.front().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const PaletteRead kPalette = fuzz::VgaPalette();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (commands::IsAsepriteFile(bytes)) {
    fuzz::CheckEveryImport(bytes, commands::SpritesOfAseprite, kPalette, "file", [](const std::vector<uint8_t>& sprites) {
      CheckRoundTrip(sprites, std::nullopt, kPalette);
      CheckRoundTrip(sprites, 0, kPalette);
    });
    return 0;
  }
  if (size < 1) return 0;
  commands::BankFile bank = commands::BankOfBytes(data + 1, size - 1);
  const std::optional<int> transparent = data[0] & 0x80 ? std::nullopt : std::optional<int>(data[0] & 0x7f);
  CheckRoundTrip(bank.bytes, transparent, kPalette);
  return 0;
}
