// The keys of a PC keyboard and what the BIOS makes of them.
//
// A PcKey names a physical key (by position, as on a US 102-key keyboard).
// StoredKeystroke gives the keystroke (scan code and character) that the
// BIOS keyboard handler stores in its buffer when that key is pressed while
// the shift-flag byte holds the given value; TranslateKey gives it as the
// read service (function 0 of the keyboard interrupt) then reports it. That
// service is the 84-key keyboard's: it removes the enhanced keyboard's new
// keystrokes (F11, F12, Alt with the grey keys, ...) without returning them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bits of the BIOS shift-flag byte.
inline constexpr uint8_t kRightShiftBit = 0x01;
inline constexpr uint8_t kLeftShiftBit = 0x02;
inline constexpr uint8_t kCtrlBit = 0x04;
inline constexpr uint8_t kAltBit = 0x08;
inline constexpr uint8_t kScrollLockBit = 0x10;
inline constexpr uint8_t kNumLockBit = 0x20;
inline constexpr uint8_t kCapsLockBit = 0x40;
inline constexpr uint8_t kInsertBit = 0x80;

enum class PcKey : uint8_t {
  // Main block, top row.
  Esc, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  PrintScreen, ScrollLock, Pause,
  // Typewriter keys.
  Backquote, D1, D2, D3, D4, D5, D6, D7, D8, D9, D0, Minus, Equals, Backspace,
  Tab, Q, W, E, R, T, Y, U, I, O, P, LBracket, RBracket, Backslash,
  CapsLock, A, S, D, F, G, H, J, K, L, Semicolon, Quote, Enter,
  LShift, Oem102, Z, X, C, V, B, N, M, Comma, Period, Slash, RShift,
  LCtrl, LAlt, Space, RAlt, RCtrl,
  // The grey cursor block.
  Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
  // The numeric keypad.
  NumLock, KpSlash, KpStar, KpMinus, KpPlus, KpEnter, KpPeriod,
  Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
  Count
};

// The scan codes the program's commands and dialogs test for, as the read
// service reports them; pc_keys.cpp checks each against the key table.
namespace scan {
inline constexpr uint8_t kEsc = 1;
inline constexpr uint8_t kQ = 16, kW = 17, kE = 18, kR = 19, kY = 21, kU = 22, kI = 23, kO = 24;
inline constexpr uint8_t kEnter = 28;
inline constexpr uint8_t kA = 30, kS = 31, kD = 32, kF = 33, kJ = 36, kK = 37, kL = 38;
inline constexpr uint8_t kZ = 44, kX = 45, kC = 46, kV = 47, kN = 49, kM = 50, kSlash = 53;
inline constexpr uint8_t kSpace = 57;
inline constexpr uint8_t kF2 = 60, kF5 = 63, kF6 = 64;
inline constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kKpMinus = 74, kLeft = 75, kRight = 77, kKpPlus = 78;
inline constexpr uint8_t kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82;
// With Ctrl held, Left and Right report codes of their own.
inline constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116;
}  // namespace scan

struct Keystroke {
  uint8_t scan = 0;
  uint8_t ch = 0;
  bool operator==(const Keystroke&) const = default;
};

// The keystroke the BIOS stores for `key` pressed while the shift-flag byte
// is `flags`; nullopt when it stores none (modifier and lock keys, Pause,
// Print Screen, and combinations such as Ctrl+1 that have no code). The
// enhanced keyboard's keystrokes carry its marks: E0h for the grey keys,
// F0h for new keystrokes under old scan codes.
std::optional<Keystroke> StoredKeystroke(PcKey key, uint8_t flags);

// What function 0 of the keyboard interrupt makes of a stored keystroke:
// nullopt for the ones it removes and never returns (scan codes above 84h,
// and those marked F0h); the grey keys' E0h becomes 0, and the grey Enter
// and slash get the scan codes of the main block's.
std::optional<Keystroke> ReadByFunction0(Keystroke stored);

// StoredKeystroke as function 0 reports it; nullopt when it reports nothing.
std::optional<Keystroke> TranslateKey(PcKey key, uint8_t flags);

// For the modifier keys (both Shifts, both Ctrls, both Alts): the bit of the
// shift-flag byte they hold down; 0 for every other key.
uint8_t ModifierBit(PcKey key);

// For the lock keys (Caps Lock, Num Lock, Scroll Lock, Insert): the bit of the
// shift-flag byte a press toggles; 0 for every other key.
uint8_t LockBit(PcKey key);

// The key names scripts use ("a", "f5", "kpminus", ...); nullopt if unknown.
std::optional<PcKey> KeyFromName(std::string_view name);
std::string_view KeyName(PcKey key);

// The key (and whether Shift goes with it) that types `c` on a US keyboard;
// nullopt for characters no single key types.
struct TypedKey {
  PcKey key;
  bool shift;
};
std::optional<TypedKey> KeyForChar(char c);

// The names of the keys `include` takes, in the table's order,
// space-separated and wrapped at 76 columns, for --help.
std::string KeyNamesHelp(bool (*include)(PcKey));
// Every key name so.
std::string_view AllKeyNamesHelp();

}  // namespace platform
