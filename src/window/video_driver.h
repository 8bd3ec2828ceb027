// Which of SDL's video drivers give a window someone can see.
#pragma once

#include <string>
#include <string_view>

namespace window {

// True for the drivers that draw into memory only (SDL's off-screen and
// dummy drivers): SDL falls back to them when there is no display, and a
// window there waits for keys that can never come.
bool DriverShowsNothing(std::string_view driver);

// Whether `driver` is named (case aside) in `requested`, the value of
// SDL_VIDEODRIVER: a driver name or a comma-separated list; null when unset.
bool DriverRequested(const char* requested, std::string_view driver);

// Why no window could be opened, for the one line the program says then:
// the display it tried (`display`, the value of DISPLAY, or that DISPLAY is
// not set) and what SDL found.
std::string NoDisplayReason(const char* display, std::string_view found);

}  // namespace window
