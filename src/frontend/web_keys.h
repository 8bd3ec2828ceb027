// Which PC key a browser's key event names: KeyboardEvent.code gives the
// key's position whatever the layout, by the names of the USB usages.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pc_keys.h"

namespace frontend {

// The USB usage of a KeyboardEvent.code name; nullopt for names of keys a PC
// keyboard does not have and for anything else.
std::optional<int> UsbUsageOfCode(std::string_view code);

std::optional<platform::PcKey> PcKeyForCode(std::string_view code);

}  // namespace frontend
