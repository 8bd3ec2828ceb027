/*
 * Draws a popup at fixed screen rows, while the layout supplies the horizontal places. The popup
 * must be open before the strip is painted, and the strip can then be repainted alone. Either
 * function may leave the shared DrawColor changed.
 */
#include "pickers/sprite_strip.h"

#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "workspace/bank.h"

namespace pickers {

namespace {
using screen::DrawColor;

constexpr uint16_t kPopupY = 85;
constexpr uint16_t kPopupHeight = 33;
constexpr uint16_t kTitleY = 89;
constexpr uint16_t kMarkerY = 97;
// A 16-pixel sprite plus one pixel on each side: rows 97 to 114 enclose the sprite rows 98 to 113.
constexpr uint16_t kMarkerSize = 18;
constexpr uint16_t kStripY = 98;
constexpr uint16_t kStripPitch = 17;
constexpr uint8_t kMarkerColor = 14;
constexpr uint8_t kTitleColor = 15;
constexpr uint8_t kBlankColor = 43;  // the popup's inside colour
}  // namespace

bool OpenStripPopup(const StripLayout& layout, std::string_view title) {
  bool opened = screen::OpenFramedPopup(layout.popupX, kPopupY, layout.frameWidth, kPopupHeight);
  DrawColor = kTitleColor;
  screen::DrawTextShadowed(layout.titleX, kTitleY, title);
  DrawColor = kMarkerColor;
  screen::FrameRect(layout.markerX, kMarkerY, kMarkerSize, kMarkerSize);
  return opened;
}

void DrawStrip(const StripLayout& layout, int chosen, int last, const uint8_t* sprites) {
  // With chosen 1 and centre 3, s starts at -2, so positions 0 and 1 are blank and position 3
  // shows sprite 1.
  auto s = static_cast<int16_t>(chosen - layout.centre);
  for (int j = 0; j < layout.positions; ++j, ++s) {
    auto x = static_cast<uint16_t>(layout.stripX + j * kStripPitch);
    if (s >= 0 && s <= last) {
      screen::PutBlock(x, kStripY, workspace::kSpriteSize, workspace::kSpriteSize, sprites + s * workspace::kSpriteBytes);
    } else {
      // The fill also wipes a sprite that an earlier draw left at this position.
      DrawColor = kBlankColor;
      screen::FillRect(x, kStripY, workspace::kSpriteSize, workspace::kSpriteSize);
    }
  }
}

}  // namespace pickers
