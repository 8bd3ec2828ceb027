// What a host keyboard's presses and releases do to the stand-in PC, for any
// front end: keys go down and up through the BIOS keyboard, the text a key
// types becomes its keystroke's character, and the host's own way of
// closing asks to exit.
#pragma once

#include "platform/pc_keys.h"

namespace host {

class KeyInput {
 public:
  // `repeat`: the host repeats a held key.
  void KeyDown(platform::PcKey key, bool repeat);
  void KeyUp(platform::PcKey key);
  // A key of the host with no PC key went down: it types nothing.
  void OtherKeyDown() { textPending_ = false; }
  // The text of the last key pressed, as one Unicode character, or -1 for
  // text that is none. It becomes the keystroke's character in code page
  // 437, as a national keyboard driver gives it (é is 130); a character the
  // code page lacks leaves the keystroke as the BIOS made it.
  void Text(int character);
  // Key releases that happen while the host has not the focus are never
  // seen: lift every modifier now, so that nothing stays held.
  void FocusLost();
  // The window's close button and the like: an Esc keystroke, so that the
  // editor asks whether to exit.
  void Quit();

 private:
  // The last key pressed put a keystroke in that its text may still name
  // the character of; the buffer held this many keystrokes then.
  bool textPending_ = false;
  int strokesAfterPress_ = 0;
};

}  // namespace host
