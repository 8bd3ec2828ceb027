// Popups and the boxes built on them: the saved rectangles, the bevel
// frame, the confirmation, error and about boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/bios_keyboard.h"
#include "platform/dos_console.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/about_text.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "screen/video_surface.h"
#include "support/callback_host.h"
#include "support/editor_setup.h"
#include "support/font_file.h"
#include "support/script_run.h"
#include "support/start_screen.h"

namespace {

namespace video = platform::video;
namespace bios = platform::bios;
namespace heap = platform::heap;
using platform::PcKey;
using screen::DrawColor;
using testing_support::CallbackHost;
using video::frameBuffer;
using video::kScreenHeight;
using video::kScreenWidth;

using Frame = std::vector<uint8_t>;

// The two pointers pick the vector's range constructor, so the result is a copy of its own that
// later drawing does not change.
Frame FrameCopy() { return {frameBuffer, frameBuffer + video::kFrameBytes}; }
// There is no bounds check: f must hold a whole frame, so a Frame filled in by a callback has to
// be known to be non-empty before it is read here.
uint8_t At(const Frame& f, int x, int y) { return f[y * kScreenWidth + x]; }

// The horizontal period is 317, not the row width 320, so the pattern shifts from row to row and a
// block put back in the wrong place shows. Pixel (0, 0) is 0, (1, 0) is 13, and (0, 1) is i = 320:
// 3 * 13 + 1 = 40. The result depends on nothing else, so a second call gives the same frame
// again.
void FillWithPattern() {
  for (int i = 0; i < video::kFrameBytes; ++i) frameBuffer[i] = static_cast<uint8_t>((i % 317) * 13 + i / 320);
}

// The reset on both sides of a test is what separates the tests: some of them set a heap budget or
// leave a box on the screen and do not undo it themselves.
class PopupTest : public ::testing::Test {
 protected:
  // The pattern goes in last, so that background_ is exactly what a test finds, whatever the reset
  // and the mode change left in the frame buffer.
  void SetUp() override {
    app::ResetMachine();
    screen::EnterGraphics();
    FillWithPattern();
    background_ = FrameCopy();
  }
  void TearDown() override { app::ResetMachine(); }

