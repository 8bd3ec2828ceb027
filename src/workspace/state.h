// The editor's globals: the cursor, the current sprite and colour, the
// blink and cycle counters, the pen and the key code of this pass.
#pragma once

#include <cstdint>

#include "keyboard/keyboard.h"

namespace workspace {

struct EditorStateT {
  uint8_t cursorX = 0;
  uint8_t cursorY = 0;
  uint8_t currentSprite = 0;
  uint8_t currentColor = 0;
  uint8_t blinkColor = 0;
  uint8_t blinkCounter = 0;
  uint8_t cycleCounter = 0;
  bool pen = false;
  keyboard::KeyCode keyCode = 0;
};
extern EditorStateT EditorState;

// The display palette as read back at start-up (768 bytes), for the blend.
extern uint8_t* PaletteCopy;

inline constexpr uint8_t kStartColor = 15;
inline constexpr uint8_t kFirstBlinkColor = 64;
inline constexpr uint8_t kLastBlinkColor = 79;
inline constexpr uint8_t kBlinkInterval = 100;  // the counter runs 0..100

void ResetState();

}  // namespace workspace
