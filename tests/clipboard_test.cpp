// The clipboard: its picker (Alt+Z), the copy to it (Alt+C) and the move from
// it (Alt+V), driven through the whole program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pickers/clipboard.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "support/picker_checks.h"
#include "support/script_run.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace {

using workspace::EditorState;
using pickers::Clipboard;
using testing_support::BlockIs;
using testing_support::FillWithPattern;
using testing_support::GridAndPreviewShow;
using testing_support::kBlank;
using testing_support::OutlineIs;
using testing_support::RectIs;
using testing_support::RunScriptAfterStart;

// The clipboard is one flat block of 16 sprites of 256 bytes each, so slot 6 starts at byte 1536.
// The index is not checked and must stay within 0..15.
uint8_t* ClipSlot(int i) { return Clipboard.slots + i * 256; }

// Clipboard slot i gets pattern 100 + i, bank slot s pattern s.
void FillClipboardAndBank(uint8_t lastSlot) {
  // The offset of 100 keeps the two sets of pattern numbers apart, since the callers here pass a
  // lastSlot of at most 10.
  for (int i = 0; i < 16; ++i) FillWithPattern(ClipSlot(i), 100 + i);
  // lastSlot is inclusive, so 0 still fills one sprite. The int counter lets the loop end even at
  // 255, where a uint8_t would wrap to 0.
  for (int s = 0; s <= lastSlot; ++s) FillWithPattern(workspace::Slot(s), s);
  workspace::SpriteBank.lastSlot = lastSlot;
}

// The expected sprite comes from the same generator that filled the slots, so a comparison checks
// where a sprite went, not how a pattern is made.
std::vector<uint8_t> Pattern(int n) {
  std::vector<uint8_t> p(256);
  FillWithPattern(p.data(), n);
  return p;
}

// Copies the bytes out so that EXPECT_EQ compares contents; two bare pointers would be compared as
// addresses.
std::vector<uint8_t> Bytes(const uint8_t* sprite) { return {sprite, sprite + 256}; }

// Returns a copy because the next run draws into the same frame buffer.
std::vector<uint8_t> Screen() {
  return {platform::video::frameBuffer, platform::video::frameBuffer + platform::video::kFrameBytes};
}

// Position j of the strip shows clipboard slot `first + j`, or a blank box.
::testing::AssertionResult StripShowsFrom(int first) {
  // `first` may be negative or run past the end: -3 leaves positions 0..2 blank and puts slot 0 at
  // position 3, while 12 shows slots 12..15 and then three blanks.
  return testing_support::StripShowsFrom({.stripX = 102, .positions = 7}, first, Clipboard.slots, 16);
}

TEST(ClipboardPicker, AfterStartUpShowsThreeBlanksAndFourEmptySlots) {
  testing_support::RunScript("key enter\nkey alt+z\n");
  ASSERT_EQ(screen::PopupCount, 1);
  EXPECT_EQ(Clipboard.clipIndex, 0);
  // The chosen slot sits at position 3, whose box starts at x = 102 + 3 * 17 = 153. With slot 0
  // chosen, the three positions to its left have no slot to show.
  for (int j = 0; j < 7; ++j)
    EXPECT_TRUE(RectIs(102 + j * 17, 98, 16, 16, j < 3 ? kBlank : 0)) << "position " << j;
  // The frame lies one pixel outside the 16 x 16 box at (153, 98), hence 18 x 18 from (152, 97).
  EXPECT_TRUE(OutlineIs(152, 97, 18, 18, 14));
  EXPECT_TRUE(RectIs(95, 85, 131, 1, 40));
  EXPECT_TRUE(RectIs(95, 117, 131, 1, 45));
  EXPECT_TRUE(RectIs(226, 85, 1, 33, 45));
}

// `from` is set before the picker opens, `keys` are pressed while it is open, and `to` is the
// choice expected afterwards.
struct PickCase {
  uint8_t from;
  const char* keys;
  uint8_t to;
};

TEST(ClipboardPicker, LeftAndRightChooseTheSlotAndTheStripFollows) {
  const PickCase cases[] = {
      {0, "", 0},
      {15, "", 15},
      {0, "key left\n", 15},
      {15, "key right\n", 0},
      {7, "key left\nkey left\nkey right\n", 6},
      // Compared whole: with a modifier held they do nothing.
      {7, "key lshift+left\nkey alt+right\nkey ctrl+right\n", 7},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ": " + c.keys);
    // The setup runs once start-up is done, so start-up's zeroing cannot wipe the patterns, and
    // before Alt+Z, so the picker opens on `from`.
    RunScriptAfterStart(std::string("key enter\nkey alt+z\n") + c.keys, [&c] {
      FillClipboardAndBank(0);
      Clipboard.clipIndex = c.from;
    });
    ASSERT_EQ(screen::PopupCount, 1);
    EXPECT_EQ(Clipboard.clipIndex, c.to);
    EXPECT_TRUE(StripShowsFrom(c.to - 3));
  }
}

