// The fill, outline, colour change, spray and blend, driven through the
// key map of a started editor; results read back from the bank and screen.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/dac.h"
#include "sprites/painting_tools.h"
#include "support/editor_setup.h"

namespace {

using namespace testing_support;

// Each test loads sprite 0, sets the cursor and colour, feeds a key script to a fresh editor and
// compares what is left in the slot, the undo buffer and on the screen. Fill, outline and colour
// change ask a question first, so their scripts carry an answer; spray and blend act at once. This
// struct holds one run of a confirmed tool, with the sprite before and after it, and ExpectTool
// plays it. The spray and blend tests set up their own runs, as their results depend on a random
// source and on the palette.
struct ToolCase {
  const char* name;
  SpritePixels before;
  uint8_t cursorX, cursorY, colour;
  SpritePixels after;
};

// Runs one confirmed tool on slot 0 and checks the sprite, the screen and
// the undo copy.
void ExpectTool(const char* keys, const ToolCase& c) {
  SCOPED_TRACE(c.name);
  EditorStart start;
  start.slots = {{0, c.before}};
  start.cursorX = c.cursorX;
  start.cursorY = c.cursorY;
  start.currentColor = c.colour;
  // The y answers the tool's question; without it the sprite would stay as loaded.
  EditorRun run = RunEditor(start, std::string("key ") + keys + "\nkey y\n");
  EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(c.after));
  // The undo buffer must hold the sprite from before the tool, even where the tool leaves the
  // picture as it was.
  EXPECT_EQ(Drawing(UndoPixels()), Drawing(c.before));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_TRUE(ScreenShowsPixel(x, y, c.after[y * 16 + x])) << "screen at " << x << "," << y;
}

// In these pictures a dot is colour 0, # is the mark colour 255, and a is 10. The gaps in the
// walls lie alternately right and left, so a fill from the bottom right corner has to wind its way
// up.
const SpritePixels Walls = Picture({
    "111111111111111.", "................", ".111111111111111", "................",
    "111111111111111.", "................", ".111111111111111", "................",
    "111111111111111.", "................", ".111111111111111", "................",
    "111111111111111.", "................", ".111111111111111", "................",
});

// More than 32 steps leftward or upward from the cursor the fill stops.
const SpritePixels WallsFilled = Picture({
    "111111111111111.", "................", ".111111111111111", "................",
    "111111111111111.", "................", ".111111111111111", "................",
    "111111111111111.", "................", ".111111111111111", "..99999999999999",
    "1111111111111119", "9999999999999999", "9111111111111111", "9999999999999999",
});

// Column 7 and the right half of row 8 are walls. The cursor starts in the left room; the bottom
// right room holds no mark and must stay empty.
const SpritePixels ThreeRooms = Picture({
    ".......1........", ".......1........", ".......1........", ".......1...#....",
    ".......1........", ".......1........", ".......1........", ".......1........",
    ".......111111111", ".......1........", ".......1........", ".......1........",
    ".......1........", ".......1........", ".......1........", ".......1........",
});

// The mark in the top right room spreads the fill there too.
const SpritePixels ThreeRoomsFilled = Picture({
    "9999999199999999", "9999999199999999", "9999999199999999", "9999999199999999",
    "9999999199999999", "9999999199999999", "9999999199999999", "9999999199999999",
    "9999999111111111", "99999991........", "99999991........", "99999991........",
    "99999991........", "99999991........", "99999991........", "99999991........",
});

// The mark at (5, 2) sits between two 3s and serves as the cursor position of one case; the other
// three marks touch only zeros.
const SpritePixels Marks = Picture({
    "#...............", "....33..........", "....3#3.........", "....33..........",
    "................", "................", "..........#.....", "................",
    "................", "................", "................", "................",
    "................", "................", "...............#", "................",
});

const SpritePixels MarksFilled = Picture({
    "9...............", "....33..........", "....393.........", "....33..........",
    "................", "................", "..........9.....", "................",
    "................", "................", "................", "................",
    "................", "................", "...............9", "................",
});

// Filling from a zero with colour 0 puts the region back as it was, so the vanished marks are the
// only difference.
const SpritePixels MarksCleared = Picture({
    "................", "....33..........", "....3.3.........", "....33..........",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
});

