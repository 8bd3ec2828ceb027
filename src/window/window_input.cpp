#include "window/window_input.h"

#include <string_view>

#include "host/key_positions.h"
#include "platform/code_page_437.h"

namespace window {

// Keys are taken by position: SDL numbers its scancodes by the USB usages.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_NONUSHASH == 0x32 &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_SYSREQ == 0x9A && SDL_SCANCODE_LCTRL == 0xE0 &&
              SDL_SCANCODE_RGUI == 0xE7 && SDL_NUM_SCANCODES > host::kUsbUsageCount);

int SingleCharacter(const char* utf8) {
  std::string_view text(utf8);
  platform::cp437::Decoded d = platform::cp437::DecodeUtf8(text);
  // The decoded character must span the whole text: "ab" leaves a byte over and gives -1, as do
  // empty text and control codes below 32.
  if (d.length == 0 || d.length != text.size() || d.character < 32) return -1;
  return static_cast<int>(d.character);
}

bool WindowInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: KeyDown(event.key); return true;
    case SDL_KEYUP: KeyUp(event.key); return true;
    case SDL_TEXTINPUT: TextInput(event.text.text); return true;
    case SDL_QUIT: Quit(); return true;
    case SDL_WINDOWEVENT:
      // Other window events, such as a size change, are left to the caller.
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      FocusLost();
      return true;
    default: return false;
  }
}

host::LayoutKey LayoutOf(SDL_Keycode sym) {
  host::LayoutKey layout;
  // SDL names a key by the character of its first level; a key whose
  // first level is neither a character nor a key SDL knows (a dead key)
  // gets the code of an unknown scancode.
  if (sym == SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN))
    layout.dead = true;
  else if (sym >= 32 && (sym & SDLK_SCANCODE_MASK) == 0)
    layout.character = static_cast<int>(sym);
  return layout;
}

void WindowInput::KeyDown(const SDL_KeyboardEvent& event) {
  if (auto key = host::PcKeyAtUsbUsage(event.keysym.scancode))
    keys_.KeyDown(*key, event.repeat != 0, LayoutOf(event.keysym.sym));
  else
    keys_.OtherKeyDown(LayoutOf(event.keysym.sym));
}

void WindowInput::KeyUp(const SDL_KeyboardEvent& event) {
  if (auto key = host::PcKeyAtUsbUsage(event.keysym.scancode)) keys_.KeyUp(*key);
}

void WindowInput::TextInput(const char* utf8) { keys_.Text(SingleCharacter(utf8)); }

}  // namespace window
