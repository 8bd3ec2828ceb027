// The PC speaker of the window: a square wave of the tone asked for,
// through SDL's audio, which is opened only when the first tone comes.
// Muted, or where SDL has no audio device, it plays nothing and says
// nothing: the program goes on as before.
#pragma once

#include <SDL.h>

namespace window {

class Speaker {
 public:
  explicit Speaker(bool muted) : state_(muted ? State::Silent : State::Closed) {}
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues `milliseconds` of the tone after what still plays.
  void Sound(int hertz, int milliseconds);
  // Closes the audio, if it was opened; before SDL_Quit.
  void Close();

 private:
  enum class State { Closed, Open, Silent };
  bool Open();

  State state_;
  SDL_AudioDeviceID device_ = 0;
  int sampleRate_ = 0;
};

}  // namespace window
