// Which of SDL's video drivers give a window someone can see.
#pragma once

#include <string_view>

namespace window {

// True for the drivers that draw into memory only (SDL's off-screen and
// dummy drivers): SDL falls back to them when there is no display, and a
// window there waits for keys that can never come.
bool DriverShowsNothing(std::string_view driver);

// Whether `driver` is named (case aside) in `requested`, the value of
// SDL_VIDEODRIVER: a driver name or a comma-separated list; null when unset.
bool DriverRequested(const char* requested, std::string_view driver);

}  // namespace window