// The 3 at (2, 3) has a 4 on each of its four sides. The other 3, at (1, 1), is not connected to
// it and must survive the fill.
const SpritePixels Lonely = Picture({
    "................", ".3..............", "..4.............", ".434............",
    "..4.............", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
});

const SpritePixels LonelyFilled = Picture({
    "................", ".3..............", "..4.............", ".494............",
    "..4.............", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
});

// The walls show the limit. From (15, 15) it is 15 steps left and 2 up to row 13, making 17;
// running right along that row costs nothing. Two more up to row 11 make 19, which leaves 13 steps
// left, so the fill ends at column 15 - 13 = 2. The empty sprite needs at most 15 + 15 = 30 steps
// and is filled completely.
TEST(FloodFill, FillsTheRegionItReachesInThirtyTwoPasses) {
  const ToolCase cases[] = {
      {"empty sprite from the far corner", Filled(0), 15, 15, 9, Filled(9)},
      {"walls with alternating gaps", Walls, 15, 15, 9, WallsFilled},
      {"a mark in an unconnected room", ThreeRooms, 0, 0, 9, ThreeRoomsFilled},
      {"cursor on a mark fills exactly the marks", Marks, 5, 2, 9, MarksFilled},
      {"fill colour equal to the seed changes only marks", Marks, 8, 8, 0, MarksCleared},
      {"a pixel without neighbours of its colour", Lonely, 2, 3, 9, LonelyFilled},
  };
  for (const ToolCase& c : cases) ExpectTool("alt+f", c);
}

// Each triple is x, y and colour, with x and y from 0 to 15, as the index is not checked. The
// sprite comes in by value, so the caller's picture stays unchanged and can serve as the "before"
// of the same case.
SpritePixels With(SpritePixels sprite, std::initializer_list<std::array<int, 3>> pixels) {
  for (auto [x, y, c] : pixels) sprite[y * 16 + x] = static_cast<uint8_t>(c);
  return sprite;
}

// Only zeros directly above, below, left or right of a coloured pixel are outlined. Neighbours
// must not be found by index alone: the pixel (15, 7) has index 127, and 128 is already (0, 8) on
// the next row. Marks take the outline colour but get no outline of their own, so (4, 4) turns 7
// while the zeros around it stay.
TEST(Outline, MarksTheZerosBesideEveryColouredPixel) {
  // With no zero to outline, the two marks are the only pixels left to change.
  const SpritePixels noZeros = With(Filled(4), {{3, 3, 255}, {10, 12, 255}});
  const ToolCase cases[] = {
      {"a single pixel", With(Filled(0), {{7, 7, 5}}), 0, 0, 9,
       With(Filled(0), {{7, 7, 5}, {7, 6, 9}, {7, 8, 9}, {6, 7, 9}, {8, 7, 9}})},
      {"a pixel in the corner", With(Filled(0), {{0, 0, 5}}), 8, 8, 9, With(Filled(0), {{0, 0, 5}, {1, 0, 9}, {0, 1, 9}})},
      {"a pixel on the right edge does not wrap", With(Filled(0), {{15, 7, 5}}), 0, 0, 9,
       With(Filled(0), {{15, 7, 5}, {14, 7, 9}, {15, 6, 9}, {15, 8, 9}})},
      {"a pixel on the left edge does not wrap", With(Filled(0), {{0, 7, 5}}), 0, 0, 9,
       With(Filled(0), {{0, 7, 5}, {1, 7, 9}, {0, 6, 9}, {0, 8, 9}})},
      {"outline colour 0 clears the marks", Marks, 0, 0, 0, MarksCleared},
      {"marks are no sources; old marks take the colour", With(Filled(0), {{4, 4, 255}, {9, 9, 3}}), 0, 0, 7,
       With(Filled(0), {{4, 4, 7}, {9, 9, 3}, {8, 9, 7}, {10, 9, 7}, {9, 8, 7}, {9, 10, 7}})},
      {"a sprite without zeros changes only its marks", noZeros, 0, 0, 9, With(Filled(4), {{3, 3, 9}, {10, 12, 9}})},
      {"a filled square gets a ring, not its corners", Picture({
           "................", "................", "................", "................",
           "................", "................", "......33........", "......33........",
           "................", "................", "................", "................",
           "................", "................", "................", "................"}),
       0, 0, 2, Picture({
           "................", "................", "................", "................",
           "................", "......22........", ".....2332.......", ".....2332.......",
           "......22........", "................", "................", "................",
           "................", "................", "................", "................"})},
  };
  for (const ToolCase& c : cases) ExpectTool("alt+o", c);
}

