/*
 * Keeps the display as global memory plus a mode number and a cursor position. Setting a mode
 * clears only the memory that mode shows, while a reset clears both buffers and reloads the
 * palette.
 */
#include "platform/video.h"

#include <cstring>

#include "platform/dac.h"

namespace platform::video {

uint8_t frameBuffer[kFrameBytes];
uint8_t textScreen[kTextBytes];

namespace {
uint8_t currentMode = kModeText;
uint8_t cursorRow = 0;
uint8_t cursorColumn = 0;

void ClearTextScreen() {
  for (int i = 0; i < kTextBytes; i += 2) {
    textScreen[i] = ' ';
    textScreen[i + 1] = 0x07;
  }
}
}  // namespace

void SetMode(uint8_t mode) {
  currentMode = mode;
  if (mode == kModeGraphics) {
    std::memset(frameBuffer, 0, sizeof frameBuffer);
    dac::LoadDefaultPalette();
  } else {
    // Every mode other than 19 lands here; the frame buffer and the palette keep what they held.
    ClearTextScreen();
    cursorRow = 0;
    cursorColumn = 0;
  }
}

uint8_t GetMode() { return currentMode; }

void GetCursor(uint8_t& row, uint8_t& column) {
  row = cursorRow;
  column = cursorColumn;
}

void SetCursor(uint8_t row, uint8_t column) {
  cursorRow = row;
  cursorColumn = column;
}

void Reset() {
  currentMode = kModeText;
  std::memset(frameBuffer, 0, sizeof frameBuffer);
  ClearTextScreen();
  cursorRow = 0;
  cursorColumn = 0;
  dac::LoadDefaultPalette();
}

}  // namespace platform::video
