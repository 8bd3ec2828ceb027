/*
 * Passes a scancode unchanged as a USB usage, with no table between; the static_assert stops the
 * build if the sampled scancodes or the range stop matching.
 */
#include "window/window_keys.h"

#include "host/key_positions.h"

namespace window {

// SDL numbers its scancodes by the USB usages.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_NONUSHASH == 0x32 &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_SYSREQ == 0x9A && SDL_SCANCODE_LCTRL == 0xE0 &&
              SDL_SCANCODE_RGUI == 0xE7 && SDL_NUM_SCANCODES > host::kUsbUsageCount);

std::optional<platform::PcKey> PcKeyForScancode(SDL_Scancode code) { return host::PcKeyAtUsbUsage(code); }

}  // namespace window
