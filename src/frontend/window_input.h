// What the window's keyboard, focus and close events do to the stand-in PC:
// keys go down and up through the BIOS keyboard, the text a key types
// becomes its keystroke's character, and closing the window asks to exit.
#pragma once

#include <SDL_events.h>

namespace frontend {

class WindowInput {
 public:
  // Acts on a keyboard, text-input, focus or quit event; returns false for
  // any other event (the window deals with those).
  bool Handle(const SDL_Event& event);

  void KeyDown(const SDL_KeyboardEvent& event);
  void KeyUp(const SDL_KeyboardEvent& event);
  void TextInput(const char* utf8);
  // Key releases that happen while the window has no focus are never seen:
  // lift every modifier now, so that nothing stays held.
  void FocusLost();
  // The window's close button: an Esc keystroke, so that the editor asks
  // whether to exit.
  void Quit();

 private:
  // The last key pressed put a keystroke in that its text may still name
  // the character of; the buffer held this many keystrokes then.
  bool textPending_ = false;
  int strokesAfterPress_ = 0;
};

// The Latin-1 code of a UTF-8 text of exactly one character from 32 to 255;
// -1 for anything else.
int SingleLatin1Character(const char* utf8);

}  // namespace frontend
