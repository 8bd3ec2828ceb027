// Key codes and the keyboard reads the editor uses.
//
// A key code is the low four bits of the shift-flag byte times 256 plus the
// scan code of the keystroke taken by the read (0 when none): right Shift
// adds 256, left Shift 512, Ctrl 1024, Alt 2048.
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

namespace keyboard {

using KeyCode = uint16_t;

inline constexpr KeyCode kRightShift = 256;
inline constexpr KeyCode kLeftShift = 512;
inline constexpr KeyCode kCtrl = 1024;
inline constexpr KeyCode kAlt = 2048;

// The modifier bits of the shift-flag byte.
inline constexpr uint8_t kShiftFlagRightShift = platform::kRightShiftBit;
inline constexpr uint8_t kShiftFlagLeftShift = platform::kLeftShiftBit;
inline constexpr uint8_t kShiftFlagCtrl = platform::kCtrlBit;
inline constexpr uint8_t kShiftFlagAlt = platform::kAltBit;

// The BIOS shift-flag byte.
uint8_t ShiftFlags();
void ClearShiftFlags();

// Console input status: non-zero when a character is waiting.
uint8_t KeyWaiting();
// Waits for a keystroke, takes it and gives its scan code.
uint8_t ReadScanCode();
// Never waits: the modifiers held now and the scan code of a waiting
// keystroke, which it takes.
KeyCode ReadKeyCode();
// Waits until a keystroke arrives (which it takes) or a modifier is held.
void WaitKey();
// Waits for a character and takes it; keys without one give 0, then the
// scan code.
uint8_t ReadChar();

}  // namespace keyboard
