/*
 * Translates SDL scancodes, which name a key's position whatever the host's layout, into PC keys.
 * A list of pairs is expanded during compilation into an array with one byte for each scancode, so
 * a lookup at run time is a bounds check and one read. Nothing here changes after compilation, so
 * calls need no set-up and no order.
 */
#include "frontend/window_keys.h"

#include <array>

namespace frontend {

using platform::PcKey;

namespace {

struct Pair {
  SDL_Scancode code;
  PcKey key;
};

using enum PcKey;

// The order of the pairs doesn't matter, but a scancode listed twice would keep only its last key.
// Two scancodes may share a key, as both Print Screen entries do; their presses and releases then
// look alike to the caller.
constexpr Pair kPairs[] = {
    {SDL_SCANCODE_ESCAPE, Esc},
    {SDL_SCANCODE_F1, F1}, {SDL_SCANCODE_F2, F2}, {SDL_SCANCODE_F3, F3}, {SDL_SCANCODE_F4, F4},
    {SDL_SCANCODE_F5, F5}, {SDL_SCANCODE_F6, F6}, {SDL_SCANCODE_F7, F7}, {SDL_SCANCODE_F8, F8},
    {SDL_SCANCODE_F9, F9}, {SDL_SCANCODE_F10, F10}, {SDL_SCANCODE_F11, F11}, {SDL_SCANCODE_F12, F12},
    {SDL_SCANCODE_PRINTSCREEN, PrintScreen},
    {SDL_SCANCODE_SYSREQ, PrintScreen},  // Alt+Print Screen on some systems
    {SDL_SCANCODE_SCROLLLOCK, ScrollLock},
    {SDL_SCANCODE_PAUSE, Pause},

    {SDL_SCANCODE_GRAVE, Backquote},
    {SDL_SCANCODE_1, D1}, {SDL_SCANCODE_2, D2}, {SDL_SCANCODE_3, D3}, {SDL_SCANCODE_4, D4},
    {SDL_SCANCODE_5, D5}, {SDL_SCANCODE_6, D6}, {SDL_SCANCODE_7, D7}, {SDL_SCANCODE_8, D8},
    {SDL_SCANCODE_9, D9}, {SDL_SCANCODE_0, D0},
    {SDL_SCANCODE_MINUS, Minus}, {SDL_SCANCODE_EQUALS, Equals}, {SDL_SCANCODE_BACKSPACE, Backspace},

    {SDL_SCANCODE_TAB, Tab},
    {SDL_SCANCODE_Q, Q}, {SDL_SCANCODE_W, W}, {SDL_SCANCODE_E, E}, {SDL_SCANCODE_R, R},
    {SDL_SCANCODE_T, T}, {SDL_SCANCODE_Y, Y}, {SDL_SCANCODE_U, U}, {SDL_SCANCODE_I, I},
    {SDL_SCANCODE_O, O}, {SDL_SCANCODE_P, P},
    {SDL_SCANCODE_LEFTBRACKET, LBracket}, {SDL_SCANCODE_RIGHTBRACKET, RBracket},
    {SDL_SCANCODE_BACKSLASH, Backslash},
    // The key left of Enter on an ISO keyboard sends the backslash key's
    // scan code on a PC.
    {SDL_SCANCODE_NONUSHASH, Backslash},

    {SDL_SCANCODE_CAPSLOCK, CapsLock},
    {SDL_SCANCODE_A, A}, {SDL_SCANCODE_S, S}, {SDL_SCANCODE_D, D}, {SDL_SCANCODE_F, F},
    {SDL_SCANCODE_G, G}, {SDL_SCANCODE_H, H}, {SDL_SCANCODE_J, J}, {SDL_SCANCODE_K, K},
    {SDL_SCANCODE_L, L},
    {SDL_SCANCODE_SEMICOLON, Semicolon}, {SDL_SCANCODE_APOSTROPHE, Quote}, {SDL_SCANCODE_RETURN, Enter},

    {SDL_SCANCODE_LSHIFT, LShift},
    {SDL_SCANCODE_NONUSBACKSLASH, Oem102},
    {SDL_SCANCODE_Z, Z}, {SDL_SCANCODE_X, X}, {SDL_SCANCODE_C, C}, {SDL_SCANCODE_V, V},
    {SDL_SCANCODE_B, B}, {SDL_SCANCODE_N, N}, {SDL_SCANCODE_M, M},
    {SDL_SCANCODE_COMMA, Comma}, {SDL_SCANCODE_PERIOD, Period}, {SDL_SCANCODE_SLASH, Slash},
    {SDL_SCANCODE_RSHIFT, RShift},

    {SDL_SCANCODE_LCTRL, LCtrl}, {SDL_SCANCODE_LALT, LAlt}, {SDL_SCANCODE_SPACE, Space},
    {SDL_SCANCODE_RALT, RAlt}, {SDL_SCANCODE_RCTRL, RCtrl},

    {SDL_SCANCODE_INSERT, Insert}, {SDL_SCANCODE_DELETE, Delete},
    {SDL_SCANCODE_HOME, Home}, {SDL_SCANCODE_END, End},
    {SDL_SCANCODE_PAGEUP, PageUp}, {SDL_SCANCODE_PAGEDOWN, PageDown},
    {SDL_SCANCODE_UP, Up}, {SDL_SCANCODE_DOWN, Down}, {SDL_SCANCODE_LEFT, Left}, {SDL_SCANCODE_RIGHT, Right},

    {SDL_SCANCODE_NUMLOCKCLEAR, NumLock},
    {SDL_SCANCODE_KP_DIVIDE, KpSlash}, {SDL_SCANCODE_KP_MULTIPLY, KpStar},
    {SDL_SCANCODE_KP_MINUS, KpMinus}, {SDL_SCANCODE_KP_PLUS, KpPlus},
    {SDL_SCANCODE_KP_ENTER, KpEnter}, {SDL_SCANCODE_KP_PERIOD, KpPeriod},
    {SDL_SCANCODE_KP_0, Kp0}, {SDL_SCANCODE_KP_1, Kp1}, {SDL_SCANCODE_KP_2, Kp2}, {SDL_SCANCODE_KP_3, Kp3},
    {SDL_SCANCODE_KP_4, Kp4}, {SDL_SCANCODE_KP_5, Kp5}, {SDL_SCANCODE_KP_6, Kp6}, {SDL_SCANCODE_KP_7, Kp7},
    {SDL_SCANCODE_KP_8, Kp8}, {SDL_SCANCODE_KP_9, Kp9},
};

// Marks a scancode that has no PC key. Zero can't serve, since it would read back as the key
// numbered 0.
constexpr uint8_t kNone = 0xFF;
// Keys numbered below Count must fit in a byte and differ from the marker: a Count of 254 passes,
// 255 stops the build.
static_assert(static_cast<int>(PcKey::Count) < kNone);

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> table{};
  for (auto& entry : table) entry = kNone;
  // Runs in constant evaluation, so a scancode outside the array fails to compile instead of
  // writing past its end.
  for (const Pair& p : kPairs) table[p.code] = static_cast<uint8_t>(p.key);
  return table;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kTable = BuildTable();

}  // namespace

// Gives nullopt for a scancode out of range or not in the list; WindowInput then leaves the BIOS
// keyboard alone.
std::optional<PcKey> PcKeyForScancode(SDL_Scancode code) {
  // The range tests must come first, as they keep the array read within bounds; SDL_NUM_SCANCODES
  // itself is already one past the end.
  if (code < 0 || code >= SDL_NUM_SCANCODES || kTable[code] == kNone) return std::nullopt;
  return static_cast<PcKey>(kTable[code]);
}

}  // namespace frontend
