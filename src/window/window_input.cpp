#include "window/window_input.h"

#include "host/key_positions.h"

namespace window {

// Keys are taken by position: SDL numbers its scancodes by the USB usages.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_NONUSHASH == 0x32 &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_SYSREQ == 0x9A && SDL_SCANCODE_LCTRL == 0xE0 &&
              SDL_SCANCODE_RGUI == 0xE7 && SDL_NUM_SCANCODES > host::kUsbUsageCount);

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
  if (auto key = host::PcKeyAtUsbUsage(event.keysym.scancode))
    keys_.KeyDown(*key, event.repeat != 0);
  else
    keys_.OtherKeyDown();
}

void WindowInput::KeyUp(const SDL_KeyboardEvent& event) {
  if (auto key = host::PcKeyAtUsbUsage(event.keysym.scancode)) keys_.KeyUp(*key);
}

void WindowInput::TextInput(const char* utf8) { keys_.Text(SingleLatin1Character(utf8)); }

}  // namespace window