  // The frame as it was before the test drew anything, the reference for "put back".
  Frame background_;
};

TEST_F(PopupTest, ClosingPutsBackEveryPixelOverWhatWasDrawnInside) {
  // Heap use is compared with this starting value, so the test does not depend on what else is
  // allocated.
  size_t heapBefore = heap::BytesInUse();
  ASSERT_TRUE(screen::OpenPopup(10, 20, 100, 50));
  EXPECT_EQ(screen::PopupCount, 1);
  // One byte a pixel and six more for the saved rectangle, 5006 bytes here, and the list node on
  // top.
  EXPECT_EQ(heap::BytesInUse(), heapBefore + 100 * 50 + 6 + sizeof(screen::PopupNode));
  DrawColor = 1;
  screen::FillRect(10, 20, 100, 50);
  // The frame is given 99, not 100, because BevelFrame draws one column more than its width: x =
  // 10 with 99 reaches column 109, the last one the popup saved.
  screen::BevelFrame(10, 20, 99, 50);
  screen::ClosePopup();
  EXPECT_EQ(FrameCopy(), background_);
  EXPECT_EQ(screen::PopupCount, 0);
  EXPECT_EQ(screen::PopupStack, nullptr);
  EXPECT_EQ(heap::BytesInUse(), heapBefore);
}

TEST_F(PopupTest, NestedPopupsCloseInReverseOrder) {
  ASSERT_TRUE(screen::OpenPopup(50, 50, 120, 60));
  screen::BevelFrame(50, 50, 119, 60);
  // The second popup overlaps the first in columns 100..169 and rows 80..109, so what it saves
  // includes part of the first box. Only closing the inner one first can bring back this picture
  // and then the background.
  Frame withOuter = FrameCopy();
  ASSERT_TRUE(screen::OpenPopup(100, 80, 120, 60));
  screen::BevelFrame(100, 80, 119, 60);
  EXPECT_EQ(screen::PopupCount, 2);
  screen::ClosePopup();
  EXPECT_EQ(FrameCopy(), withOuter);
  screen::ClosePopup();
  EXPECT_EQ(FrameCopy(), background_);
  screen::ClosePopup();  // nothing open: nothing happens
  EXPECT_EQ(FrameCopy(), background_);
  EXPECT_EQ(screen::PopupCount, 0);
}

TEST_F(PopupTest, OpenWithoutRoomPushesNothing) {
  // One byte less than the 5006 that the saved rectangle takes, before the list node is counted.
  heap::SetBudget(heap::BytesInUse() + 100 * 50 + 5);
  EXPECT_FALSE(screen::OpenPopup(10, 20, 100, 50));
  EXPECT_EQ(screen::PopupCount, 0);
  EXPECT_EQ(screen::PopupStack, nullptr);
}

TEST_F(PopupTest, PopupReachingPastTheScreenRestoresWhatIsOnIt) {
  // Of columns 300..399 and rows 190..289 only 20 columns and 10 rows are on the screen. The
  // comparison of the whole frame would also show pixels put back on a wrong row.
  ASSERT_TRUE(screen::OpenPopup(300, 190, 100, 100));
  DrawColor = 3;
  screen::FillRect(300, 190, 20, 10);
  screen::ClosePopup();
  EXPECT_EQ(FrameCopy(), background_);
}

TEST_F(PopupTest, BevelFrameColoursAndExtent) {
  // The width counts differently from the height: columns run from x to x + width inclusive
  // (60..260), rows from y to y + height - 1 (50..149). Callers that save the background under a
  // frame need one column more than the frame's width.
  screen::BevelFrame(60, 50, 200, 100);
  EXPECT_EQ(DrawColor, 45);
  Frame f = FrameCopy();
  EXPECT_EQ(At(f, 60, 50), 40) << "top-left corner";
  for (int x = 61; x < 260; ++x) EXPECT_EQ(At(f, x, 50), 40) << "top edge at " << x;
  // Row 149 is left out because the bottom edge owns it, its left corner included; the right edge
  // likewise owns column 260 from the top row down.
  for (int y = 51; y < 149; ++y) {
    EXPECT_EQ(At(f, 60, y), 40) << "left edge at " << y;
    EXPECT_EQ(At(f, 259, y), 43) << "column 259 at " << y;
    EXPECT_EQ(At(f, 150, y), 43) << "inside at " << y;
  }
  for (int y = 50; y < 150; ++y) EXPECT_EQ(At(f, 260, y), 45) << "right edge at " << y;
  for (int x = 60; x < 260; ++x) EXPECT_EQ(At(f, x, 149), 45) << "bottom edge at " << x;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= 60 && x <= 260 && y >= 50 && y <= 149) continue;
      ASSERT_EQ(At(f, x, y), At(background_, x, y)) << "outside at " << x << "," << y;
    }
}

// --- The confirmation box ---

constexpr const char* kUndoQuestion = "UNDO SPRITE - ARE YOU SURE?";

// A keystroke typed with the given modifiers held.
std::function<void()> Type(std::vector<PcKey> modifiers, PcKey key) {
  // The lambda copies the modifiers and the key, so it can run long after Type has returned. The
  // modifiers go up only after the key is down, so the keystroke is made with them held.
  return [=] {
    for (PcKey m : modifiers) bios::PressKey(m);
    bios::PressKey(key);
    for (PcKey m : modifiers) bios::ReleaseKey(m);
  };
}

