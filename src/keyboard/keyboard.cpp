/*
 * Builds the editor's key codes and waits from the BIOS and DOS keyboard calls.
 */
#include "keyboard/keyboard.h"

#include "platform/bios_keyboard.h"
#include "platform/dos_console.h"

namespace keyboard {

namespace bios = platform::bios;
namespace dos = platform::dos;

uint8_t ShiftFlags() { return bios::ReadShiftFlags(); }

void ClearShiftFlags() { bios::WriteShiftFlags(0); }

uint8_t KeyWaiting() { return dos::InputStatus() ? 0xFF : 0; }

uint8_t ReadScanCode() { return bios::ReadKeystroke().scan; }

KeyCode ReadKeyCode() {
  // With Ctrl held and scan code 0x1E waiting, the result is 0x0400 + 0x1E = 0x041E.
  KeyCode modifiers = static_cast<KeyCode>((ShiftFlags() & 0x0F) << 8);
  // Asked first because ReadScanCode waits when no key is there.
  if (KeyWaiting() != 0) return static_cast<KeyCode>(modifiers + ReadScanCode());
  return modifiers;
}

void WaitKey() {
  while (ReadKeyCode() == 0) {
  }
}

uint8_t ReadChar() { return dos::ReadCharNoEcho(); }

}  // namespace keyboard
