#include "pickers/sprite_strip.h"

#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "workspace/bank.h"

namespace pickers {

namespace {
using screen::DrawColor;

constexpr uint16_t PopupY = 85;
constexpr uint16_t PopupHeight = 33;
constexpr uint16_t TitleY = 89;
constexpr uint16_t MarkerY = 97;
constexpr uint16_t MarkerSize = 18;
constexpr uint16_t StripY = 98;
constexpr uint16_t StripPitch = 17;
constexpr uint8_t MarkerColor = 14;
constexpr uint8_t TitleColor = 15;
constexpr uint8_t BlankColor = 43;  // the popup's inside colour
}  // namespace

bool OpenStripPopup(const StripLayout& layout, std::string_view title) {
  bool opened = screen::OpenPopup(layout.popupX, PopupY, static_cast<uint16_t>(layout.frameWidth + 1), PopupHeight);
  screen::BevelFrame(layout.popupX, PopupY, layout.frameWidth, PopupHeight);
  DrawColor = TitleColor;
  screen::DrawTextShadowed(layout.titleX, TitleY, title);
  DrawColor = MarkerColor;
  screen::FrameRect(layout.markerX, MarkerY, MarkerSize, MarkerSize);
  return opened;
}

void DrawStrip(const StripLayout& layout, int chosen, int last, const uint8_t* sprites) {
  auto s = static_cast<int16_t>(chosen - layout.centre);
  for (int j = 0; j < layout.positions; ++j, ++s) {
    auto x = static_cast<uint16_t>(layout.stripX + j * StripPitch);
    if (s >= 0 && s <= last) {
      screen::PutBlock(x, StripY, workspace::SpriteSize, workspace::SpriteSize, sprites + s * workspace::SpriteBytes);
    } else {
      DrawColor = BlankColor;
      screen::FillRect(x, StripY, workspace::SpriteSize, workspace::SpriteSize);
    }
  }
}

}  // namespace pickers
