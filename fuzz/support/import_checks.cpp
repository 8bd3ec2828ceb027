/*
 * Puts one input through an importer under three sets of rules and aborts through Fail at the
 * first broken result, so the caller's round trip runs zero to three times.
 */
#include "support/import_checks.h"

#include <cstring>

#include "commands/sprite_sheet.h"
#include "platform/dac.h"
#include "support/fail.h"

namespace fuzz {

commands::PaletteRead VgaPalette() {
  commands::PaletteRead p;
  std::memcpy(p.entries.data(), platform::dac::DefaultPalette(), p.entries.size());
  return p;
}

void CheckEveryImport(std::string_view file, Import import, const commands::PaletteRead& palette, const char* what,
                      const std::function<void(const std::vector<uint8_t>&)>& roundTrip) {
  commands::ImportRules nearest{&palette, true};
  commands::ImportRules keep{&palette, false, true, 3};
  for (const commands::ImportRules& rules : {commands::ImportRules{&palette}, nearest, keep}) {
    // Made anew for each pass, so nothing left by one import passes for the next one's result.
    std::vector<uint8_t> sprites;
    std::vector<std::string> notes;
    std::string error;
    if (!import(file, rules, sprites, notes, error)) {
      if (error.empty() || !sprites.empty()) Fail("a refused %s gave no reason or left sprites", what);
      continue;
    }
    // The division rounds down, so the remainder is tested too: one and a half sprites would count
    // as 1.
    size_t count = sprites.size() / commands::kSpriteBytes;
    if (sprites.size() % commands::kSpriteBytes != 0 || count < 1 || count > commands::kMaxSprites)
      Fail("an import gave %zu bytes", sprites.size());
    roundTrip(sprites);
  }
}

}  // namespace fuzz