// Whether the pixels of the rectangle (x0, y0)..(x1, y1) of the frame are
// all colour 43, but for those in the given text cells (a text of n
// characters at (x, y) covers columns x .. x + 6n and rows y .. y + 6, its
// shadow included), which may also be ink (15) or shadow (0).
struct TextCells {
  // For example, 27 characters at x = 80 cover columns 80..242.
  int x, y, n;
};
::testing::AssertionResult PlainInsideBut(const Frame& f, int x0, int y0, int x1, int y1,
                                          const std::vector<TextCells>& texts) {
  // It stops at the first wrong pixel and names it. Colour 43 is accepted inside a text cell too,
  // so this does not prove that the text is there; the callers compare the text itself separately.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      bool text = false;
      for (const TextCells& t : texts) text = text || (x >= t.x && x <= t.x + 6 * t.n && y >= t.y && y <= t.y + 6);
      uint8_t p = At(f, x, y);
      if (text ? (p != 43 && p != 15 && p != 0) : p != 43)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int{p};
    }
  return ::testing::AssertionSuccess();
}

TEST_F(PopupTest, ConfirmBoxGeometryForTheUndoQuestion) {
  CallbackHost host;
  Frame shown;
  std::string text;
  // The action runs while the box waits for its key. The picture has to be taken there, since the
  // box is gone again when ConfirmBox returns.
  host.actions.push_back([&] {
    shown = FrameCopy();
    text = testing_support::TextAt(80, 94, 27);
    // The whole screen is overwritten while the box is open. After closing, a pixel that is not 99
    // was put back by the popup, which shows the exact extent of the saved rectangle.
    std::memset(frameBuffer, 99, sizeof frameBuffer);
    bios::PressKey(PcKey::Y);
  });
  EXPECT_TRUE(screen::ConfirmBox(90, kUndoQuestion));
  EXPECT_EQ(DrawColor, 15);
  Frame after = FrameCopy();
  // The text is 27 * 6 = 162 columns wide. The box starts at 154 - 81 = 73, its frame is 162 + 13
  // = 175 wide, and the text begins 7 columns in, at 80.
  ASSERT_FALSE(shown.empty());

  // The frame (73, 90, 175, 13): columns 73..248, rows 90..102.
  EXPECT_EQ(At(shown, 73, 90), 40);
  EXPECT_EQ(At(shown, 247, 90), 40);
  // The left edge ends at row 101; the corner below it already has the bottom edge's colour.
  EXPECT_EQ(At(shown, 73, 101), 40);
  EXPECT_EQ(At(shown, 73, 102), 45);
  EXPECT_EQ(At(shown, 247, 102), 45);
  for (int y = 90; y <= 102; ++y) EXPECT_EQ(At(shown, 248, y), 45) << "right edge at " << y;

  // The text at (80, 94), in 15 with its shadow, on the colour-43 inside.
  EXPECT_EQ(text, kUndoQuestion);
  EXPECT_TRUE(PlainInsideBut(shown, 74, 91, 247, 101, {{80, 94, 27}}));

  // Nothing outside the box was drawn, and closing put back exactly the
  // popup (73, 90, 176, 13).
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // 176 columns, 73..248: the frame's width and the one column it draws beyond it.
      bool inBox = x >= 73 && x <= 248 && y >= 90 && y <= 102;
      if (!inBox) {
        ASSERT_EQ(At(shown, x, y), At(background_, x, y)) << "drawn outside at " << x << "," << y;
      }
      ASSERT_EQ(At(after, x, y), inBox ? At(background_, x, y) : 99) << "after closing, at " << x << "," << y;
    }
  EXPECT_EQ(screen::PopupCount, 0);
}

