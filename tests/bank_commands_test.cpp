// Undo, append, append all, insert, delete and clean, through their keys in
// a started editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/editor_setup.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace {

using namespace testing_support;
using Boxes = std::vector<std::string>;

const char* const kUndoQuestion = "UNDO SPRITE - ARE YOU SURE?";
const char* const kAppendQuestion = "APPEND FONT - ARE YOU SURE ?";
const char* const kAppendAllQuestion = "APPEND ALL FONT - ARE YOU SURE ?";
const char* const kInsertQuestion = "INSERT FONT - ARE YOU SURE?";
const char* const kDeleteQuestion = "DELETE FONT - ARE YOU SURE?";
const char* const kCleanQuestion = "CLEAN SPRITE - ARE YOU SURE?";
const char* const kOutOfMemory = "ERROR - OUT OF MEMORY.";
const char* const kCannotDelete = "ERROR - CAN NOT DELETE FONT.";

// Slot i of a numbered bank holds colour i + 1 everywhere.
SpritePixels Numbered(int i) { return Filled(static_cast<uint8_t>(i + 1)); }

// Gives slots 0..lastSlot a colour each, so a slot that was moved, lost or doubled shows by its
// colour. The undo buffer gets 77, which none of the numbered slots here holds, so a test can tell
// whether a command wrote to it.
EditorStart NumberedBank(uint8_t lastSlot, uint8_t current) {
  EditorStart start;
  for (int i = 0; i <= lastSlot; ++i) start.slots.push_back({static_cast<uint8_t>(i), Numbered(i)});
  start.lastSlot = lastSlot;
  start.currentSprite = current;
  start.undo = Filled(77);
  return start;
}

uint8_t LastSlot() { return workspace::SpriteBank.lastSlot; }
uint8_t Current() { return workspace::EditorState.currentSprite; }
// The BELs written to standard output, each of which the host sounded.
int Beeps(const EditorRun& run) {
  int bels = static_cast<int>(std::count(run.result.stdoutText.begin(), run.result.stdoutText.end(), '\a'));
  EXPECT_EQ(run.result.beeps, bels) << "each BEL sounds the speaker once";
  return bels;
}

// ASSERT_TRUE leaves this helper at the first wrong pixel, so a wrong picture gives one message
// and not up to 256; the calling test goes on.
void ExpectScreenShows(const SpritePixels& sprite) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_TRUE(ScreenShowsPixel(x, y, sprite[y * 16 + x])) << x << "," << y;
}

TEST(UndoSprite, CopiesTheUndoBufferIntoTheCurrentSprite) {
  // Two opposite corners hold different colours, so a copy that is mirrored, shifted or cut short
  // differs from it.
  const SpritePixels dotted = Picture({
      "1...............", "................", "................", "................",
      "................", "................", "................", "................",
      "................", "................", "................", "................",
      "................", "................", "................", "...............2",
  });
  {
    SCOPED_TRACE("before any change the undo buffer is empty");
    // No undo picture is set here, so the confirmed undo writes 0 over the whole sprite.
    EditorStart start;
    start.slots = {{0, dotted}};
    EditorRun run = RunEditor(start, "key alt+u\nkey y\n");
    EXPECT_EQ(SlotPixels(0), Filled(0));
    EXPECT_EQ(run.boxes, Boxes{kUndoQuestion});
    ExpectScreenShows(Filled(0));
  }
  {
    SCOPED_TRACE("a change, undo, undo");
    EditorStart start;
    start.slots = {{0, dotted}};
    start.cursorX = 7;
    start.currentColor = 9;
    // Insert saves the dotted picture and plots 9 at (7, 0). The first undo brings the dots back;
    // if undo exchanged the two pictures, the second would bring the plotted 9 back.
    RunEditor(start, "key ins\nkey alt+u\nkey y\nkey alt+u\nkey y\n");
    EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(dotted));
    EXPECT_EQ(Drawing(UndoPixels()), Drawing(dotted)) << "undo is a copy, not an exchange";
  }
  {
    SCOPED_TRACE("after stepping the saved copy lands in the new current slot");
    EditorStart start = NumberedBank(2, 1);
    // The buffer gets a picture that no slot holds, as if it had been saved from another slot.
    // Undo writes to whichever slot is current, here 1, and must leave its neighbours alone.
    start.undo = dotted;
    RunEditor(start, "key alt+u\nkey y\n");
    EXPECT_EQ(Drawing(SlotPixels(1)), Drawing(dotted));
    EXPECT_EQ(SlotPixels(0), Numbered(0));
    EXPECT_EQ(SlotPixels(2), Numbered(2));
  }
  {
    SCOPED_TRACE("clean, then undo");
    EditorStart start;
    start.slots = {{0, dotted}};
    RunEditor(start, "key alt+e\nkey y\nkey alt+u\nkey y\n");
    EXPECT_EQ(Drawing(SlotPixels(0)), Drawing(dotted));
  }
}

