// Which PC key sits where an SDL scancode says a key was pressed: keys are
// taken by position, whatever the layout's characters.
#pragma once

#include <SDL_scancode.h>

#include <optional>

#include "platform/pc_keys.h"

namespace window {

// nullopt for keys a PC keyboard does not have (the Windows keys, media
// keys, ...).
std::optional<platform::PcKey> PcKeyForScancode(SDL_Scancode code);

}  // namespace window
