// The scrolls and mirrors, through their keys in a started editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/editor_setup.h"

namespace {

using namespace testing_support;

// A sprite in which no two pixels share a colour pattern by symmetry.
SpritePixels Asymmetric() {
  SpritePixels s;
  // Colours stay in 1 to 35: at (3, 3) the sum is 21 + 39 + 9 = 69, 69 % 35 is 34, and the pixel
  // gets 35. Colour 0 never occurs, so a pixel set to 0 always differs from the sprite.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) s[y * 16 + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13 + x * y) % 35);
  return s;
}

// new(x, y) = old(from(x, y)).
SpritePixels Moved(const SpritePixels& old, const std::function<std::pair<int, int>(int, int)>& from) {
  SpritePixels s;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // `from` names the source of each new pixel, so a move that looks like +1 here shifts the
      // picture by -1. With (y + 1) % 16, new row 15 comes from old row 0: the picture goes up and
      // its top row wraps to the bottom.
      auto [fx, fy] = from(x, y);
      s[y * 16 + x] = old[fy * 16 + fx];
    }
  return s;
}

EditorRun RunOnAsymmetric(const std::string& script) {
  EditorStart start;
  // Slot 1 and the undo copy each hold one flat colour, 5 and 77, so a write that strays into
  // either shows up.
  start.slots = {{0, Asymmetric()}, {1, Filled(5)}};
  start.lastSlot = 1;
  start.cursorX = 4;
  start.cursorY = 9;
  start.currentColor = 33;
  start.undo = Filled(77);
  return RunEditor(start, script);
}

TEST(Transforms, EachKeyMovesThePixelsAsAWhole) {
  struct Case {
    const char* key;
    std::function<std::pair<int, int>(int, int)> from;
  };
  // Adding 15 modulo 16 is a step of -1 that never goes negative: row 0 reads from row 15.
  const Case cases[] = {
      {"i", [](int x, int y) { return std::pair{x, (y + 1) % 16}; }},
      {"m", [](int x, int y) { return std::pair{x, (y + 15) % 16}; }},
      {"j", [](int x, int y) { return std::pair{(x + 1) % 16, y}; }},
      {"k", [](int x, int y) { return std::pair{(x + 15) % 16, y}; }},
      {"f5", [](int x, int y) { return std::pair{15 - x, y}; }},
      {"f6", [](int x, int y) { return std::pair{x, 15 - y}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EditorRun run = RunOnAsymmetric(std::string("key ") + c.key + "\n");
    SpritePixels expected = Moved(Asymmetric(), c.from);
    EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(expected));
    // No question, no undo copy, the other slot and the editor state alone.
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(UndoPixels(), Filled(77));
    EXPECT_EQ(SlotPixels(1), Filled(5));
    // The screen must agree with the slot too; the first wrong pixel ends the whole test.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_TRUE(ScreenShowsPixel(x, y, expected[y * 16 + x])) << x << "," << y;
  }
}

TEST(Transforms, SequencesThatGiveTheSpriteBack) {
  std::string sixteen[4];
  const char* keys[4] = {"i", "m", "j", "k"};
  // Sixteen wrapping steps on a side of 16 are a full turn, so a scroll that dropped its edge row
  // or column would fail here.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 16; ++i) sixteen[k] += std::string("key ") + keys[k] + "\n";
  for (const std::string& script : {sixteen[0], sixteen[1], sixteen[2], sixteen[3], std::string("key i\nkey m\n"),
                                    std::string("key j\nkey k\n"), std::string("key f5\nkey f5\n"),
                                    std::string("key f6\nkey f6\n")}) {
    SCOPED_TRACE(script);
    RunOnAsymmetric(script);
    EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(Asymmetric()));
  }
}

TEST(Transforms, BothMirrorsTurnTheSpriteHalfRound) {
  RunOnAsymmetric("key f5\nkey f6\n");
  EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(Moved(Asymmetric(), [](int x, int y) { return std::pair{15 - x, 15 - y}; })));
}

TEST(Transforms, UndoAfterPlotAndScrollGivesTheSpriteFromBeforeThePlot) {
  EditorStart start;
  start.slots = {{0, Asymmetric()}};
  start.cursorX = 3;
  start.cursorY = 3;
  // Colour 0 is not in the sprite, so a plotted pixel left behind would show in the comparison.
  start.currentColor = 0;
  RunEditor(start, "key ins\nkey k\nkey alt+u\nkey y\n");
  EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(Asymmetric()));
}

}  // namespace