TEST_F(PopupTest, ConfirmBoxTakesTheYKeyWithAnyModifiersAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<PcKey> modifiers;
    PcKey key;
    bool yes;
  };
  // Ctrl+Y and Alt+Y do not arrive as the character "y", so these cases hold only if the answer
  // goes by the key and not by the character.
  const Case cases[] = {
      {"y", {}, PcKey::Y, true},
      {"left shift y", {PcKey::LShift}, PcKey::Y, true},
      {"right shift y", {PcKey::RShift}, PcKey::Y, true},
      {"ctrl y", {PcKey::LCtrl}, PcKey::Y, true},
      {"alt y", {PcKey::LAlt}, PcKey::Y, true},
      {"ctrl alt y", {PcKey::RCtrl, PcKey::RAlt}, PcKey::Y, true},
      {"n", {}, PcKey::N, false},
      {"enter", {}, PcKey::Enter, false},
      {"esc", {}, PcKey::Esc, false},
      {"space", {}, PcKey::Space, false},
      {"t (next to y)", {}, PcKey::T, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same background, even if the one before it failed and left
    // something behind.
    FillWithPattern();
    // A new host for each case, so that its count of waits starts at zero and no action is left
    // over.
    CallbackHost host;
    host.actions.push_back(Type(c.modifiers, c.key));
    EXPECT_EQ(screen::ConfirmBox(90, kUndoQuestion), c.yes);
    // One wait in each case, the refusals too: the first keystroke ends the box, whichever it is,
    // and is taken out of the buffer.
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(bios::BufferedKeystrokes(), 0);
    EXPECT_EQ(FrameCopy(), background_);
  }
}

TEST_F(PopupTest, ConfirmBoxIsNotEndedByAModifierAlone) {
  // A modifier makes no keystroke, so the box waits again after each of the first two actions and
  // ends only at the third. Shift and Alt are still down when Y comes, which does not change the
  // answer.
  CallbackHost host;
  host.actions.push_back([] { bios::PressKey(PcKey::LShift); });
  host.actions.push_back([] { bios::PressKey(PcKey::LAlt); });
  host.actions.push_back([] { bios::PressKey(PcKey::Y); });
  EXPECT_TRUE(screen::ConfirmBox(90, kUndoQuestion));
  EXPECT_EQ(host.waits, 3);
}

TEST_F(PopupTest, ConfirmBoxWithoutRoomStillAsksAndLeavesItsPicture) {
  CallbackHost host;
  host.actions.push_back(Type({}, PcKey::Y));
  // The rectangle under this box needs 176 * 13 + 6 = 2294 bytes, so 100 are too few. The question
  // is asked all the same, but with no popup to close nothing puts the background back.
  heap::SetBudget(heap::BytesInUse() + 100);
  EXPECT_TRUE(screen::ConfirmBox(90, kUndoQuestion));
  Frame f = FrameCopy();
  EXPECT_EQ(At(f, 73, 90), 40);
  EXPECT_EQ(At(f, 248, 102), 45);
  // Row 92 is inside the frame but above the text, which begins at row 94, so the plain inside
  // colour must be there.
  EXPECT_EQ(At(f, 150, 92), 43);
}

TEST_F(PopupTest, OverlongBoxTextStaysOnTheScreen) {
  CallbackHost host;
  Frame shown;
  host.actions.push_back([&] {
    shown = FrameCopy();
    bios::PressKey(PcKey::N);
  });
  // 80 characters are 480 columns, more than the screen is wide; centred like the others, the box
  // would start at 154 - 240 = -86. Drawing that ran over the edge of a row would show up in other
  // rows.
  EXPECT_FALSE(screen::ConfirmBox(90, std::string(80, 'W')));
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (y < 90 || y > 103) {
        ASSERT_EQ(At(shown, x, y), At(background_, x, y)) << x << "," << y;
      }
  EXPECT_EQ(FrameCopy(), background_);
}

// --- The error box ---

