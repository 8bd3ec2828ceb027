// A guard against an X error that SDL 2 can cause as a window closes.
#pragma once

namespace frontend {

// SDL wakes a thread blocked in SDL_WaitEventTimeout by sending an event to
// the window over a second X connection. When the window is destroyed right
// after, the X server may act on the destruction first; the event then
// fails with BadWindow, and when SDL_Quit closes that connection Xlib's
// default handler ends the process with exit code 1 (the code of a confirmed
// exit). This installs an X error handler that ignores exactly that error
// and leaves every other to Xlib's own. Call before SDL_Init: SDL puts back
// the handler it found when it quits, and only then closes the connection.
// Does nothing where there is no Xlib.
void IgnoreLateWakeupErrors();

}  // namespace frontend
