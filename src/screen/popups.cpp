/*
 * Saves the pixels under a box, draws the box over them and puts them back when it closes. Each
 * saved rectangle is one heap block, linked by a node on PopupStack, so boxes must close in the
 * reverse order of opening. The ready-made boxes share one path: open and draw, tell the host the
 * words, wait for a key, close, then tell it the empty text. When the screen cannot be saved the
 * box is still drawn, but nothing is pushed, so its close is skipped.
 */
#include "screen/popups.h"

#include <cstring>
#include <string>

#include "keyboard/keyboard.h"
#include "platform/dos_console.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/pc_keys.h"
#include "platform/video.h"
#include "screen/about_text.h"
#include "screen/primitives.h"
#include "screen/text.h"

namespace screen {

using platform::video::kScreenHeight;
using platform::video::kScreenWidth;

struct SavedRect {
  uint16_t offset;
  uint16_t width;
  uint16_t height;
  // height rows of width pixels follow
  uint8_t* Pixels() { return reinterpret_cast<uint8_t*>(this) + kHeaderBytes; }
  static constexpr size_t kHeaderBytes = 6;
};
// Pixels() and the size sums both take the header to be 6 bytes; padding would let the pixels
// overlap it.
static_assert(sizeof(SavedRect) == SavedRect::kHeaderBytes);

PopupNode* PopupStack = nullptr;
uint16_t PopupCount = 0;

namespace {
constexpr uint16_t kBoxTextColor = 15;

// The heap wants the size back on freeing, so this must give the sum SaveRect allocated, from the
// stored width and height.
size_t RectBytes(const SavedRect* r) { return size_t{r->width} * r->height + SavedRect::kHeaderBytes; }

// What a one-line box draws, for a text of n characters at row y: its
// frame's left column and width (as BevelFrame takes them) and its text.
struct BoxGeometry {
  uint16_t left, frameWidth, textX;
};
// For 10 characters half is 30: the frame runs from column 124 to 124 + 73 = 197 and the text from
// 131 to 190. For 50 it runs from 4 to 317, still on the screen; for 51 its right edge would be
// column 320.
BoxGeometry OneLineBox(size_t n) {
  auto half = static_cast<uint16_t>(3 * n);
  return BoxGeometry{static_cast<uint16_t>(154 - half), static_cast<uint16_t>(6 * n + 13),
                     static_cast<uint16_t>(161 - half)};
}

// Opens and draws a one-line box; true when its popup was opened.
bool ShowOneLineBox(uint16_t y, std::string_view text) {
  // The cut comes before the geometry: with 52 characters, 154 - 156 would wrap round to 65534 as
  // the left column.
  if (text.size() > kMaxBoxTextLength) text = text.substr(0, kMaxBoxTextLength);
  BoxGeometry box = OneLineBox(text.size());
  bool opened = OpenFramedPopup(box.left, y, box.frameWidth, 13);
  DrawColor = kBoxTextColor;
  DrawTextShadowed(box.textX, static_cast<uint16_t>(y + 4), text);
  Say(text);
  return opened;
}
}  // namespace

SavedRect* SaveRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  // A rectangle reaching past the screen keeps only what is on it.
  if (x >= kScreenWidth || y >= kScreenHeight) width = height = 0;
  if (x + width > kScreenWidth) width = static_cast<uint16_t>(kScreenWidth - x);
  if (y + height > kScreenHeight) height = static_cast<uint16_t>(kScreenHeight - y);
  size_t size = size_t{width} * height + SavedRect::kHeaderBytes;
  // Asking first turns a lack of room into a null result that OpenPopup can pass on.
  if (size > platform::heap::LargestFreeBlock()) return nullptr;
  auto* block = static_cast<SavedRect*>(platform::heap::Allocate(size));
  block->offset = static_cast<uint16_t>(width == 0 ? 0 : y * kScreenWidth + x);
  block->width = width;
  block->height = height;
  const uint8_t* from = DrawSurface + block->offset;
  uint8_t* to = block->Pixels();
  for (int r = 0; r < height; ++r, from += kScreenWidth, to += width) std::memcpy(to, from, width);
  return block;
}

