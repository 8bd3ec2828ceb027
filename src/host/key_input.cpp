#include "host/key_input.h"

#include <optional>

#include "platform/bios_keyboard.h"
#include "platform/code_page_437.h"

namespace host {

namespace bios = platform::bios;
using platform::PcKey;

namespace {
constexpr PcKey kModifiers[] = {PcKey::LShift, PcKey::RShift, PcKey::LCtrl,
                                PcKey::RCtrl,  PcKey::LAlt,   PcKey::RAlt};
constexpr platform::Keystroke kEscStroke{1, 27};
}  // namespace

void KeyInput::KeyDown(PcKey key, bool repeat) {
  textPending_ = false;
  // A held modifier or lock key repeats on the host, not on a PC.
  if (repeat && (platform::ModifierBit(key) != 0 || platform::LockBit(key) != 0)) return;
  uint8_t flags = bios::PeekShiftFlags();
  if (key == PcKey::Pause && (flags & platform::kCtrlBit) != 0) {
    if (!repeat) bios::CtrlBreak();
    return;
  }
  int before = bios::BufferedKeystrokes();
  bios::PressKey(key);
  int after = bios::BufferedKeystrokes();
  // With Ctrl or Alt the host's text is that of the plain key; the BIOS
  // character stays.
  textPending_ = after == before + 1 && (flags & (platform::kCtrlBit | platform::kAltBit)) == 0;
  strokesAfterPress_ = after;
}

void KeyInput::KeyUp(PcKey key) { bios::ReleaseKey(key); }

void KeyInput::Text(int character) {
  if (!textPending_) return;
  textPending_ = false;
  if (character < 32) return;
  std::optional<uint8_t> byte = platform::cp437::FromUnicode(static_cast<char32_t>(character));
  // Nothing but the program took keystrokes since the press, from the head
  // of the buffer: while any are left, the press's keystroke is the last.
  int now = bios::BufferedKeystrokes();
  if (now == 0 || now > strokesAfterPress_) return;
  // A national keyboard driver gives nothing for a letter its code page
  // lacks, rather than the US letter of that key.
  if (!byte) {
    bios::DropLastKeystroke();
    return;
  }
  bios::SetLastCharacter(*byte);
}

void KeyInput::FocusLost() {
  textPending_ = false;
  for (PcKey key : kModifiers) bios::ReleaseKey(key);
}

void KeyInput::Quit() {
  textPending_ = false;
  bios::PushKeystroke(kEscStroke);
}

}  // namespace host
