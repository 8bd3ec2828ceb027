// The checks the import targets share: every import of one input, under
// each set of rules a user can ask for, refused with a reason or giving
// whole sprites, which the target's own round trip then takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/palette_files.h"
#include "commands/png_import.h"

namespace fuzz {

// The VGA's palette at start, as the editor has it.
commands::PaletteRead VgaPalette();

// An import of file bytes into sprites, as SpritesOfPng and SpritesOfAseprite.
using Import = bool (*)(std::string_view, const commands::ImportRules&, std::vector<uint8_t>&,
                        std::vector<std::string>&, std::string&);

// Imports `file` with the palette's colours as they are, with the nearest
// colour, and with the indices kept and transparent index 3. A refusal must
// give a reason and no sprites (`what` names the input in the message);
// an import, 1 to 254 whole sprites, which are then given to `roundTrip`.
void CheckEveryImport(std::string_view file, Import import, const commands::PaletteRead& palette, const char* what,
                      const std::function<void(const std::vector<uint8_t>&)>& roundTrip);

}  // namespace fuzz