TEST(CleanSprite, ClearsTheCurrentSpriteAfterAnUndoCopy) {
  EditorStart start = NumberedBank(2, 1);
  EditorRun run = RunEditor(start, "key alt+e\nkey y\n");
  EXPECT_EQ(run.boxes, Boxes{kCleanQuestion});
  EXPECT_EQ(SlotPixels(1), Filled(0));
  // Slot 1's old colour, 2, has replaced the preset 77, so the copy is taken before the pixels are
  // cleared.
  EXPECT_EQ(UndoPixels(), Numbered(1));
  EXPECT_EQ(SlotPixels(0), Numbered(0));
  EXPECT_EQ(SlotPixels(2), Numbered(2));
  ExpectScreenShows(Filled(0));
}

TEST(InsertSlot, OpensAnEmptySlotAtTheCurrentIndex) {
  struct Case {
    uint8_t lastSlot, current;
  };
  // The only slot, one in the middle, the last and the first. Inserting at 3 of 5 keeps slots
  // 0..2, empties slot 3, moves the old 3..5 to 4..6 and raises lastSlot to 6.
  for (Case c : {Case{0, 0}, Case{5, 3}, Case{5, 5}, Case{5, 0}}) {
    SCOPED_TRACE("insert at " + std::to_string(c.current) + " of " + std::to_string(c.lastSlot));
    EditorRun run = RunEditor(NumberedBank(c.lastSlot, c.current), "key alt+i\nkey y\n");
    EXPECT_EQ(run.boxes, Boxes{kInsertQuestion});
    EXPECT_EQ(LastSlot(), c.lastSlot + 1);
    EXPECT_EQ(Current(), c.current);
    for (int i = 0; i < c.current; ++i) EXPECT_EQ(SlotPixels(i), Numbered(i)) << i;
    EXPECT_EQ(SlotPixels(c.current), Filled(0));
    for (int i = c.current; i <= c.lastSlot; ++i) EXPECT_EQ(SlotPixels(i + 1), Numbered(i)) << i;
    // Unlike clean, insert makes no undo copy.
    EXPECT_EQ(UndoPixels(), Filled(77));
    ExpectScreenShows(Filled(0));
  }
}

TEST(InsertSlot, AFullBankIsReportedAfterEitherAnswer) {
  EditorStart start = NumberedBank(2, 1);
  // The highest slot is 253, so 252 leaves room for exactly one insert. The second insert meets
  // the full bank after Y, the third after N, and Enter closes each error box.
  start.lastSlot = 252;
  EditorRun run = RunEditor(start, "key alt+i\nkey y\nkey alt+i\nkey y\nkey enter\nkey alt+i\nkey n\nkey enter\n");
  EXPECT_EQ(run.boxes, (Boxes{kInsertQuestion, kInsertQuestion, kOutOfMemory, kInsertQuestion, kOutOfMemory}));
  EXPECT_EQ(Beeps(run), 2);
  EXPECT_EQ(LastSlot(), 253);
  // Only the first insert moved anything: a second shift would have put the old slot 1 into slot
  // 3.
  EXPECT_EQ(SlotPixels(1), Filled(0));
  EXPECT_EQ(SlotPixels(2), Numbered(1));
  EXPECT_EQ(SlotPixels(3), Numbered(2));
}

TEST(DeleteSlot, RemovesTheCurrentSlot) {
  struct Case {
    const char* what;
    uint8_t lastSlot, current;
    bool fullBank;  // slot 253 in use too, holding colour 99
  };
  for (Case c : {Case{"the last slot", 4, 4, false}, Case{"slot 0 of three", 2, 0, false},
                 Case{"a slot in the middle of a full bank", 3, 2, true}}) {
    SCOPED_TRACE(c.what);
    EditorStart start = NumberedBank(c.lastSlot, c.current);
    // A model of all 254 slots before the delete, with 0 in those the start does not fill.
    std::vector<SpritePixels> before(254, Filled(0));
    for (int i = 0; i <= c.lastSlot; ++i) before[i] = Numbered(i);
    if (c.fullBank) {
      // Slots 4..252 stay empty, so colour 99 arrives in slot 252 only if the move reaches the
      // very end of the bank.
      start.slots.push_back({253, Filled(99)});
      start.lastSlot = 253;
      before[253] = Filled(99);
    }
    const int last = start.lastSlot;
    EditorRun run = RunEditor(start, "key alt+d\nkey y\n");
    EXPECT_EQ(run.boxes, Boxes{kDeleteQuestion});
    EXPECT_EQ(LastSlot(), last - 1);
    // The slots after the deleted one move down; the current index stays
    // unless it was the last.
    const int current = c.current == last ? last - 1 : c.current;
    EXPECT_EQ(Current(), current);
    // Deleting slot 2 of the full bank keeps slots 0 and 1, puts the old 3 into 2, and ends with
    // the old 253 in 252.
    for (int i = 0; i < last; ++i) EXPECT_EQ(SlotPixels(i), before[i < c.current ? i : i + 1]) << i;
    // The slot that falls out of use is cleared and does not keep a second copy of its picture.
    EXPECT_EQ(SlotPixels(last), Filled(0));
    EXPECT_EQ(UndoPixels(), Filled(77));
    // The screen must follow the delete: after slot 4 of 4 goes it shows slot 3, after slot 0 goes
    // it shows the old slot 1.
    ExpectScreenShows(before[c.current == last ? current : c.current + 1]);
  }
}

