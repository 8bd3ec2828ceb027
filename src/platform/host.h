// What connects the stand-in PC to the world. A front end (the window, the
// page, the script runner) implements Host; the keyboard services call it
// whenever the program looks at the keyboard, the file services after a
// whole-file write, the speaker when the console beeps, and the boxes when
// their words appear; only then does a front end run: the whole program,
// front end included, is one thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Host {
 public:
  virtual ~Host() = default;
  // The program is about to read the shift-flag byte.
  virtual void BeforeShiftRead() {}
  // The program is about to ask, without waiting, whether a keystroke is
  // there: one pass of a polling loop.
  virtual void BeforePoll() {}
  // The program waits for a keystroke and the buffer is empty: make
  // progress (deliver input, or wait for it). Called again until a
  // keystroke is in the buffer.
  virtual void WaitForInput() = 0;
  // The file `name` has just been written whole: a front end that keeps the
  // files somewhere else than the disk stores it there now, before the
  // program goes on. False when it could not: the write has failed.
  virtual bool AfterFileWritten(const std::string& name) {
    (void)name;
    return true;
  }
  // The file `name` is about to be opened: a front end that keeps the
  // files somewhere else than the disk, and brings in a file's bytes only
  // when the program opens it, brings them in now. False when it could not:
  // the open fails.
  virtual bool BeforeFileOpened(const std::string& name) {
    (void)name;
    return true;
  }
  // The PC speaker starts sounding `hertz` for `milliseconds`; the call
  // comes back at once (the program's wait is Hold's). A host that cannot
  // or must not sound plays nothing and says nothing.
  virtual void SoundSpeaker(int /*hertz*/, int /*milliseconds*/) {}
  // Whether a BEL the program writes to standard output reaches the
  // terminal too, as it did from a DOS console whose output was
  // redirected: true where standard output is the program's console (the
  // script runner), false where a screen of the host's shows the console
  // (the window, the page) and only the speaker sounds.
  virtual bool BellOnStdout() const { return false; }
  // The program is held in a BIOS delay loop for `milliseconds`: the
  // keyboard interrupt still fills the keystroke buffer and the screen shows
  // what was drawn, but the program runs no pass.
  virtual void Hold(int /*milliseconds*/) {}
  // The words the screen now shows in its box (a question, an error, the
  // name being typed, the file list's current entry, the about box), in
  // code page 437, for a front end that gives them to those who cannot see
  // the screen; empty when the box has closed. What is drawn is the same
  // whether or not a front end takes them.
  virtual void ScreenSays(std::string_view /*text*/) {}
};

void SetHost(Host* host);
Host* CurrentHost();

}  // namespace platform
