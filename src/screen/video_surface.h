// Switching between the user's text screen and the graphics mode, and the
// exit handler that brings the text screen back however the program ends.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace screen {

inline constexpr uint8_t GraphicsMode = platform::video::kModeGraphics;
inline constexpr uint8_t TextMode = platform::video::kModeText;

// Registers ScreenExitHandler with the run time. The first step of start-up.
void InitScreen();
// Saves the text screen and cursor row, sets mode 19, DrawColor 15.
void EnterGraphics();
// Sets mode 3, puts the saved text screen back, cursor to its row, column 3.
void LeaveGraphics();
uint8_t GetVideoMode();
// Frees the font block if loaded; leaves graphics if still in it.
void ScreenExitHandler();

// A new run.
void ResetVideoSurface();

}  // namespace screen
