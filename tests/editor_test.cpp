// The editor core: start-up, the main loop's pen and modifiers, the key
// map, the grid, cursor and preview, and every way the program ends.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "control/editor.h"
#include "control/key_map.h"
#include "support/png_files.h"
#include "pickers/clipboard.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "support/font_file.h"
#include "support/script_run.h"
#include "support/start_screen.h"
#include "workspace/animation.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"

namespace {

namespace video = platform::video;
namespace bios = platform::bios;
namespace heap = platform::heap;
using workspace::EditorState;
using workspace::SpriteBank;
using testing_support::RunScript;
using testing_support::RunScriptAfterStart;
using testing_support::ScratchDirectory;
using testing_support::ScreenAt;

using Bytes = std::vector<uint8_t>;

Bytes FrameCopy() { return {video::frameBuffer, video::frameBuffer + video::kFrameBytes}; }
Bytes SpriteCopy(int s) { return {workspace::Slot(s), workspace::Slot(s) + 256}; }
Bytes UndoCopy() { return {workspace::UndoBuffer, workspace::UndoBuffer + 256}; }
Bytes TextCopy() { return {video::textScreen, video::textScreen + video::kTextBytes}; }

void FillTextScreen() {
  for (int i = 0; i < video::kTextBytes; ++i) video::textScreen[i] = static_cast<uint8_t>(i * 5 + 1);
}

// The pixels of a grid cell's 11 x 11 box all have the colour.
void ExpectCell(int cx, int cy, uint8_t colour) {
  for (int y = 12 * cy + 1; y <= 12 * cy + 11; ++y)
    for (int x = 12 * cx + 1; x <= 12 * cx + 11; ++x)
      ASSERT_EQ(ScreenAt(x, y), colour) << "cell (" << cx << "," << cy << ") at " << x << "," << y;
}

class EditorRunTest : public ::testing::Test {
 protected:
  void TearDown() override { app::ResetMachine(); }
  ScratchDirectory dir_;
};

// --- Start-up ---

TEST_F(EditorRunTest, StartUpGivesTheStateItsValuesAndZeroedBlocks) {
  dir_.WriteFile("FONTDAT5.DAT", testing_support::BuiltFontFile());
  bool checked = false;
  RunScriptAfterStart("key enter\n", [&] {
    checked = true;
    EXPECT_EQ(EditorState.cursorX, 0);
    EXPECT_EQ(EditorState.cursorY, 0);
    EXPECT_EQ(EditorState.currentSprite, 0);
    EXPECT_EQ(EditorState.currentColor, 15);
    EXPECT_EQ(EditorState.blinkColor, 64);
    EXPECT_EQ(EditorState.blinkCounter, 0);
    EXPECT_EQ(EditorState.cycleCounter, 0);
    EXPECT_FALSE(EditorState.pen);
    EXPECT_EQ(SpriteBank.lastSlot, 0);
    EXPECT_EQ(pickers::Clipboard.clipIndex, 0);
    EXPECT_EQ(video::GetMode(), 19);
    EXPECT_TRUE(screen::FontLoaded);
    for (int i = 0; i < workspace::kSlotsBytes; ++i) ASSERT_EQ(SpriteBank.slots[i], 0);
    for (int i = 0; i < pickers::kClipboardBytes; ++i) ASSERT_EQ(pickers::Clipboard.slots[i], 0);
    EXPECT_EQ(UndoCopy(), Bytes(256, 0));
    EXPECT_EQ(0, std::memcmp(workspace::PaletteCopy, platform::dac::Entries(), 768));
    // The five blocks, the saved text screen, the font and the about box.
    EXPECT_EQ(heap::BytesInUse(), 70'400u + 4'000 + 9'216 + 201 * 100 + 6 + sizeof(screen::PopupNode));
  });
  EXPECT_TRUE(checked);
}

TEST_F(EditorRunTest, PaletteCopyHoldsThePaletteFileAndDoesNotCycle) {
  std::string pal(768, '\0');
  for (int i = 0; i < 768; ++i) pal[i] = static_cast<char>((i * 11) % 64);
  dir_.WriteFile("mervos.pal", pal);
  auto result = RunScript("key enter\nidle 600\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(0, std::memcmp(workspace::PaletteCopy, pal.data(), 768));
  EXPECT_NE(0, std::memcmp(platform::dac::Entries(), pal.data(), 768)) << "the display has cycled";
}

TEST_F(EditorRunTest, AnAllZeroSpriteShowsEmptyCellsInsideTheLinesAndAnEmptyPreview) {
  auto result = RunScript("key enter\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(FrameCopy(), testing_support::StartScreen());
}

TEST_F(EditorRunTest, StartUpClearsTheShiftFlags) {
  // Left Shift and Caps Lock left on by whoever ran before: once cleared,
  // Insert plots once and no pen plots around it.
  auto result = RunScript("key enter\nkey ins\n", {}, [] {
    bios::PressKey(platform::PcKey::LShift);
    bios::PressKey(platform::PcKey::CapsLock);
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(workspace::Pixel(0, 0, 0), 15);
  EXPECT_EQ(UndoCopy(), Bytes(256, 0)) << "one plot only";
  EXPECT_EQ(bios::PeekShiftFlags(), platform::kInsertBit) << "only the Insert key's own toggle";
}

// --- Cursor moves ---

TEST_F(EditorRunTest, CursorStepsWrapAround) {
  struct Case {
    int fromX, fromY;
    const char* key;
    int toX, toY;
  };
  const Case cases[] = {
      {0, 0, "up", 0, 15},      {0, 0, "left", 15, 0},    {0, 0, "home", 15, 15},
      {15, 15, "pgdn", 0, 0},   {15, 15, "end", 14, 0},   {15, 15, "pgup", 0, 14},
      {15, 15, "down", 15, 0},  {15, 15, "right", 0, 15}, {7, 9, "kp7", 6, 8},
      {7, 9, "kp3", 8, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto result = RunScriptAfterStart(std::string("key enter\nkey ") + c.key + "\nidle 2\n", [&] {
      EditorState.cursorX = static_cast<uint8_t>(c.fromX);
      EditorState.cursorY = static_cast<uint8_t>(c.fromY);
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(EditorState.cursorX, c.toX);
    EXPECT_EQ(EditorState.cursorY, c.toY);
    // The next pass draws the cursor box at the new cell.
    EXPECT_EQ(ScreenAt(12 * c.toX + 6, 12 * c.toY + 6), 64);
    if (c.fromX != c.toX || c.fromY != c.toY) {
      EXPECT_EQ(ScreenAt(12 * c.fromX + 6, 12 * c.fromY + 6), 0) << "the old cell was repainted";
    }
  }
}

// --- Plot, pen and pick ---

TEST_F(EditorRunTest, InsertPlotsTheCurrentColourIntoSpriteCellAndPreview) {
  auto result = RunScriptAfterStart("key enter\nkey ins\nidle 2\n", [] {
    EditorState.cursorX = 3;
    EditorState.cursorY = 4;
    EditorState.currentColor = 200;
    workspace::Pixel(0, 9, 9) = 5;
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(workspace::Pixel(0, 3, 4), 200);
  EXPECT_EQ(ScreenAt(301 + 3, 1 + 4), 200) << "the preview";
  EXPECT_EQ(ScreenAt(12 * 3 + 1, 12 * 4 + 1), 200) << "the cell's rim";
  EXPECT_EQ(ScreenAt(301 + 9, 1 + 9), 5) << "the preview shows the whole sprite";
  Bytes before(256, 0);
  before[9 * 16 + 9] = 5;
  EXPECT_EQ(UndoCopy(), before);
}

TEST_F(EditorRunTest, LeftShiftHeldWhileMovingPaintsTheCellsPassed) {
  auto result = RunScriptAfterStart(
      "key enter\nhold lshift\nkey right\nkey right\nkey right\nrelease lshift\nidle 2\n", [] {
        EditorState.cursorX = 2;
        EditorState.cursorY = 5;
        EditorState.currentColor = 33;
      });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(EditorState.cursorX, 5);
  EXPECT_EQ(EditorState.cursorY, 5);
  Bytes want(256, 0);
  for (int x = 2; x <= 5; ++x) want[5 * 16 + x] = 33;
  EXPECT_EQ(SpriteCopy(0), want);
  for (int x = 2; x <= 5; ++x) EXPECT_EQ(ScreenAt(301 + x, 6), 33);
  // Every plot takes an undo copy first: undo would take back only (5, 5).
  want[5 * 16 + 5] = 0;
  EXPECT_EQ(UndoCopy(), want);
  EXPECT_FALSE(EditorState.pen);
}

TEST_F(EditorRunTest, LeftShiftWithAnUnmappedKeyPlotsTwice) {
  auto result = RunScriptAfterStart("key enter\nhold lshift\nkey space\nrelease lshift\nidle 2\n", [] {
    EditorState.cursorX = 4;
    EditorState.cursorY = 4;
    EditorState.currentColor = 33;
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(EditorState.keyCode, 0);
  EXPECT_EQ(workspace::Pixel(0, 4, 4), 33);
  EXPECT_EQ(workspace::UndoBuffer[4 * 16 + 4], 33) << "the second plot saved the first one's result";
  EXPECT_EQ(EditorState.currentColor, 33);
}

TEST_F(EditorRunTest, HeldModifiersAloneRunNothingAndPlotNothing) {
  auto result = RunScript("key enter\nhold lshift\nhold alt\nidle 10\nrelease alt\nidle 4\nrelease lshift\nidle 2\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(SpriteCopy(0), Bytes(256, 0));
  EXPECT_EQ(FrameCopy(), testing_support::StartScreen());
}

TEST_F(EditorRunTest, SpaceOverAPixelOfColour255MakesItCurrent) {
  auto result = RunScriptAfterStart("key enter\nkey space\n", [] {
    EditorState.cursorX = 3;
    EditorState.cursorY = 4;
    workspace::Pixel(0, 3, 4) = 255;
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(EditorState.currentColor, 255);
  EXPECT_EQ(UndoCopy(), Bytes(256, 0)) << "picking takes no undo copy";
}

TEST_F(EditorRunTest, RedrawKeysRepaintTheGridAndChangeNothingElse) {
  for (const char* key : {"w", "x", "a", "d"}) {
    SCOPED_TRACE(key);
    auto result = RunScriptAfterStart(std::string("key enter\nkey ") + key + "\nidle 2\n", [] {
      EditorState.cursorX = 3;
      EditorState.cursorY = 3;
      // A pixel the grid does not show yet, and a cell whose picture is
      // spoilt; both away from the about box, which puts back what it hid.
      workspace::Pixel(0, 2, 14) = 9;
      screen::DrawColor = 99;
      screen::FillRect(13, 157, 11, 11);
    });
    EXPECT_EQ(result.exitCode, 0);
    ExpectCell(2, 14, 9);
    ExpectCell(1, 13, 0);
    EXPECT_EQ(EditorState.cursorX, 3);
    EXPECT_EQ(EditorState.cursorY, 3);
    Bytes want(256, 0);
    want[14 * 16 + 2] = 9;
    EXPECT_EQ(SpriteCopy(0), want);
    EXPECT_EQ(ScreenAt(12 * 3 + 6, 12 * 3 + 6), 64) << "the cursor box is back";
  }
}

TEST_F(EditorRunTest, TheUndoCopyOfASecondInsertHoldsTheFirstColour) {
  // Insert in colour 15, pick colour 9 from the next pixel, Insert again.
  auto result = RunScriptAfterStart("key enter\nkey ins\nkey right\nkey space\nkey left\nkey ins\nidle 2\n",
                                    [] { workspace::Pixel(0, 1, 0) = 9; });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(workspace::Pixel(0, 0, 0), 9);
  EXPECT_EQ(workspace::UndoBuffer[0], 15);
  EXPECT_EQ(workspace::UndoBuffer[1], 9);
}

TEST_F(EditorRunTest, F2ShowsTheAboutBoxAgainAndAnyKeyClosesIt) {
  auto result = RunScript("key enter\nkey f2\nshot about.png\nkey q\nidle 2\n");
  EXPECT_EQ(result.exitCode, 0);
  std::string pixels, palette, error;
  int w = 0, h = 0;
  ASSERT_TRUE(testing_support::ReadIndexedPng(dir_.path() + "/about.png", pixels, palette, w, h, error)) << error;
  EXPECT_EQ(static_cast<uint8_t>(pixels[50 * 320 + 60]), 40);
  EXPECT_EQ(static_cast<uint8_t>(pixels[149 * 320 + 260]), 45);
  EXPECT_EQ(FrameCopy(), testing_support::StartScreen());
}

// The blink colour steps on every 101st call and runs 64..79; the cycled
// ranges rotate on every 256th call and at no other.
TEST(TickAnimation, BlinkColourAndCycleCounterRates) {
  app::ResetMachine();
  platform::video::SetMode(platform::video::kModeGraphics);
  EditorState.blinkColor = workspace::kFirstBlinkColor;
  for (int call = 1; call <= 101 * 16 + 300; ++call) {
    uint32_t generation = platform::dac::Generation();
    workspace::TickAnimation();
    ASSERT_EQ(EditorState.blinkColor, 64 + (call / 101) % 16) << "call " << call;
    ASSERT_EQ(EditorState.cycleCounter, call % 256) << "call " << call;
    bool rotated = platform::dac::Generation() != generation;
    ASSERT_EQ(rotated, call % 256 == 0) << "call " << call;
  }
  app::ResetMachine();
}

// --- The key map, called directly on a started editor ---

class KeyMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetMachine();
    control::StartEditor();
    for (int i = 0; i < 256; ++i) workspace::Slot(0)[i] = static_cast<uint8_t>(i * 3);
    workspace::RedrawGridThenPreview();
    EditorState.cursorX = 6;
    EditorState.cursorY = 7;
    EditorState.currentColor = 21;
  }
  void TearDown() override { app::ResetMachine(); }
};

TEST_F(KeyMapTest, CodesOutsideTheMapDoNothing) {
  std::vector<keyboard::KeyCode> codes = {
      2593,       // Alt and left Shift with F
      569,        // left Shift with Space
      512 + 82,   // left Shift with Insert
      1024 + 57,  // Ctrl with Space
      256 + 72,   // right Shift with Up
      2048 + 1,   // Alt with Esc
      512 + 1,    // left Shift with Esc
      115, 116,   // the Ctrl arrow codes without Ctrl
  };
  // Letters without Alt other than W, I, A, D, J, K, X and M.
  for (int scan : {16, 18, 19, 20, 21, 22, 24, 25, 31, 33, 34, 35, 38, 44, 46, 47, 48, 49})
    codes.push_back(static_cast<keyboard::KeyCode>(scan));
  // Alt with B, G, H, J, K, M, P, T and Y.
  for (int scan : {48, 34, 35, 36, 37, 50, 25, 20, 21}) codes.push_back(static_cast<keyboard::KeyCode>(2048 + scan));

  Bytes frame = FrameCopy(), slots(SpriteBank.slots, SpriteBank.slots + workspace::kSlotsBytes), undo = UndoCopy();
  size_t heapInUse = heap::BytesInUse();
  for (keyboard::KeyCode code : codes) {
    SCOPED_TRACE("key code " + std::to_string(code));
    auto state = EditorState;
    // With no front end, a command that waited for a key would end the run.
    EXPECT_NO_THROW(control::DispatchCommand(code));
    EXPECT_EQ(EditorState.cursorX, state.cursorX);
    EXPECT_EQ(EditorState.cursorY, state.cursorY);
    EXPECT_EQ(EditorState.currentColor, state.currentColor);
    EXPECT_EQ(EditorState.currentSprite, state.currentSprite);
    EXPECT_EQ(SpriteBank.lastSlot, 0);
    EXPECT_EQ(Bytes(SpriteBank.slots, SpriteBank.slots + workspace::kSlotsBytes), slots);
    EXPECT_EQ(UndoCopy(), undo);
    EXPECT_EQ(FrameCopy(), frame);
    EXPECT_EQ(heap::BytesInUse(), heapInUse);
  }
}

TEST_F(KeyMapTest, ColourStepsWrapWithinZeroTo254) {
  struct Case {
    int from;
    keyboard::KeyCode code;
    int to;
  };
  const Case cases[] = {
      {0, 1139, 254}, {254, 1140, 0}, {255, 1140, 0}, {255, 1139, 254},
      {7, 1139, 6},   {7, 1140, 8},   {253, 1140, 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " with " + std::to_string(c.code));
    EditorState.currentColor = static_cast<uint8_t>(c.from);
    control::DispatchCommand(c.code);
    EXPECT_EQ(EditorState.currentColor, c.to);
  }
}

TEST_F(KeyMapTest, CursorKeysActAlikeWithAndWithoutLeftShift) {
  const std::pair<keyboard::KeyCode, keyboard::KeyCode> pairs[] = {
      {71, 583}, {72, 584}, {73, 585}, {75, 587}, {77, 589}, {79, 591}, {80, 592}, {81, 593}};
  for (auto [plain, shifted] : pairs) {
    SCOPED_TRACE(plain);
    EditorState.cursorX = 6;
    EditorState.cursorY = 7;
    control::DispatchCommand(plain);
    int x = EditorState.cursorX, y = EditorState.cursorY;
    EXPECT_TRUE(x != 6 || y != 7) << "the key moved nothing";
    EditorState.cursorX = 6;
    EditorState.cursorY = 7;
    control::DispatchCommand(shifted);
    EXPECT_EQ(EditorState.cursorX, x);
    EXPECT_EQ(EditorState.cursorY, y);
  }
}

// --- The exit question ---

TEST_F(EditorRunTest, EscAltQAndAltXAskTheExitQuestionAndYEndsWithCode1) {
  dir_.WriteFile("FONTDAT5.DAT", testing_support::BuiltFontFile());
  for (const char* key : {"esc", "alt+q", "alt+x"}) {
    SCOPED_TRACE(key);
    Bytes text;
    auto result = RunScript(std::string("key enter\nkey ") + key + "\nshot question.png\nkey y\n", {}, [&] {
      FillTextScreen();
      text = TextCopy();
      video::SetCursor(20, 33);
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(video::GetMode(), 3);
    EXPECT_EQ(TextCopy(), text);
    uint8_t row = 0, column = 0;
    video::GetCursor(row, column);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(screen::DrawColor, 0);
    EXPECT_FALSE(screen::FontLoaded);
    EXPECT_EQ(heap::BytesInUse(), 0u) << "blocks, text screen copy and font all freed";
    EXPECT_EQ(SpriteBank.slots, nullptr);

    // "EXIT SPRITE EDITER - ARE YOU SURE?" has 34 characters: the box
    // covers columns 52 .. 269 and rows 90 .. 102.
    std::string pixels, palette, error;
    int w = 0, h = 0;
    ASSERT_TRUE(testing_support::ReadIndexedPng(dir_.path() + "/question.png", pixels, palette, w, h, error)) << error;
    auto at = [&](int x, int y) { return static_cast<uint8_t>(pixels[y * 320 + x]); };
    EXPECT_EQ(at(52, 90), 40);
    EXPECT_EQ(at(268, 90), 40);
    EXPECT_EQ(at(269, 102), 45);
    EXPECT_EQ(at(52, 102), 45);
    EXPECT_EQ(at(270, 95), 0);
    // The text at (59, 94) in colour 15 over its colour-0 shadow one pixel
    // down and right, on the box's colour 43, glyph by glyph from the font.
    const std::string question = "EXIT SPRITE EDITER - ARE YOU SURE?";
    const std::string font = testing_support::BuiltFontFile();
    auto ink = [&](int x, int y) {  // the text's ink at (x, y) from its origin
      if (x < 0 || y < 0 || y >= 6 || x >= 6 * static_cast<int>(question.size())) return false;
      return font[static_cast<uint8_t>(question[x / 6]) * 36 + y * 6 + x % 6] != 0;
    };
    int mismatches = 0;
    for (int y = 94; y <= 100; ++y)
      for (int x = 59; x <= 59 + 6 * 34; ++x) {
        const uint8_t want = ink(x - 59, y - 94) ? 15 : ink(x - 60, y - 95) ? 0 : 43;
        if (at(x, y) != want && ++mismatches <= 5) ADD_FAILURE() << "(" << x << ", " << y << ") is " << int{at(x, y)};
      }
    EXPECT_EQ(mismatches, 0) << "the question's text";
  }
}

TEST_F(EditorRunTest, TheExitQuestionTakesYWithAnyModifier) {
  for (const char* answer : {"lshift+y", "rshift+y", "ctrl+y", "alt+y", "ctrl+alt+y"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(RunScript(std::string("key enter\nkey esc\nkey ") + answer + "\n").exitCode, 1);
  }
}

// The BIOS read takes these keys out of the buffer without returning them:
// the question still waits, and the about box stays open (a held modifier
// alone would close it).
TEST_F(EditorRunTest, KeysTheBiosReadNeverReturnsAnswerNoQuestion) {
  for (const char* key : {"f11", "rshift+f12", "alt+esc", "ctrl+up", "alt+left", "kp5", "ctrl+tab", "alt+kpenter"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(RunScript(std::string("key enter\nkey esc\nkey ") + key + "\nkey y\n").exitCode, 1);
  }
  RunScript("idle 2\n");
  const Bytes aboutBox = FrameCopy();
  ASSERT_FALSE(aboutBox == testing_support::StartScreen());
  for (const char* key : {"f11", "f12", "kp5"}) {
    RunScript(std::string("key ") + key + "\nidle 2\n");
    EXPECT_TRUE(FrameCopy() == aboutBox) << key << ": the about box is still open";
  }
}

TEST_F(EditorRunTest, ADeclinedExitChangesNothing) {
  for (const char* answer : {"n", "enter", "esc", "space"}) {
    SCOPED_TRACE(answer);
    auto result = RunScriptAfterStart(std::string("key enter\nidle 2\nshot before.png\nkey esc\nkey ") + answer +
                                          "\nidle 1\nshot after.png\n",
                                      [] {
                                        workspace::Pixel(0, 0, 0) = 7;
                                        workspace::Pixel(0, 8, 8) = 9;
                                        workspace::RedrawGridThenPreview();
                                      });
    EXPECT_EQ(result.exitCode, 0);
    std::string before, after, palette, error;
    int w = 0, h = 0;
    ASSERT_TRUE(testing_support::ReadIndexedPng(dir_.path() + "/before.png", before, palette, w, h, error)) << error;
    ASSERT_TRUE(testing_support::ReadIndexedPng(dir_.path() + "/after.png", after, palette, w, h, error)) << error;
    EXPECT_TRUE(before == after) << "the screen after the question differs";
    EXPECT_EQ(EditorState.cursorX, 0);
    EXPECT_EQ(EditorState.currentColor, 15);
    EXPECT_EQ(workspace::Pixel(0, 8, 8), 9);
    EXPECT_EQ(workspace::Pixel(0, 0, 0), 7);
    EXPECT_EQ(video::GetMode(), 3) << "the end of the script restored the text screen";
  }
}

// --- Every other way of ending ---

enum class FontFile { Whole, Short };  // FONTDAT5.DAT as built, or a byte short

// The text screen is as it was and its cursor on its row in the column the
// report starts at (3) once the mode changed; the cursor is where the test
// put it when the end came before the mode switch.
struct Ending {
  const char* what;
  const char* script;
  int code;
  const char* report;  // all that goes to standard error
  std::optional<size_t> heapLimit = std::nullopt;
  FontFile font = FontFile::Whole;
  uint8_t cursorRow = 11, cursorColumn = 44;
  uint8_t columnAfter = 3;
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.what; }

class EndingTest : public EditorRunTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, RestoresTheTextScreenBeforeAnyReport) {
  const Ending& e = GetParam();
  std::string font = testing_support::BuiltFontFile();
  dir_.WriteFile("FONTDAT5.DAT", e.font == FontFile::Whole ? font : font.substr(0, font.size() - 1));
  app::RunOptions options;
  options.heapLimit = e.heapLimit;
  Bytes text;
  ::testing::internal::CaptureStderr();
  auto result = RunScript(e.script, options, [&] {
    FillTextScreen();
    text = TextCopy();
    video::SetCursor(e.cursorRow, e.cursorColumn);
  });
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result.exitCode, e.code);
  EXPECT_EQ(err, e.report);
  EXPECT_EQ(video::GetMode(), 3);
  EXPECT_EQ(TextCopy(), text) << "the text screen is as it was";
  uint8_t row = 0, column = 0;
  video::GetCursor(row, column);
  EXPECT_EQ(row, e.cursorRow);
  EXPECT_EQ(column, e.columnAfter);
  EXPECT_FALSE(screen::FontLoaded) << "the exit handler freed the font";
  if (e.code == 255) {
    ASSERT_NE(SpriteBank.slots, nullptr);
    EXPECT_EQ(SpriteBank.slots[0], 15) << "the blocks are not cleared on this way out";
  }
}

constexpr const char* kHeapOverflow = "Runtime error 203: heap overflow\n";
// A run stopped with a changed bank keeps it in a rescue file and says so.
constexpr const char* kRescued = "sprite16: the unsaved bank is in rescue01.dat\n";
constexpr auto kWhole = FontFile::Whole;

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTest,
    ::testing::Values(
        Ending{"ctrl+c in the main loop", "key enter\nkey ins\nkey ctrl+c\n", 255, kRescued},
        Ending{"ctrl+break in the main loop", "key enter\nkey ins\nctrlbreak\n", 255, kRescued},
        Ending{"ctrl+break answering the exit question", "key enter\nkey ins\nkey esc\nctrlbreak\nidle 2\n", 255, kRescued},
        Ending{"end of the script", "key enter\nidle 5\n", 0, ""},
        // No room for the five blocks (70,400 bytes) or the copy of the text
        // screen (4,000) after them: before the mode switch, so the cursor
        // never moved.
        Ending{"heap of 0 bytes", "key enter\n", 203, kHeapOverflow, 0, kWhole, 6, 70, 70},
        Ending{"heap of 65024 bytes", "key enter\n", 203, kHeapOverflow, 65'024, kWhole, 6, 70, 70},
        Ending{"heap of 70399 bytes", "key enter\n", 203, kHeapOverflow, 70'399, kWhole, 6, 70, 70},
        Ending{"heap of 70400 bytes", "key enter\n", 203, kHeapOverflow, 70'400, kWhole, 6, 70, 70},
        Ending{"heap of 74399 bytes", "key enter\n", 203, kHeapOverflow, 74'399, kWhole, 6, 70, 70},
        // After the mode switch: no room for the font (9,216 bytes), or a
        // font file a byte short.
        Ending{"no room for the font", "key enter\n", 203, kHeapOverflow, 70'400 + 4'000 + 9'215},
        Ending{"a short font file", "key enter\n", 100, "Runtime error 100: disk read error\n", std::nullopt,
               FontFile::Short, 2, 9}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST_F(EditorRunTest, TheExitQuestionDoesNotNoticeCtrlC) {
  auto result = RunScript("key enter\nkey esc\nkey ctrl+c\nidle 2\n");
  EXPECT_EQ(result.exitCode, 0) << "the question took Ctrl+C as a no";
}

TEST_F(EditorRunTest, WithoutAFontFileTheEditorRunsOnTheBuiltInGlyphs) {
  Bytes withFile, withoutFile;
  auto capture = [](Bytes& into) { return [&into] { into = FrameCopy(); }; };
  EXPECT_EQ(RunScriptAfterStart("key enter\n", capture(withoutFile)).exitCode, 0);
  EXPECT_FALSE(screen::FontLoaded);
  dir_.WriteFile("FONTDAT5.DAT", testing_support::BuiltFontFile());
  EXPECT_EQ(RunScriptAfterStart("key enter\n", capture(withFile)).exitCode, 0);
  EXPECT_EQ(withoutFile, withFile) << "the about box looks the same either way";
  int ink = 0;
  for (uint8_t p : withoutFile) ink += p == 15;
  EXPECT_GT(ink, 100) << "the about box has text";
}

// A signal arriving during the run ends it at the next keyboard access,
// with the text screen restored. The handlers are the test process's only
// while the run lasts.
class SignalEndingTest : public EditorRunTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    for (int sig : platform::runtime::EndingSignals()) sigaction(sig, nullptr, &saved_[sig]);
    platform::runtime::InstallSignalHandlers();
  }
  void TearDown() override {
    for (int sig : platform::runtime::EndingSignals()) sigaction(sig, &saved_[sig], nullptr);
    EditorRunTest::TearDown();
  }
  struct sigaction saved_[NSIG] = {};
};

TEST_P(SignalEndingTest, EndsWithItsCodeAndTheTextScreenBack) {
  // Plain variables, not a structured binding: the lambda below captures sig.
  const int sig = GetParam().first, code = GetParam().second;
  Bytes text;
  // Raised before start-up, it is noticed at the about box's first read.
  auto result = RunScript("key enter\nidle 10\n", {}, [&] {
    FillTextScreen();
    text = TextCopy();
    std::raise(sig);
  });
  EXPECT_EQ(result.exitCode, code);
  EXPECT_EQ(video::GetMode(), 3);
  EXPECT_EQ(TextCopy(), text);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndingTest,
                         ::testing::Values(std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}, std::pair{SIGINT, 255}));

}  // namespace
