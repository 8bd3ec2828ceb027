// Which PC key sits at a position of a host keyboard, the position given as
// its USB HID usage (keyboard page): the numbering that SDL's scancodes and
// the browser's KeyboardEvent.code names both follow. Keys are taken by
// position, whatever the layout's characters.
#pragma once

#include <optional>

#include "platform/pc_keys.h"

namespace host {

inline constexpr int kUsbUsageCount = 256;

// nullopt for positions a PC keyboard has no key at (the Windows keys,
// media keys, ...) and for numbers outside the page.
std::optional<platform::PcKey> PcKeyAtUsbUsage(int usage);

}  // namespace host
