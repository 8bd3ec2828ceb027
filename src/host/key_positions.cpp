/*
 * Finds the PC key that sits at a USB keyboard usage number. The pairs are written as a readable
 * list, which BuildTable spreads at compile time into one byte per usage, so PcKeyAtUsbUsage needs
 * only a range check and an index.
 */
#include "host/key_positions.h"

#include <array>
#include <cstdint>

namespace host {

using platform::PcKey;

namespace {

struct Pair {
  uint8_t usage;
  PcKey key;
};

using enum PcKey;

// The order is free, and two usages may share a key, as 0x31 and 0x32 share Backslash. A usage
// listed twice would silently keep its later key.
constexpr Pair kPairs[] = {
    {0x29, Esc},
    {0x3A, F1}, {0x3B, F2}, {0x3C, F3}, {0x3D, F4}, {0x3E, F5}, {0x3F, F6},
    {0x40, F7}, {0x41, F8}, {0x42, F9}, {0x43, F10}, {0x44, F11}, {0x45, F12},
    {0x46, PrintScreen},
    {0x9A, PrintScreen},  // SysRq: Alt+Print Screen on some systems
    {0x47, ScrollLock},
    {0x48, Pause},

    {0x35, Backquote},
    {0x1E, D1}, {0x1F, D2}, {0x20, D3}, {0x21, D4}, {0x22, D5},
    {0x23, D6}, {0x24, D7}, {0x25, D8}, {0x26, D9}, {0x27, D0},
    {0x2D, Minus}, {0x2E, Equals}, {0x2A, Backspace},

    {0x2B, Tab},
    {0x14, Q}, {0x1A, W}, {0x08, E}, {0x15, R}, {0x17, T}, {0x1C, Y}, {0x18, U}, {0x0C, I},
    {0x12, O}, {0x13, P},
    {0x2F, LBracket}, {0x30, RBracket},
    {0x31, Backslash},
    // The key left of Enter on an ISO keyboard sends the backslash key's
    // scan code on a PC.
    {0x32, Backslash},

    {0x39, CapsLock},
    {0x04, A}, {0x16, S}, {0x07, D}, {0x09, F}, {0x0A, G}, {0x0B, H}, {0x0D, J}, {0x0E, K},
    {0x0F, L},
    {0x33, Semicolon}, {0x34, Quote}, {0x28, Enter},

    {0xE1, LShift},
    {0x64, Oem102},  // the key between left Shift and Z on an ISO keyboard
    {0x1D, Z}, {0x1B, X}, {0x06, C}, {0x19, V}, {0x05, B}, {0x11, N}, {0x10, M},
    {0x36, Comma}, {0x37, Period}, {0x38, Slash},
    {0xE5, RShift},

    {0xE0, LCtrl}, {0xE2, LAlt}, {0x2C, Space}, {0xE6, RAlt}, {0xE4, RCtrl},

    {0x49, Insert}, {0x4C, Delete}, {0x4A, Home}, {0x4D, End}, {0x4B, PageUp}, {0x4E, PageDown},
    {0x52, Up}, {0x51, Down}, {0x50, Left}, {0x4F, Right},

    {0x53, NumLock},
    {0x54, KpSlash}, {0x55, KpStar}, {0x56, KpMinus}, {0x57, KpPlus}, {0x58, KpEnter}, {0x63, KpPeriod},
    {0x62, Kp0}, {0x59, Kp1}, {0x5A, Kp2}, {0x5B, Kp3}, {0x5C, Kp4}, {0x5D, Kp5}, {0x5E, Kp6},
    {0x5F, Kp7}, {0x60, Kp8}, {0x61, Kp9},
};

// Marks a usage without a key. The assertion below keeps Count, and so the key values under it,
// clear of the mark and within a byte.
constexpr uint8_t kNone = 0xFF;
static_assert(static_cast<int>(PcKey::Count) < kNone);

constexpr std::array<uint8_t, kUsbUsageCount> BuildTable() {
  std::array<uint8_t, kUsbUsageCount> table{};
  // The array starts as zeros, which would read as a key value, so the mark goes in everywhere
  // before the pairs.
  for (auto& entry : table) entry = kNone;
  for (const Pair& p : kPairs) table[p.usage] = static_cast<uint8_t>(p.key);
  return table;
}

constexpr std::array<uint8_t, kUsbUsageCount> kTable = BuildTable();

}  // namespace

std::optional<PcKey> PcKeyAtUsbUsage(int usage) {
  // The range tests come first because they guard the index: 256 stops here, while 0x04 goes on
  // and gives A.
  if (usage < 0 || usage >= kUsbUsageCount || kTable[usage] == kNone) return std::nullopt;
  return static_cast<PcKey>(kTable[usage]);
}

}  // namespace host