TEST(ColorChange, RecoloursEveryPixelOfTheColourUnderTheCursor) {
  // The 3s are scattered so that most of them are not connected to the cursor's pixel at (4, 2),
  // since this tool goes by colour and not by region. The 4 and the mark in the bottom row must
  // stay: unlike fill and outline, the colour change does not recolour marks.
  const SpritePixels mixed = Picture({
      "3..3............", "................", "....33..........", "...........4....",
      "................", "................", "..........3.....", "................",
      "................", "................", "................", "................",
      "................", "................", "...............3", "#...............",
  });
  const SpritePixels changed = Picture({
      "a..a............", "................", "....aa..........", "...........4....",
      "................", "................", "..........a.....", "................",
      "................", "................", "................", "................",
      "................", "................", "...............a", "#...............",
  });
  const ToolCase cases[] = {
      {"from the colour under the cursor", mixed, 4, 2, 10, changed},
      {"from and to the same colour", mixed, 4, 2, 3, mixed},
      {"from zero", With(Filled(0), {{2, 2, 6}}), 0, 0, 5, With(Filled(5), {{2, 2, 6}})},
  };
  for (const ToolCase& c : cases) ExpectTool("alt+n", c);
}

// A declined question changes nothing: not the sprite, not the undo buffer.
TEST(PaintingTools, DeclinedQuestionChangesNothing) {
  // The mark at (3, 3) makes a fill or outline that ran anyway visible.
  const SpritePixels sprite = With(Filled(0), {{7, 7, 5}, {3, 3, 255}});
  // The undo buffer starts with a colour that is not in the sprite, so a copy taken before the
  // answer was known would show.
  const SpritePixels marker = Filled(77);
  struct Case {
    const char* keys;
    const char* question;
  };
  const Case cases[] = {
      {"alt+f", "FILL PAINT - ARE YOU SURE?"},
      {"alt+o", "OUT LINE - ARE YOU SURE?"},
      {"alt+n", "COLOR CHANGE - ARE YOU SURE?"},
  };
  for (const Case& c : cases)
    for (const char* answer : {"n", "esc", "enter"}) {
      SCOPED_TRACE(std::string(c.keys) + " answered " + answer);
      EditorStart start;
      start.slots = {{0, sprite}};
      start.cursorX = 7;
      start.cursorY = 7;
      start.currentColor = 9;
      start.undo = marker;
      EditorRun run = RunEditor(start, std::string("key ") + c.keys + "\nkey " + answer + "\n");
      EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(sprite));
      EXPECT_EQ(UndoPixels(), marker);
      // Exactly one box may have appeared, which also shows that the key reached its tool.
      EXPECT_EQ(run.boxes, std::vector<std::string>{c.question});
    }
}

TEST(PaintingTools, UndoAfterEachToolRestoresTheSprite) {
  const SpritePixels sprite = With(Filled(0), {{7, 7, 5}, {3, 3, 255}, {8, 7, 6}});
  // Spray and blend ask nothing, so their scripts have no y of their own. The y added below
  // belongs to the undo.
  for (const char* keys : {"key alt+f\nkey y", "key alt+o\nkey y", "key alt+n\nkey y", "key alt+r", "key slash"}) {
    SCOPED_TRACE(keys);
    EditorStart start;
    start.slots = {{0, sprite}};
    start.cursorX = 7;
    start.cursorY = 7;
    start.currentColor = 9;
    RunEditor(start, std::string(keys) + "\nkey alt+u\nkey y\n");
    EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(sprite));
  }
}