TEST_F(PopupTest, ErrorBoxBeepsOnceAndWaitsForAKey) {
  CallbackHost host;
  Frame shown;
  // The error box reads the shift flags over and over while it looks for a keystroke. The first
  // read comes after the box is drawn, so the picture is taken there; Enter goes down during the
  // third, and that same round must find it.
  host.onShiftRead = [&] {
    if (host.shiftReads == 1) shown = FrameCopy();
    if (host.shiftReads == 3) bios::PressKey(PcKey::Enter);
  };
  std::string out;
  platform::dos::CaptureStdout(&out);
  screen::ErrorBox(90, "ERROR - CAN NOT DELETE FONT.");
  // The capture ends before the checks, so that nothing else lands in out.
  platform::dos::CaptureStdout(nullptr);
  EXPECT_EQ(out, "\a");
  // The BIOS beep: 1,193,180 Hz / 1331 for 31/64 s, then 1/64 s quiet,
  // all before the box waits for its key.
  using Sound = CallbackHost::Sound;
  using HoldMade = CallbackHost::HoldMade;
  // 1,193,180 / 1331 is 896.46 and 31/64 s is 484.375 ms, both cut to whole numbers. With the
  // quiet 1/64 s the program is held for 32/64 s, which is the 500 ms below.
  EXPECT_EQ(host.sounds, (std::vector<Sound>{{896, 484, 0}}));
  EXPECT_EQ(host.holds, (std::vector<HoldMade>{{500, 0}}));
  EXPECT_EQ(host.shiftReads, 3);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);
  // 28 characters: the box starts at column 154 - 84 = 70.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(At(shown, 70, 90), 40);
  // The frame is 28 * 6 + 13 = 181 wide, so its right edge is 181 columns after its left one.
  EXPECT_EQ(At(shown, 70 + 181, 102), 45);
  EXPECT_EQ(FrameCopy(), background_);
  EXPECT_EQ(DrawColor, 15);
}

// The keyboard interrupt goes on while the beep holds the program: a key
// typed then is in the buffer when the box looks, and closes it at once.
TEST_F(PopupTest, AKeyTypedWhileTheBeepSoundsClosesTheErrorBox) {
  CallbackHost host;
  host.onHold = [] { bios::PressKey(PcKey::Enter); };
  host.onShiftRead = [&] {
    if (host.shiftReads == 3) bios::PressKey(PcKey::Esc);  // so that a lost key cannot hang the test
  };
  screen::ErrorBox(90, "ERROR - OUT OF MEMORY.");
  EXPECT_EQ(host.holds.size(), 1u);
  // A single read: Enter was already waiting when the box first looked, so the Esc of the third
  // read was not needed.
  EXPECT_EQ(host.shiftReads, 1);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);
  EXPECT_EQ(FrameCopy(), background_);
}

TEST_F(PopupTest, ErrorBoxClosesAtOnceWhileAModifierIsHeld) {
  CallbackHost host;
  // Pressed before the box opens. Ctrl alone makes no keystroke, so it is the non-zero shift flags
  // at the first read that end the box, unlike the confirmation box, which waits on through
  // modifiers.
  bios::PressKey(PcKey::RCtrl);
  std::string out;
  platform::dos::CaptureStdout(&out);
  screen::ErrorBox(90, "ERROR - OUT OF MEMORY.");
  platform::dos::CaptureStdout(nullptr);
  EXPECT_EQ(out, "\a");
  EXPECT_EQ(host.shiftReads, 1);
  EXPECT_EQ(host.waits, 0);
  EXPECT_EQ(FrameCopy(), background_);
}

// --- The about box, shown at start-up ---

class AboutBoxTest : public ::testing::Test {
 protected:
  // There is no SetUp because each script run starts the editor itself. The tests look at the
  // frame buffer after the run, so the reset has to wait until they are done.
  void TearDown() override { app::ResetMachine(); }
};

