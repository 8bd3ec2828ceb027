// The sprite picker (Ctrl held) and the keypad's sprite steps, driven through
// the whole program. Every slot of the bank holds a pattern of its own, so a
// slot beyond lastSlot showing in the strip would be seen.
#include <gtest/gtest.h>

#include <string>

#include "screen/popups.h"
#include "support/picker_checks.h"
#include "support/script_run.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace {

using workspace::EditorState;
using workspace::SpriteBank;
using testing_support::BlockIs;
using testing_support::GridAndPreviewShow;
using testing_support::kBlank;
using testing_support::OutlineIs;
using testing_support::RectIs;
using testing_support::RunScriptAfterStart;
using testing_support::ScreenAt;

void RunWithBank(uint8_t lastSlot, uint8_t current, const std::string& script) {
  RunScriptAfterStart("key enter\n" + script, [=] {
    for (int s = 0; s < workspace::SlotCount; ++s) testing_support::FillWithPattern(workspace::Slot(s), s);
    SpriteBank.lastSlot = lastSlot;
    EditorState.currentSprite = current;
  });
}

// Position j of the strip shows sprite `first + j`, or a blank box where that
// number is outside 0..lastSlot.
::testing::AssertionResult StripShowsFrom(int first) {
  return testing_support::StripShowsFrom({.stripX = 67, .positions = 11}, first, SpriteBank.slots,
                                         SpriteBank.lastSlot + 1);
}

struct StripCase {
  uint8_t lastSlot;
  uint8_t current;
  const char* keys;  // pressed with Ctrl held
  uint8_t after;
};

TEST(SpritePicker, StripShowsTheNeighboursOfTheCurrentSprite) {
  const StripCase cases[] = {
      {0, 0, "", 0},
      {0, 0, "key left\n", 0},
      {0, 0, "key right\n", 0},
      {2, 0, "", 0},
      {2, 0, "key left\n", 2},
      {2, 2, "key right\n", 0},
      {20, 7, "", 7},
      {20, 7, "key right\nkey right\nkey left\n", 8},
      {253, 253, "key right\n", 0},
      {253, 0, "key left\n", 253},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE("lastSlot " + std::to_string(c.lastSlot) + ", sprite " + std::to_string(c.current) + ", " + c.keys);
    RunWithBank(c.lastSlot, c.current, std::string("hold ctrl\n") + c.keys + "idle 1\n");
    ASSERT_EQ(screen::PopupCount, 1);
    EXPECT_EQ(EditorState.currentSprite, c.after);
    EXPECT_EQ(EditorState.currentColor, 15) << "Ctrl+Left/Right stepped the colour";
    EXPECT_TRUE(StripShowsFrom(c.after - 5));
  }
}

TEST(SpritePicker, PopupHasItsFrameAndMarker) {
  RunWithBank(2, 0, "hold ctrl\nidle 1\n");
  ASSERT_EQ(screen::PopupCount, 1);
  EXPECT_TRUE(OutlineIs(151, 97, 18, 18, 14));
  EXPECT_TRUE(RectIs(62, 85, 196, 1, 40));
  EXPECT_TRUE(RectIs(62, 85, 1, 32, 40));
  EXPECT_TRUE(RectIs(62, 117, 196, 1, 45));
  EXPECT_TRUE(RectIs(258, 85, 1, 33, 45));
  EXPECT_TRUE(RectIs(63, 86, 4, 31, kBlank));  // inside, left of the strip
  int ink = 0;
  for (int y = 89; y < 96; ++y)
    for (int x = 68; x < 68 + 14 * 6 + 1; ++x) ink += ScreenAt(x, y) == 15;
  EXPECT_GT(ink, 0) << "no title at (68, 89)";
}

TEST(SpritePicker, ClosingRedrawsTheGridAndPreviewOfTheCurrentSprite) {
  // The bank was filled after start-up, so the grid still shows the old,
  // empty sprite until something redraws it.
  const StripCase cases[] = {{5, 3, "", 3}, {5, 3, "key left\nkey left\n", 1}, {2, 0, "key left\n", 2}};
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.keys);
    RunWithBank(c.lastSlot, c.current, std::string("hold ctrl\n") + c.keys + "release ctrl\nidle 2\n");
    EXPECT_EQ(screen::PopupCount, 0);
    EXPECT_EQ(EditorState.currentSprite, c.after);
    EXPECT_TRUE(GridAndPreviewShow(workspace::Slot(c.after)));
    EXPECT_TRUE(RectIs(193, 85, 66, 33, 0)) << "the strip was not taken away";
  }
}

TEST(SpritePicker, CtrlLeftPressedTheUsualWayStepsTheSpriteNotTheColour) {
  RunWithBank(2, 0, "key ctrl+left\nidle 2\n");
  EXPECT_EQ(EditorState.currentSprite, 2);
  EXPECT_EQ(EditorState.currentColor, 15);
}

TEST(SpriteSteps, KeypadMinusAndPlusStepThroughTheSlotsInUse) {
  const StripCase cases[] = {
      {9, 0, "kpminus", 9}, {9, 9, "kpplus", 0}, {9, 4, "kpminus", 3}, {9, 4, "kpplus", 5},
      {0, 0, "kpminus", 0}, {0, 0, "kpplus", 0}, {253, 253, "kpplus", 0},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.current));
    RunWithBank(c.lastSlot, c.current, std::string("key ") + c.keys + "\nidle 2\n");
    EXPECT_EQ(EditorState.currentSprite, c.after);
    EXPECT_TRUE(GridAndPreviewShow(workspace::Slot(c.after)));
  }
}

TEST(SpriteSteps, KeypadMinusAndPlusWithAModifierDoNotStep) {
  for (const char* key : {"alt+kpminus", "alt+kpplus", "lshift+kpminus", "lshift+kpplus"}) {
    SCOPED_TRACE(key);
    RunWithBank(9, 4, std::string("key ") + key + "\nidle 2\n");
    EXPECT_EQ(EditorState.currentSprite, 4);
  }
}

}  // namespace
