// The display of the stand-in PC: the graphics frame buffer, the colour text
// screen and the few BIOS video services the program asks for.
#pragma once

#include <cstdint>

namespace platform::video {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBytes = kScreenWidth * kScreenHeight;  // 64,000
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextBytes = kTextColumns * kTextRows * 2;  // 4,000

inline constexpr uint8_t kModeText = 3;
inline constexpr uint8_t kModeGraphics = 19;

// Display memory: one byte per pixel in mode 19; character and attribute
// bytes per cell in mode 3.
extern uint8_t frameBuffer[kFrameBytes];
extern uint8_t textScreen[kTextBytes];

// Sets a video mode. Mode 19 clears the frame buffer to 0 and loads the
// standard palette into the DAC; mode 3 clears the text screen.
void SetMode(uint8_t mode);
uint8_t GetMode();

// The text cursor of display page 0.
void GetCursor(uint8_t& row, uint8_t& column);
void SetCursor(uint8_t row, uint8_t column);

// Power-on state: text mode, a blank text screen, cursor at the top left.
void Reset();

}  // namespace platform::video
