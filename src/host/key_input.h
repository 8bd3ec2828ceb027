// What a host keyboard's presses and releases do to the stand-in PC, for any
// front end: keys go down and up through the BIOS keyboard, the text a key
// types becomes its keystroke's character, text that comes without a key
// becomes a keystroke of its own, and the host's own way of closing asks to
// exit.
#pragma once

#include "platform/pc_keys.h"

namespace host {

// What the host's keyboard layout says of a key, where the host says it.
struct LayoutKey {
  // The character the key types alone (its first level), or -1.
  int character = -1;
  // A dead key, or the Compose key: it types nothing by itself, and the
  // keys after it type only the text the host gives them, which the
  // sequence's last key carries.
  bool dead = false;
};

class KeyInput {
 public:
  // `repeat`: the host repeats a held key.
  void KeyDown(platform::PcKey key, bool repeat, LayoutKey layout = {});
  void KeyUp(platform::PcKey key);
  // A key of the host with no PC key went down: it types nothing itself,
  // and text after it is text alone. A dead one (the host's Compose key)
  // starts a sequence.
  void OtherKeyDown(LayoutKey layout = {}) {
    pending_ = Pending::None;
    if (layout.dead) composing_ = true;
  }
  // Text as one Unicode character, or -1 for text that is none.
  //  - After the press of a key that put a keystroke in, with neither Ctrl
  //    nor Alt, it becomes that keystroke's character in code page 437, as
  //    a national keyboard driver gives it (é is 130); a character the code
  //    page lacks takes the keystroke back.
  //  - After a press with the right Alt held (AltGr) whose text is not the
  //    key's own, the keystroke becomes the key's with that character and
  //    without Alt, where the code page has it; otherwise Alt stays.
  //  - With no key pressed since the last text, or the last key pressed
  //    released (the host composed it: a dead key, Compose, an input
  //    method, typed by a tool), it goes into
  //    the buffer as the PC's Alt+keypad entry gives it: scan code 0 and
  //    the character, where the code page has it.
  //  - After any other press the text is that key's and types nothing more.
  void Text(int character);
  // Key releases that happen while the host has not the focus are never
  // seen: lift every modifier now, so that nothing stays held.
  void FocusLost();
  // The window's close button and the like: an Esc keystroke, so that the
  // editor asks whether to exit.
  void Quit();

 private:
  enum class Pending { None, Character, AltGr, HeldBack, Claimed };
  // Whether `character` is what the last key pressed types without Alt.
  bool OwnText(int character) const;
  // Whether the keystroke of the last press is still the buffer's last.
  bool PressStrokeLast() const;

  Pending pending_ = Pending::None;
  platform::PcKey lastKey_{};
  LayoutKey lastLayout_;
  uint8_t flagsAtPress_ = 0;
  int strokesAfterPress_ = 0;  // keystrokes in the buffer after that press
  bool leftAltDown_ = false, rightAltDown_ = false;
  // Inside a dead key's or Compose's sequence, until text comes.
  bool composing_ = false;
  uint8_t heldScan_ = 0;  // the scan code of the key held back (HeldBack)
};

}  // namespace host
