// Which PC key a browser's key event names: KeyboardEvent.code gives the
// key's position whatever the layout, by the names of the USB usages.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pc_keys.h"

namespace web {

// The PC key at the position a KeyboardEvent.code names; nullopt for the
// names of keys a PC keyboard does not have and for anything else.
std::optional<platform::PcKey> PcKeyForCode(std::string_view code);

}  // namespace web