// Frees the block as well, so it can be restored only once. DrawSurface must be the surface it was
// saved from, since only an offset is kept.
void RestoreRect(SavedRect* block) {
  uint8_t* to = DrawSurface + block->offset;
  const uint8_t* from = block->Pixels();
  for (int r = 0; r < block->height; ++r, to += kScreenWidth, from += block->width)
    std::memcpy(to, from, block->width);
  platform::heap::Free(block, RectBytes(block));
}

// A false result leaves the stack as it was. The caller must not call ClosePopup then, or it would
// close an older popup.
bool OpenPopup(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  SavedRect* rect = SaveRect(x, y, width, height);
  if (rect == nullptr) return false;
  auto* node = static_cast<PopupNode*>(platform::heap::Allocate(sizeof(PopupNode)));
  node->rect = rect;
  node->below = PopupStack;
  PopupStack = node;
  ++PopupCount;
  return true;
}

void ClosePopup() {
  if (PopupStack == nullptr || PopupCount == 0) return;
  PopupNode* node = PopupStack;
  PopupStack = node->below;
  SavedRect* rect = node->rect;
  // The rectangle's pointer was copied out above because the node is gone after this.
  platform::heap::Free(node, sizeof(PopupNode));
  --PopupCount;
  RestoreRect(rect);
}

bool OpenFramedPopup(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  // The frame's right edge is drawn at x + width, one column beyond width, so one more is saved:
  // the about box saves 201 columns, 60 to 260.
  bool opened = OpenPopup(x, y, static_cast<uint16_t>(width + 1), height);
  BevelFrame(x, y, width, height);
  return opened;
}

void BevelFrame(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  DrawColor = kBevelFillColor;
  FillRect(static_cast<uint16_t>(x + 1), static_cast<uint16_t>(y + 1), static_cast<uint16_t>(width - 1),
           static_cast<uint16_t>(height - 2));
  DrawColor = kBevelLightColor;
  HLine(x, y, width);
  VLine(x, y, height);
  // The dark edges come last, so the bottom-left corner, which the light left edge also covers,
  // ends up dark.
  DrawColor = kBevelDarkColor;
  HLine(x, static_cast<uint16_t>(y + height - 1), width);
  VLine(static_cast<uint16_t>(x + width), y, height);
}

bool ConfirmBox(uint16_t y, std::string_view text) {
  bool opened = ShowOneLineBox(y, text);
  // Any other key counts as no, and it is used up by the answer.
  bool yes = keyboard::ReadScanCode() == platform::scan::kY;
  if (opened) ClosePopup();
  Say("");
  return yes;
}

void ErrorBox(uint16_t y, std::string_view text) {
  bool opened = ShowOneLineBox(y, text);
  platform::dos::WriteStdout("\a", 1);
  keyboard::WaitKey();
  if (opened) ClosePopup();
  Say("");
}

void AboutBox() {
  bool opened = OpenFramedPopup(60, 50, 200, 100);
  // Said a line at a time, the blank one left out.
  std::string said;
  for (int i = 0; i < kAboutLineCount; ++i) {
    std::string_view line = kAboutLines[i];
    DrawColor = kBoxTextColor;
    // Half of a line of 6-pixel characters is 3 pixels for each: 24 characters start at 160 - 72 =
    // 88. The rows run from 61 to 61 + 72 = 133, inside the frame's 50 to 149.
    DrawTextShadowed(static_cast<uint16_t>(160 - 3 * line.size()), static_cast<uint16_t>(61 + 12 * i),
                     line);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (!said.empty()) said += '\n';
    said += line;
  }
  Say(said);
  keyboard::WaitKey();
  if (opened) ClosePopup();
  Say("");
}

void Say(std::string_view text) {
  if (platform::Host* host = platform::CurrentHost()) host->ScreenSays(text);
}

// Only forgets the stack: no block is freed and no pixel put back, unlike ClosePopup.
void ResetPopups() {
  PopupStack = nullptr;
  PopupCount = 0;
}

}  // namespace screen