TEST(ClipboardPicker, EnterAndEscCloseAndKeepTheChoice) {
  // The reference screen has the about box already closed by Enter and no picker ever opened.
  testing_support::RunScript("key enter\nidle 4\n");
  std::vector<uint8_t> before = Screen();
  for (const char* closing : {"enter", "esc", "kpenter"}) {
    SCOPED_TRACE(closing);
    testing_support::RunScript(std::string("key enter\nkey alt+z\nkey right\nkey right\nkey ") + closing + "\nidle 4\n");
    EXPECT_EQ(screen::PopupCount, 0);
    EXPECT_EQ(Clipboard.clipIndex, 2);
    EXPECT_TRUE(before == Screen()) << "the screen under the strip did not come back";
  }
}

TEST(ClipboardPicker, EnterOrEscWithAModifierDoesNotClose) {
  for (const char* closing : {"lshift+enter", "alt+esc", "ctrl+enter"}) {
    SCOPED_TRACE(closing);
    testing_support::RunScript(std::string("key enter\nkey alt+z\nkey ") + closing + "\nidle 2\n");
    // The script ends without another closing key, so a count of 1 means the picker is still open.
    EXPECT_EQ(screen::PopupCount, 1);
  }
}

TEST(Clipboard, CopyThenMoveCarriesASpriteToAnotherSlot) {
  // Sprite 3 is copied to clipboard slot 6, five steps forward lead to sprite 8, and the move
  // writes there. lastSlot is 10, so the steps do not reach the end of the bank.
  RunScriptAfterStart(
      "key enter\n"
      "key alt+c\nkey y\n"
      "key kpplus\nkey kpplus\nkey kpplus\nkey kpplus\nkey kpplus\n"
      "key alt+v\nkey y\nidle 2\n",
      [] {
        FillClipboardAndBank(10);
        Clipboard.clipIndex = 6;
        EditorState.currentSprite = 3;
      });
  EXPECT_EQ(EditorState.currentSprite, 8);
  EXPECT_EQ(Bytes(workspace::Slot(8)), Pattern(3));
  EXPECT_EQ(Bytes(ClipSlot(6)), Pattern(3)) << "the move emptied the clipboard slot";
  EXPECT_EQ(Bytes(workspace::Slot(3)), Pattern(3));
  EXPECT_EQ(Bytes(workspace::UndoBuffer), Pattern(8)) << "no undo copy of the sprite the move replaced";
  EXPECT_TRUE(GridAndPreviewShow(workspace::Slot(8)));
  for (int i = 0; i < 16; ++i) {
    if (i == 6) continue;
    EXPECT_EQ(Bytes(ClipSlot(i)), Pattern(100 + i)) << "clipboard slot " << i;
  }
}

// The bank is filled after start-up, so the grid shows the old, empty sprite
// until a command redraws it.
void FillAfterStart() {
  FillClipboardAndBank(4);
  Clipboard.clipIndex = 9;
  EditorState.currentSprite = 2;
}

TEST(Clipboard, DeclinedMoveChangesNothingButRedraws) {
  RunScriptAfterStart("key enter\nkey alt+v\nkey n\nidle 2\n", FillAfterStart);
  EXPECT_EQ(Bytes(workspace::Slot(2)), Pattern(2));
  EXPECT_EQ(Bytes(ClipSlot(9)), Pattern(109));
  // The undo buffer still holds its start-up zeros, so a refused move must not take an undo copy
  // either.
  EXPECT_EQ(Bytes(workspace::UndoBuffer), std::vector<uint8_t>(256, 0));
  // The grid showed the empty sprite before the command, so seeing pattern 2 here proves the
  // redraw.
  EXPECT_TRUE(GridAndPreviewShow(workspace::Slot(2)));
}

TEST(Clipboard, DeclinedCopyChangesNothingAndDrawsNothing) {
  // The reference run has the same setup and idle steps, with F3 in place of the copy and its
  // answer.
  RunScriptAfterStart("key enter\nidle 2\nkey f3\nidle 2\n", FillAfterStart);
  std::vector<uint8_t> untouched = Screen();
  // Enter and Esc count as a no, just like N.
  for (const char* answer : {"n", "enter", "esc"}) {
    SCOPED_TRACE(answer);
    RunScriptAfterStart(std::string("key enter\nidle 2\nkey alt+c\nkey ") + answer + "\nidle 2\n", FillAfterStart);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Bytes(ClipSlot(i)), Pattern(100 + i)) << "clipboard slot " << i;
    EXPECT_TRUE(untouched == Screen());
  }
}

}  // namespace
