// The colour picker, driven through the whole program: right Shift held opens
// the panel; a script that ends while it is held leaves the panel on the
// frame buffer for inspection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/video.h"
#include "screen/popups.h"
#include "support/picker_checks.h"
#include "support/script_run.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace {

using workspace::EditorState;
using testing_support::RunScript;
using testing_support::RunScriptAfterStart;
using testing_support::ScreenAt;

constexpr uint8_t kGrid = 43;
constexpr uint8_t kFramed = 14;

// What the panel's rows 165..189 show with `current` framed: grid lines in
// 43, the current colour's frame in 14 on them (the last column's frame
// without a right side), every other pixel the swatch of its cell.
uint8_t ExpectedPanelPixel(int x, int y, uint8_t current) {
  bool onRow = (y - 165) % 6 == 0;
  bool onColumn = x % 5 == 0 && y <= 188;
  if (!onRow && !onColumn) return static_cast<uint8_t>(((y - 165) / 6) * 64 + x / 5);
  int fx = (current % 64) * 5, fy = (current / 64) * 6 + 165;
  bool inFrame = x >= fx && x <= fx + 5 && y >= fy && y <= fy + 6;
  bool onEdge = y == fy || y == fy + 6 || x == fx || x == fx + 5;
  return inFrame && onEdge ? kFramed : kGrid;
}

::testing::AssertionResult PanelShows(uint8_t current) {
  for (int y = 165; y <= 189; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t want = ExpectedPanelPixel(x, y, current);
      if (ScreenAt(x, y) != want)
        return ::testing::AssertionFailure() << "panel pixel (" << x << ", " << y << ") is " << int{ScreenAt(x, y)}
                                             << ", not " << int{want} << " (colour " << int{current} << " framed)";
    }
  return ::testing::AssertionSuccess();
}

// Runs with the current colour set once start-up is done; the about box
// takes the first keystroke.
void RunWithColour(uint8_t colour, const std::string& script) {
  RunScriptAfterStart("key enter\n" + script, [colour] { EditorState.currentColor = colour; });
}

TEST(ColorPicker, RightShiftShowsThePanelWithTheCurrentColourFramed) {
  RunScript("key enter\nhold rshift\nidle 1\n");
  EXPECT_EQ(screen::PopupCount, 1);
  EXPECT_EQ(EditorState.currentColor, 15);
  EXPECT_TRUE(testing_support::OutlineIs(75, 165, 6, 7, kFramed));
  EXPECT_TRUE(PanelShows(15));
  int ink = 0;
  for (int y = 158; y < 165; ++y)
    for (int x = 10; x < 10 + 14 * 6 + 1; ++x) ink += ScreenAt(x, y) == 15;
  EXPECT_GT(ink, 0) << "no title at (10, 158)";
}

TEST(ColorPicker, ReleasingRightShiftRestoresTheScreen) {
  RunScript("key enter\nidle 4\n");
  std::vector<uint8_t> before(platform::video::frameBuffer, platform::video::frameBuffer + platform::video::kFrameBytes);
  RunScript("key enter\nhold rshift\nidle 3\nrelease rshift\nidle 4\n");
  EXPECT_EQ(screen::PopupCount, 0);
  EXPECT_EQ(EditorState.currentColor, 15);
  EXPECT_EQ(0, std::memcmp(before.data(), platform::video::frameBuffer, before.size()));
}

struct StepCase {
  uint8_t from;
  const char* key;
  uint8_t to;
};

TEST(ColorPicker, ArrowsStepTheColourAndMoveTheFrame) {
  const StepCase cases[] = {
      {0, "up", 191},    {0, "down", 64},    {0, "left", 254},    {0, "right", 1},
      {63, "up", 254},   {63, "down", 127},  {63, "left", 62},    {63, "right", 64},
      {64, "up", 0},     {64, "down", 128},  {64, "left", 63},    {64, "right", 65},
      {191, "up", 127},  {191, "down", 1},   {191, "left", 190},  {191, "right", 192},
      {192, "up", 128},  {192, "down", 0},   {192, "left", 191},  {192, "right", 193},
      {254, "up", 190},  {254, "down", 62},  {254, "left", 253},  {254, "right", 0},
      {255, "up", 191},  {255, "down", 63},  {255, "left", 254},  {255, "right", 0},
      // The keypad's minus and plus act as Left and Right.
      {0, "kpminus", 254}, {254, "kpplus", 0}, {100, "kpminus", 99}, {100, "kpplus", 101},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.key);
    RunWithColour(c.from, std::string("hold rshift\nkey ") + c.key + "\n");
    EXPECT_EQ(EditorState.currentColor, c.to);
    EXPECT_TRUE(PanelShows(c.to));
  }
}

TEST(ColorPicker, SpaceTakesColour255AndFramesTheLastCellOpenOnTheRight) {
  const StepCase after[] = {{255, "right", 0}, {255, "left", 254}, {255, "up", 191}, {255, "down", 63}};
  auto putColour255UnderTheCursor = [] {
    EditorState.cursorX = 3;
    EditorState.cursorY = 4;
    workspace::Pixel(0, 3, 4) = 255;
  };
  RunScriptAfterStart("key enter\nhold rshift\nkey space\n", putColour255UnderTheCursor);
  EXPECT_EQ(EditorState.currentColor, 255);
  EXPECT_TRUE(PanelShows(255));
  EXPECT_TRUE(testing_support::RectIs(315, 183, 5, 1, kFramed));
  EXPECT_TRUE(testing_support::RectIs(315, 189, 5, 1, kFramed));
  EXPECT_TRUE(testing_support::RectIs(315, 183, 1, 7, kFramed));
  // A right side at column 320 would land in column 0 of the next rows.
  EXPECT_TRUE(testing_support::RectIs(0, 184, 1, 6, kGrid));

  for (const StepCase& c : after) {
    SCOPED_TRACE(c.key);
    RunScriptAfterStart(std::string("key enter\nhold rshift\nkey space\nkey ") + c.key + "\n",
                        putColour255UnderTheCursor);
    EXPECT_EQ(EditorState.currentColor, c.to);
    EXPECT_TRUE(PanelShows(c.to));
  }
}

TEST(ColorPicker, KeysWithAnotherModifierDoNothing) {
  for (const char* key : {"lshift+left", "ctrl+left", "alt+left", "lshift+space", "alt+up"}) {
    SCOPED_TRACE(key);
    RunWithColour(100, std::string("hold rshift\nkey ") + key + "\nidle 2\n");
    EXPECT_EQ(EditorState.currentColor, 100);
    EXPECT_TRUE(PanelShows(100));
  }
}

}  // namespace
