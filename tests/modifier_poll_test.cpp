// What a pass of the main loop does with the held modifiers: the colour
// picker on right Shift, the pen on left Shift and the sprite picker on Ctrl,
// all from one reading of the shift flags; the pickers' own loops keep the
// animation going, and Ctrl+C or Ctrl+Break inside them ends the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "support/picker_checks.h"
#include "support/script_run.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace {

using workspace::EditorState;
using platform::PcKey;
using testing_support::GridAndPreviewShow;
using testing_support::RunScriptAfterStart;

// Holds the given modifiers down from the moment start-up is done (the about
// box then returns at once), and puts a pattern into sprite 0 that the grid
// does not show until it is redrawn. The script's first step is taken at the
// about box, its second at the first pass's modifier check.
auto HoldingFromTheStart(std::initializer_list<PcKey> keys) {
  std::vector<PcKey> held(keys);
  return [held] {
    for (PcKey k : held) platform::bios::PressKey(k);
    testing_support::FillWithPattern(workspace::Slot(0), 0);
  };
}

TEST(PollModifiers, RightShiftAndCtrlTogetherRunTheColourPickerThenTheSpritePicker) {
  const std::string whileColourPickerOpen = "idle 1\nidle 1\nrelease ctrl\nkey left\n";
  auto both = HoldingFromTheStart({PcKey::RShift, PcKey::LCtrl});

  RunScriptAfterStart(whileColourPickerOpen, both);
  ASSERT_EQ(screen::PopupCount, 1);
  EXPECT_EQ(EditorState.currentColor, 14) << "the colour picker did not take Left";
  EXPECT_EQ(testing_support::ScreenAt(61, 61), 0) << "the sprite picker ran before the colour picker";

  // Ctrl was released while the colour picker was open: the sprite picker
  // still opens, closes at once and redraws the grid.
  RunScriptAfterStart(whileColourPickerOpen + "release rshift\nidle 4\n", both);
  EXPECT_EQ(screen::PopupCount, 0);
  EXPECT_EQ(EditorState.currentColor, 14);
  EXPECT_EQ(EditorState.currentSprite, 0);
  EXPECT_TRUE(GridAndPreviewShow(workspace::Slot(0))) << "the sprite picker did not run";
}

TEST(PollModifiers, ThePenGoesByTheReadingTakenBeforeTheColourPicker) {
  // Left Shift released inside the colour picker: the pen is still down for
  // the key of this pass, which plots the current colour (15) at the cursor.
  RunScriptAfterStart("idle 1\nidle 1\nrelease lshift\nrelease rshift\nkey space\n",
                      HoldingFromTheStart({PcKey::RShift, PcKey::LShift}));
  EXPECT_EQ(workspace::Pixel(0, 0, 0), 15);

  // Left Shift pressed inside the colour picker: the pen stays up, and the
  // key (left Shift with Space, unmapped) plots nothing.
  RunScriptAfterStart("idle 1\nidle 1\nhold lshift\nrelease rshift\nkey space\n",
                      HoldingFromTheStart({PcKey::RShift}));
  EXPECT_FALSE(EditorState.pen);
  EXPECT_EQ(EditorState.keyCode, 512 + 57);
  uint8_t pattern[256];
  testing_support::FillWithPattern(pattern, 0);
  EXPECT_EQ(workspace::Pixel(0, 0, 0), pattern[0]);
}

struct PickerCase {
  const char* name;
  const char* script;
};

TEST(PickerLoops, TheColoursKeepCyclingWhileAPickerIsOpen) {
  // The main loop's tick before the picker opens brings the cycle counter to
  // 255; the picker's own first tick makes it wrap and rotate the ranges.
  const PickerCase cases[] = {
      {"colour", "key enter\nhold rshift\nidle 2\n"},
      {"sprite", "key enter\nhold ctrl\nidle 2\n"},
      {"clipboard", "key enter\nkey alt+z\nidle 1\n"},
  };
  testing_support::ScratchDirectory dir;
  // A palette whose cycling entries all differ, so that a rotation shows.
  std::string palette(768, '\0');
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<char>(i % 64);
  dir.WriteFile("mervos.pal", palette);
  for (const PickerCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunScriptAfterStart(c.script, [] { EditorState.cycleCounter = 254; });
    ASSERT_EQ(screen::PopupCount, 1);
    const uint8_t* now = platform::dac::Entries();
    auto was = [&](int entry, int before) { return std::memcmp(now + 3 * entry, workspace::PaletteCopy + 3 * before, 3) == 0; };
    EXPECT_TRUE(was(225, 224));
    EXPECT_TRUE(was(224, 231));
    EXPECT_TRUE(was(233, 232));
    EXPECT_TRUE(was(241, 240));
    EXPECT_TRUE(was(248, 254));
    EXPECT_TRUE(was(255, 255)) << "entry 255 cycled";
  }
}

TEST(PickerLoops, CtrlCOrCtrlBreakInAPickerEndsWith255AndTheTextScreenBack) {
  const PickerCase cases[] = {
      {"Ctrl+C in the sprite picker", "key enter\nhold ctrl\nkey c\n"},
      {"Ctrl+Break in the sprite picker", "key enter\nhold ctrl\nidle 2\nctrlbreak\n"},
      {"Ctrl+C in the colour picker", "key enter\nhold rshift\nkey ctrl+c\n"},
      {"Ctrl+C in the clipboard picker", "key enter\nkey alt+z\nkey ctrl+c\n"},
  };
  uint8_t text[platform::video::kTextBytes];
  for (int i = 0; i < platform::video::kTextBytes; ++i) text[i] = static_cast<uint8_t>(i * 7 + 1);
  for (const PickerCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = testing_support::RunScript(c.script, {}, [&] { std::memcpy(platform::video::textScreen, text, sizeof text); });
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(screen::PopupCount, 1) << "the program did not end inside the picker";
    EXPECT_EQ(platform::video::GetMode(), platform::video::kModeText);
    EXPECT_EQ(0, std::memcmp(platform::video::textScreen, text, sizeof text));
  }
  // The sprite picker's strip is what the frame buffer last showed.
  testing_support::RunScript("key enter\nhold ctrl\nkey c\n");
  EXPECT_TRUE(testing_support::OutlineIs(151, 97, 18, 18, 14));
}

}  // namespace