TEST(DeleteSlot, TheOnlySlotIsReportedAfterEitherAnswer) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    EditorStart start = NumberedBank(0, 0);
    // The error box comes after N as well as after Y, so both scripts need the final Enter.
    EditorRun run = RunEditor(start, std::string("key alt+d\nkey ") + answer + "\nkey enter\n");
    EXPECT_EQ(run.boxes, (Boxes{kDeleteQuestion, kCannotDelete}));
    EXPECT_EQ(Beeps(run), 1);
    EXPECT_EQ(LastSlot(), 0);
    EXPECT_EQ(SlotPixels(0), Numbered(0));
  }
}

TEST(AppendSlot, BringsOneMoreSlotIntoUseAsItIs) {
  EditorStart start = NumberedBank(1, 0);
  start.slots.push_back({2, Filled(42)});  // left over in the block
  EditorRun run = RunEditor(start, "key alt+a\nkey y\n");
  EXPECT_EQ(run.boxes, Boxes{kAppendQuestion});
  EXPECT_EQ(LastSlot(), 2);
  EXPECT_EQ(Current(), 0);
  // Append only raises lastSlot and does not clear the slot, in contrast to insert, so the
  // leftover 42 comes into use.
  EXPECT_EQ(SlotPixels(2), Filled(42));
}

TEST(AppendSlot, AFullBankIsReportedOnlyAfterYes) {
  EditorStart start = NumberedBank(0, 0);
  start.lastSlot = 253;
  EditorRun yes = RunEditor(start, "key alt+a\nkey y\nkey enter\n");
  EXPECT_EQ(yes.boxes, (Boxes{kAppendQuestion, kOutOfMemory}));
  EXPECT_EQ(Beeps(yes), 1);
  EXPECT_EQ(LastSlot(), 253);
  // Insert and delete report their limit after N too; append checks for a full bank only once Y is
  // given.
  EditorRun no = RunEditor(start, "key alt+a\nkey n\n");
  EXPECT_EQ(no.boxes, Boxes{kAppendQuestion});
  EXPECT_EQ(Beeps(no), 0);
}

TEST(AppendAllSlots, BringsEverySlotIntoUseWithoutTouchingAPixel) {
  // A bank with one slot in use and one already full: the full one gives no error and stays at
  // 253.
  for (uint8_t last : {0, 253}) {
    SCOPED_TRACE(static_cast<int>(last));
    EditorStart start = NumberedBank(0, 0);
    start.slots.push_back({200, Filled(42)});
    start.lastSlot = last;
    EditorRun run = RunEditor(start, "key alt+w\nkey y\n");
    EXPECT_EQ(run.boxes, Boxes{kAppendAllQuestion});
    EXPECT_EQ(LastSlot(), 253);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(SlotPixels(0), Numbered(0));
    EXPECT_EQ(SlotPixels(200), Filled(42));
    EXPECT_EQ(SlotPixels(253), Filled(0));
    EXPECT_EQ(UndoPixels(), Filled(77));
  }
}

// A declined question leaves the bank, the indices and the undo buffer as
// they were.
TEST(BankCommands, DeclinedQuestionChangesNothing) {
  struct Case {
    const char* key;
    const char* question;
  };
  const Case cases[] = {
      {"alt+u", kUndoQuestion},   {"alt+a", kAppendQuestion}, {"alt+w", kAppendAllQuestion},
      {"alt+i", kInsertQuestion}, {"alt+d", kDeleteQuestion}, {"alt+e", kCleanQuestion},
  };
  // The current slot is the last one, so a delete would also change the index, and an insert would
  // push colour 4 into slot 4, which is checked to be 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EditorRun run = RunEditor(NumberedBank(3, 3), std::string("key ") + c.key + "\nkey n\n");
    EXPECT_EQ(run.boxes, Boxes{c.question});
    EXPECT_EQ(Beeps(run), 0);
    EXPECT_EQ(LastSlot(), 3);
    EXPECT_EQ(Current(), 3);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(SlotPixels(i), Numbered(i)) << i;
    EXPECT_EQ(SlotPixels(4), Filled(0));
    EXPECT_EQ(UndoPixels(), Filled(77));
  }
}

}  // namespace
