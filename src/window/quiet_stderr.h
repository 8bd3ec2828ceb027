// Standard error sent to nowhere for a while: SDL's back ends and the
// libraries under them (Wayland's, ALSA's) print complaints of their own
// there while SDL looks for a display or a sound device, and what the
// program says, or its silence, tells it all.
#pragma once

namespace window {

class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_;
};

}  // namespace window
