// Popups: rectangles of the screen saved before something is drawn over
// them and put back when they close, on a last-in-first-out stack; the
// bevelled frame and the confirmation, error and about boxes built on them.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

// A saved rectangle: a header of three 16-bit words (screen offset, width,
// height) followed by height rows of width pixels.
struct SavedRect;

struct PopupNode {
  SavedRect* rect;
  PopupNode* below;
};

extern PopupNode* PopupStack;
extern uint16_t PopupCount;

inline constexpr uint8_t kBevelFillColor = 43;
inline constexpr uint8_t kBevelLightColor = 40;
inline constexpr uint8_t kBevelDarkColor = 45;

// Null when the heap has no room for the rectangle.
SavedRect* SaveRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void RestoreRect(SavedRect* block);

bool OpenPopup(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void ClosePopup();

// Covers columns x .. x + width and rows y .. y + height - 1; leaves
// DrawColor at 45.
void BevelFrame(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// A popup that saves what the bevelled frame of BevelFrame(x, y, width,
// height) covers and draws the frame; false when the screen under it could
// not be saved (the frame is drawn all the same).
bool OpenFramedPopup(uint16_t x, uint16_t y, uint16_t width, uint16_t height);

// The top row of the one-line boxes: every command asks and reports at it.
inline constexpr uint16_t kBoxRow = 90;

// True only when the next keystroke is the Y key, whatever modifiers are held.
bool ConfirmBox(uint16_t y, std::string_view text);
// Beeps, then waits for a key or a held modifier.
void ErrorBox(uint16_t y, std::string_view text);
void AboutBox();

// Hands the front end the words of the box now on the screen, or "" once it
// has closed (platform::Host::ScreenSays): every box says what it shows.
void Say(std::string_view text);

// The longest text a one-line box can show inside the screen.
inline constexpr int kMaxBoxTextLength = 50;

void ResetPopups();

}  // namespace screen
