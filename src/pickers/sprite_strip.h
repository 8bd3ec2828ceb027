// The strip popup that the sprite picker and the clipboard picker share: a
// bevelled box with a title, a marker around the centre position, and a row
// of 16x16 sprites 17 pixels apart, blank where there is no sprite.
#pragma once

#include <cstdint>
#include <string_view>

namespace pickers {

struct StripLayout {
  uint16_t popupX;
  uint16_t frameWidth;  // as BevelFrame takes it
  uint16_t titleX;
  uint16_t markerX;
  uint16_t stripX;
  int positions;
  int centre;  // the position of the chosen sprite
};

// Opens the popup and draws its frame, title and marker; true when the
// popup was opened (and so must be closed).
bool OpenStripPopup(const StripLayout& layout, std::string_view title);

// Draws the strip around `chosen`: position j shows sprite chosen - centre
// + j, counted as signed numbers so that the strip does not wrap, and a
// blank box where that number is outside 0..last.
void DrawStrip(const StripLayout& layout, int chosen, int last, const uint8_t* sprites);

}  // namespace pickers