TEST_F(AboutBoxTest, ShownAtStartWithItsFrameAndLines) {
  // The lines, centred on column 160, 12 rows apart from row 61.
  ASSERT_EQ(screen::kAboutLines[0].size(), 24u);
  ASSERT_EQ(screen::kAboutLines[2].size(), 32u);
  std::vector<TextCells> cells;
  for (int i = 0; i < screen::kAboutLineCount; ++i) {
    auto n = static_cast<int>(screen::kAboutLines[i].size());
    // With 33 characters a line starts at 160 - 99 = 61 and its cells end at 61 + 198 = 259,
    // exactly the inside of the frame; one more would touch the edges.
    EXPECT_LE(n, 33) << "line " << i << " leaves the frame";
    cells.push_back({i == 0 ? 88 : i == 2 ? 64 : 160 - 3 * n, 61 + 12 * i, n});
  }
  Frame shown;
  std::vector<std::string> lines;
  // The callback runs with the box on the screen, before the script's Enter closes it.
  auto result = testing_support::RunScriptAfterStart("key enter\n", [&] {
    shown = FrameCopy();
    for (const TextCells& c : cells) lines.push_back(testing_support::TextAt(c.x, c.y, c.n));
  });
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_FALSE(shown.empty());

  for (int x = 60; x < 260; ++x) EXPECT_EQ(At(shown, x, 50), 40) << "top row at " << x;
  for (int y = 50; y < 149; ++y) EXPECT_EQ(At(shown, 60, y), 40) << "left edge at " << y;
  for (int y = 50; y < 150; ++y) EXPECT_EQ(At(shown, 260, y), 45) << "right edge at " << y;
  for (int y = 51; y < 149; ++y) EXPECT_EQ(At(shown, 259, y), 43) << "column 259 at " << y;
  for (int x = 60; x <= 260; ++x) EXPECT_EQ(At(shown, x, 149), 45) << "bottom row at " << x;

  for (int i = 0; i < screen::kAboutLineCount; ++i) EXPECT_EQ(lines[i], screen::kAboutLines[i]) << "line " << i;
  EXPECT_TRUE(PlainInsideBut(shown, 61, 51, 259, 148, cells));
}

TEST_F(AboutBoxTest, AnyKeyClosesItLeavingTheStartScreen) {
  // Esc is here because in the editor itself it asks for the exit. Code 0 is the end of the
  // script, so the Esc that closed the box did not go on to the editor.
  for (const char* key : {"enter", "q", "f2", "esc"}) {
    SCOPED_TRACE(key);
    auto result = testing_support::RunScript(std::string("key ") + key + "\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(FrameCopy(), testing_support::StartScreen());
    EXPECT_EQ(screen::PopupCount, 0);
  }
}

TEST_F(AboutBoxTest, AModifierHeldAtStartClosesItAtOnce) {
  // The script has no keystroke at all; the held Shift alone must close the box.
  auto result = testing_support::RunScript("hold lshift\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(FrameCopy(), testing_support::StartScreen());
}

TEST_F(AboutBoxTest, WithoutRoomForItsPopupItsPictureStays) {
  testing_support::ScratchDirectory dir;
  dir.WriteFile(screen::kTextFontFileName, testing_support::BuiltFontFile());
  // The five blocks, the saved text screen and the font, and less than the
  // 201 x 100 rectangle under the box.
  app::RunOptions options;
  // The 20,000 bytes left over are less than the 201 * 100 = 20,100 pixels under the box, so its
  // popup cannot be opened while the rest of the start-up still fits.
  options.heapLimit = 70'400 + 4'000 + 9'216 + 20'000;
  auto result = testing_support::RunScript("key enter\n", options);
  EXPECT_EQ(result.exitCode, 0);
  Frame f = FrameCopy();
  EXPECT_EQ(At(f, 60, 50), 40);
  EXPECT_EQ(At(f, 260, 100), 45);
  EXPECT_EQ(At(f, 259, 60), 43);
  EXPECT_EQ(At(f, 64, 149), 45);
  EXPECT_EQ(At(f, 5, 5), 64) << "the editor went on to its first pass";
}

}  // namespace