TEST(Spray, ChangesAtMostFivePixelsOfTheColourUnderTheCursor) {
  // Stripes of 3 and 4; the cursor is on a 3.
  SpritePixels stripes;
  // Even rows hold 3 and odd rows 4, so a spray that ignored the colour under the cursor would
  // soon hit a 4.
  for (int i = 0; i < 256; ++i) stripes[i] = (i / 16) % 2 == 0 ? 3 : 4;
  EditorStart start;
  start.slots = {{0, stripes}};
  start.currentColor = 9;
  start.undo = Filled(77);
  std::string script;
  const int sprays = 6;
  for (int i = 0; i < sprays; ++i) script += "key alt+r\n";
  EditorRun run = RunEditor(start, script);
  SpritePixels after = SlotPixels(0);
  int changed = 0;
  for (int i = 0; i < 256; ++i) {
    // A pixel sprayed twice counts once, and picks that land on the wrong colour change nothing.
    // That is why the total has an upper bound, 5 x 6 = 30, and not an exact value.
    if (after[i] == stripes[i]) continue;
    ++changed;
    EXPECT_EQ(stripes[i], 3) << "pixel " << i << " did not hold the colour under the cursor";
    EXPECT_EQ(after[i], 9);
  }
  EXPECT_GT(changed, 0);
  EXPECT_LE(changed, 5 * sprays);
  EXPECT_TRUE(run.boxes.empty());
  // The undo copy is the sprite before the last spray.
  int undoDiffers = 0;
  // A copy from before the first spray could differ in up to 30 pixels, and an untouched buffer
  // full of 77 would differ in all 256.
  for (int i = 0; i < 256; ++i) undoDiffers += UndoPixels()[i] != after[i];
  EXPECT_LE(undoDiffers, 5);
}

TEST(Spray, PicksTheSamePositionsInEveryRun) {
  EditorStart start;
  start.currentColor = 9;
  const char* script = "key alt+r\nkey alt+r\nkey alt+r\n";
  RunEditor(start, script);
  SpritePixels first = SlotPixels(0);
  // The second run starts the editor again, and with it the random source, so the same three
  // sprays must hit the same pixels.
  RunEditor(start, script);
  EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(first));
  // Two sprites left empty would also be equal, so the first must have been painted.
  EXPECT_NE(first, Filled(0));
}

// Each of the 16 values is expected 1000 times in 16000 draws, and 150 either way is nearly five
// standard deviations. The reset fixes the sequence, so the counts are the same in every run.
TEST(Spray, TheRandomSourceIsUniformOverSixteenValues) {
  sprites::ResetPaintingTools();
  std::array<int, 16> counts{};
  const int draws = 16 * 1000;
  for (int i = 0; i < draws; ++i) {
    uint8_t v = sprites::SprayDraw();
    // The value indexes a 16-element array next, so a larger one has to end the test here.
    ASSERT_LT(v, 16);
    ++counts[v];
  }
  for (int v = 0; v < 16; ++v) {
    EXPECT_GT(counts[v], 850) << v;
    EXPECT_LT(counts[v], 1150) << v;
  }
  sprites::ResetPaintingTools();
  uint8_t firstAgain = sprites::SprayDraw();
  sprites::ResetPaintingTools();
  EXPECT_EQ(sprites::SprayDraw(), firstAgain);
}

// A palette in which the blends below have one right answer each.
class BlendTest : public ::testing::Test {
 protected:
  // The file holds 256 entries of three bytes, with red, green and blue each from 0 to 63. It is
  // written before the test body because the program loads its palette at start-up.
  void SetUp() override {
    std::string palette(768, '\0');
    auto set = [&](int i, int r, int g, int b) {
      palette[3 * i] = static_cast<char>(r);
      palette[3 * i + 1] = static_cast<char>(g);
      palette[3 * i + 2] = static_cast<char>(b);
    };
    // Entries not set below are pure green, far from the mixes of red and blue, so they cannot win
    // the search for the nearest colour.
    for (int i = 0; i < 256; ++i) set(i, 0, 63, 0);
    set(1, 63, 0, 0);
    set(2, 0, 0, 63);
    set(3, 32, 0, 32);  // where rounding up would land
    set(4, 31, 0, 31);  // the mean of 1 and 2, rounded down
    set(5, 31, 0, 31);  // the same again: the lower index wins
    set(6, 10, 20, 30);
    set(7, 10, 20, 30);
    set(224, 63, 0, 0);  // a cycling entry, red at start-up
    set(231, 0, 0, 63);  // rotated into 224 by the cycling
    dir.WriteFile("mervos.pal", palette);
  }

