// What the window's keyboard, focus and close events do to the stand-in PC,
// through the keyboard input every front end shares.
#pragma once

#include <SDL_events.h>

#include "host/key_input.h"

namespace window {

class WindowInput {
 public:
  // Acts on a keyboard, text-input, focus or quit event; returns false for
  // any other event (the window deals with those).
  bool Handle(const SDL_Event& event);

  void KeyDown(const SDL_KeyboardEvent& event);
  void KeyUp(const SDL_KeyboardEvent& event);
  void TextInput(const char* utf8);
  void FocusLost() { keys_.FocusLost(); }
  // The window's close button.
  void Quit() { keys_.Quit(); }

 private:
  host::KeyInput keys_;
};

// What SDL's key code for a key says of it in the host's layout.
host::LayoutKey LayoutOf(SDL_Keycode sym);

// The Unicode character of a UTF-8 text of exactly one character from 32
// up; -1 for anything else.
int SingleCharacter(const char* utf8);

}  // namespace window
