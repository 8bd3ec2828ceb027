/*
 * Saves the text screen and cursor row on the way into graphics and restores them on the way out.
 * The heap block with the saved text exists between the two, and its pointer tells whether there
 * is anything to restore. Both ways also set the drawing colour and surface that the primitives
 * share.
 */
#include "screen/video_surface.h"

#include <cstring>

#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/primitives.h"
#include "screen/text.h"

namespace screen {

namespace video = platform::video;

namespace {
uint8_t* SavedTextScreen = nullptr;
uint8_t SavedCursorRow = 0;
}  // namespace

void InitScreen() { platform::runtime::SetExitHandler(ScreenExitHandler); }

void EnterGraphics() {
  // The copy must come before SetMode, which clears the screen.
  SavedTextScreen = static_cast<uint8_t*>(platform::heap::Allocate(video::kTextBytes));
  std::memcpy(SavedTextScreen, video::textScreen, video::kTextBytes);
  uint8_t column = 0;
  video::GetCursor(SavedCursorRow, column);
  video::SetMode(GraphicsMode);
  DrawColor = 15;
  DrawSurface = video::frameBuffer;
}

void LeaveGraphics() {
  video::SetMode(TextMode);
  DrawColor = 0;
  DrawSurface = video::textScreen;
  // Started from another mode and never in graphics: there is nothing to put
  // back, and the cleared text screen stays.
  if (SavedTextScreen == nullptr) return;
  // For the same reason the text goes back after the mode was set.
  std::memcpy(video::textScreen, SavedTextScreen, video::kTextBytes);
  platform::heap::Free(SavedTextScreen, video::kTextBytes);
  SavedTextScreen = nullptr;
  video::SetCursor(SavedCursorRow, 3);
}

uint8_t GetVideoMode() { return video::GetMode(); }

void ScreenExitHandler() {
  FreeTextFont();
  // In text mode there is nothing to leave, so an earlier LeaveGraphics is not repeated.
  if (GetVideoMode() != TextMode) LeaveGraphics();
}

void ResetVideoSurface() {
  SavedTextScreen = nullptr;
  SavedCursorRow = 0;
  DrawColor = 0;
  DrawSurface = nullptr;
}

}  // namespace screen