  // Blends `colour` into a lone pixel at (5, 6), index 6 * 16 + 5 = 101, and returns the entry it
  // became. The keys in `before` are played ahead of the blend. Every call also checks that the
  // screen shows the new pixel and that the undo buffer holds the old one.
  uint8_t BlendAt(uint8_t under, uint8_t colour, const std::string& before = "") {
    EditorStart start;
    start.slots = {{0, With(Filled(0), {{5, 6, under}})}};
    start.cursorX = 5;
    start.cursorY = 6;
    start.currentColor = colour;
    RunEditor(start, before + "key slash\n");
    EXPECT_TRUE(ScreenShowsPixel(5, 6, SlotPixels(0)[6 * 16 + 5]));
    EXPECT_EQ(UndoPixels()[6 * 16 + 5], under);
    return SlotPixels(0)[6 * 16 + 5];
  }

  // A member of the fixture, so the palette file stays in place for all the runs of one test.
  ScratchDirectory dir;
};

// The mean of 63 and 0 is 31.5. Rounded down, it gives (31, 0, 31), which entry 4 matches exactly;
// rounded up it would be entry 3. Swapping the two colours must not matter.
TEST_F(BlendTest, RedAndBlueGiveTheNearestEntryToTheirMeanRoundedDown) {
  EXPECT_EQ(BlendAt(1, 2), 4);
  EXPECT_EQ(BlendAt(2, 1), 4);
}

// Entries 6 and 7 are equal, as are 4 and 5. The search keeps the first best match, so a colour
// blended with itself can come back under a lower number.
TEST_F(BlendTest, AColourWithItselfGivesTheLowestEqualEntry) {
  EXPECT_EQ(BlendAt(7, 7), 6);
  EXPECT_EQ(BlendAt(5, 5), 4);
}

TEST_F(BlendTest, UsesThePaletteAsItWasAtStartUp) {
  // Enough passes of the main loop for one rotation of the cycling colours.
  uint8_t blended = BlendAt(224, 2, "idle 700\n");
  const uint8_t* shown = platform::dac::Entries() + 3 * 224;
  // Without a rotation both palettes would agree and the result would prove nothing, so this ends
  // the test.
  ASSERT_EQ(shown[0], 0) << "the colours have not cycled yet";
  ASSERT_EQ(shown[2], 63);
  EXPECT_EQ(blended, 4);
}

TEST_F(BlendTest, ChangesOnlyThePixelUnderTheCursor) {
  // Red surrounds a single blue pixel, so a blend that spilled over to its neighbours would show
  // against the expected picture.
  const SpritePixels sprite = With(Filled(1), {{5, 6, 2}});
  EditorStart start;
  start.slots = {{0, sprite}};
  start.cursorX = 5;
  start.cursorY = 6;
  start.currentColor = 1;
  EditorRun run = RunEditor(start, "key slash\n");
  EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(With(Filled(1), {{5, 6, 4}})));
  EXPECT_TRUE(run.boxes.empty());
}

}  // namespace

namespace {

using namespace testing_support;

// The keys match only with exactly their modifiers held. With left Shift
// the pen plots at the cursor, and that is all that happens.
TEST(PaintingTools, KeysWithOtherModifiersDoNothing) {
  // The pixel under the cursor is 5 and not the current colour 9, so a plot by the pen can be
  // seen.
  const SpritePixels sprite = With(Filled(0), {{7, 7, 5}, {2, 2, 3}});
  struct Case {
    const char* keys;
    SpritePixels after;
  };
  const SpritePixels plotted = With(sprite, {{7, 7, 9}});
  const Case cases[] = {
      {"alt+lshift+f", plotted}, {"alt+lshift+o", plotted}, {"alt+lshift+n", plotted}, {"alt+lshift+r", plotted},
      {"alt+slash", sprite},     {"alt+j", sprite},         {"alt+k", sprite},         {"alt+m", sprite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorStart start;
    start.slots = {{0, sprite}};
    start.cursorX = 7;
    start.cursorY = 7;
    start.currentColor = 9;
    // The y would confirm a question if one had opened, so a tool started by mistake would run to
    // its end and change the sprite.
    EditorRun run = RunEditor(start, std::string("key ") + c.keys + "\nkey y\n");
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(c.after));
  }
}

}  // namespace
