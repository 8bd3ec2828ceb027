/*
 * Turns a browser's name for a key position into the PC key there, in two steps: a binary search
 * in a sorted constant table gives the USB usage number, and host::PcKeyAtUsbUsage turns that into
 * the key. A name can drop out at either step, and both give nullopt.
 */
#include "web/web_keys.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "host/key_positions.h"

namespace web {

namespace {

// One row of the table. In kCodes the names are views of string literals, which last as long as
// the program, so no row owns or copies its text.
struct Named {
  std::string_view code;
  uint8_t usage;
};

// In the order of the names, for the binary search.
constexpr Named kCodes[] = {
    {"AltLeft", 0xE2}, {"AltRight", 0xE6}, {"ArrowDown", 0x51}, {"ArrowLeft", 0x50}, {"ArrowRight", 0x4F},
    {"ArrowUp", 0x52}, {"Backquote", 0x35}, {"Backslash", 0x31}, {"Backspace", 0x2A}, {"BracketLeft", 0x2F},
    {"BracketRight", 0x30}, {"CapsLock", 0x39}, {"Comma", 0x36}, {"ControlLeft", 0xE0}, {"ControlRight", 0xE4},
    {"Delete", 0x4C}, {"Digit0", 0x27}, {"Digit1", 0x1E}, {"Digit2", 0x1F}, {"Digit3", 0x20}, {"Digit4", 0x21},
    {"Digit5", 0x22}, {"Digit6", 0x23}, {"Digit7", 0x24}, {"Digit8", 0x25}, {"Digit9", 0x26}, {"End", 0x4D},
    {"Enter", 0x28}, {"Equal", 0x2E}, {"Escape", 0x29}, {"F1", 0x3A}, {"F10", 0x43}, {"F11", 0x44},
    {"F12", 0x45}, {"F2", 0x3B}, {"F3", 0x3C}, {"F4", 0x3D}, {"F5", 0x3E}, {"F6", 0x3F}, {"F7", 0x40},
    {"F8", 0x41}, {"F9", 0x42}, {"Home", 0x4A}, {"Insert", 0x49}, {"IntlBackslash", 0x64}, {"KeyA", 0x04},
    {"KeyB", 0x05}, {"KeyC", 0x06}, {"KeyD", 0x07}, {"KeyE", 0x08}, {"KeyF", 0x09}, {"KeyG", 0x0A},
    {"KeyH", 0x0B}, {"KeyI", 0x0C}, {"KeyJ", 0x0D}, {"KeyK", 0x0E}, {"KeyL", 0x0F}, {"KeyM", 0x10},
    {"KeyN", 0x11}, {"KeyO", 0x12}, {"KeyP", 0x13}, {"KeyQ", 0x14}, {"KeyR", 0x15}, {"KeyS", 0x16},
    {"KeyT", 0x17}, {"KeyU", 0x18}, {"KeyV", 0x19}, {"KeyW", 0x1A}, {"KeyX", 0x1B}, {"KeyY", 0x1C},
    {"KeyZ", 0x1D}, {"Minus", 0x2D}, {"NumLock", 0x53}, {"Numpad0", 0x62}, {"Numpad1", 0x59}, {"Numpad2", 0x5A},
    {"Numpad3", 0x5B}, {"Numpad4", 0x5C}, {"Numpad5", 0x5D}, {"Numpad6", 0x5E}, {"Numpad7", 0x5F},
    {"Numpad8", 0x60}, {"Numpad9", 0x61}, {"NumpadAdd", 0x57}, {"NumpadDecimal", 0x63}, {"NumpadDivide", 0x54},
    {"NumpadEnter", 0x58}, {"NumpadMultiply", 0x55}, {"NumpadSubtract", 0x56}, {"PageDown", 0x4E},
    {"PageUp", 0x4B}, {"Pause", 0x48}, {"Period", 0x37}, {"PrintScreen", 0x46}, {"Quote", 0x34},
    {"ScrollLock", 0x47}, {"Semicolon", 0x33}, {"ShiftLeft", 0xE1}, {"ShiftRight", 0xE5}, {"Slash", 0x38},
    {"Space", 0x2C}, {"Tab", 0x2B},
};

// Stops the build when an entry is out of place, since the binary search could then miss names.
// The order is by character, not by number: F1, F10, F11, F12, then F2.
static_assert(std::is_sorted(std::begin(kCodes), std::end(kCodes),
                             [](const Named& a, const Named& b) { return a.code < b.code; }));

// The USB usage of a KeyboardEvent.code name; nullopt for names of keys a PC
// keyboard does not have and for anything else.
std::optional<int> UsbUsageOfCode(std::string_view code) {
  auto it = std::lower_bound(std::begin(kCodes), std::end(kCodes), code,
                             [](const Named& n, std::string_view c) { return n.code < c; });
  // lower_bound gives the first name not less than the code, so a match has to be confirmed: "F13"
  // lands on "F2" and is refused, and a code sorting after "Tab" lands on the end, which must not
  // be read.
  if (it == std::end(kCodes) || it->code != code) return std::nullopt;
  return it->usage;
}

}  // namespace

std::optional<platform::PcKey> PcKeyForCode(std::string_view code) {
  auto usage = UsbUsageOfCode(code);
  return usage ? host::PcKeyAtUsbUsage(*usage) : std::nullopt;
}

}  // namespace web
