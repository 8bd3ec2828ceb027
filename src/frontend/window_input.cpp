#include "frontend/window_input.h"

#include "frontend/window_keys.h"
#include "platform/bios_keyboard.h"

namespace frontend {

namespace bios = platform::bios;
using platform::PcKey;

namespace {
constexpr PcKey kModifiers[] = {PcKey::LShift, PcKey::RShift, PcKey::LCtrl,
                                PcKey::RCtrl,  PcKey::LAlt,   PcKey::RAlt};
constexpr platform::Keystroke kEscStroke{1, 27};
}  // namespace

int SingleLatin1Character(const char* utf8) {
  auto b = reinterpret_cast<const unsigned char*>(utf8);
  int code = -1;
  if (b[0] != 0 && b[0] < 0x80 && b[1] == 0) {
    code = b[0];
  } else if ((b[0] == 0xC2 || b[0] == 0xC3) && (b[1] & 0xC0) == 0x80 && b[2] == 0) {
    code = (b[0] & 0x1F) << 6 | (b[1] & 0x3F);
  }
  return code >= 32 && code <= 255 ? code : -1;
}

bool WindowInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: KeyDown(event.key); return true;
    case SDL_KEYUP: KeyUp(event.key); return true;
    case SDL_TEXTINPUT: TextInput(event.text.text); return true;
    case SDL_QUIT: Quit(); return true;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      FocusLost();
      return true;
    default: return false;
  }
}

void WindowInput::KeyDown(const SDL_KeyboardEvent& event) {
  textPending_ = false;
  auto key = PcKeyForScancode(event.keysym.scancode);
  if (!key) return;
  // A held modifier or lock key repeats on the host, not on a PC.
  if (event.repeat != 0 && (platform::ModifierBit(*key) != 0 || platform::LockBit(*key) != 0)) return;
  uint8_t flags = bios::PeekShiftFlags();
  if (*key == PcKey::Pause && (flags & platform::kCtrlBit) != 0) {
    if (event.repeat == 0) bios::CtrlBreak();
    return;
  }
  int before = bios::BufferedKeystrokes();
  bios::PressKey(*key);
  int after = bios::BufferedKeystrokes();
  // With Ctrl or Alt the host's text is that of the plain key; the BIOS
  // character stays.
  textPending_ = after == before + 1 && (flags & (platform::kCtrlBit | platform::kAltBit)) == 0;
  strokesAfterPress_ = after;
}

void WindowInput::KeyUp(const SDL_KeyboardEvent& event) {
  if (auto key = PcKeyForScancode(event.keysym.scancode)) bios::ReleaseKey(*key);
}

void WindowInput::TextInput(const char* utf8) {
  if (!textPending_) return;
  textPending_ = false;
  int ch = SingleLatin1Character(utf8);
  if (ch < 0) return;
  // Nothing but the program took keystrokes since the press, from the head
  // of the buffer: while any are left, the press's keystroke is the last.
  int now = bios::BufferedKeystrokes();
  if (now == 0 || now > strokesAfterPress_) return;
  bios::SetLastCharacter(static_cast<uint8_t>(ch));
}

void WindowInput::FocusLost() {
  textPending_ = false;
  for (PcKey key : kModifiers) bios::ReleaseKey(key);
}

void WindowInput::Quit() {
  textPending_ = false;
  bios::PushKeystroke(kEscStroke);
}

}  // namespace frontend
