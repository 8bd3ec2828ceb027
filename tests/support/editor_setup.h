// A started editor with sprites, cursor and colour put in place, driven by a
// short script, with a log of the one-line boxes it showed on the way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/script_run.h"

namespace testing_support {

using SpritePixels = std::array<uint8_t, 256>;

// A sprite drawn as 16 rows of 16 characters: '.' is 0, '0'..'9' and
// 'a'..'f' are 0..15, '#' is 255, and a letter from 'g' to 'z' stands for
// 16 plus its place after 'g' (g = 16, ..., z = 35).
SpritePixels Picture(std::initializer_list<std::string_view> rows);
// The same drawing of a sprite (other colours show as '?'), one row a line,
// for failure messages.
std::string Drawing(const SpritePixels& sprite);
// A sprite of one colour.
SpritePixels Filled(uint8_t colour);

// The contents of a slot of the bank, and of the undo buffer, after a run.
SpritePixels SlotPixels(int slot);
SpritePixels UndoPixels();

struct EditorStart {
  std::vector<std::pair<uint8_t, SpritePixels>> slots;  // slot index and contents
  uint8_t lastSlot = 0;
  uint8_t currentSprite = 0;
  uint8_t cursorX = 0;
  uint8_t cursorY = 0;
  uint8_t currentColor = 15;
  std::optional<SpritePixels> undo;  // the undo buffer's contents
  std::function<void()> more;        // anything else to set up, last
};

struct EditorRun {
  RunResult result;
  // The text of every one-line box at screen::kBoxRow the run showed, in order.
  std::vector<std::string> boxes;
};

// Starts the editor, puts `start` in place once start-up is done (while the
// about box waits), closes the about box with Enter and runs `script`.
EditorRun RunEditor(const EditorStart& start, std::string_view script, const app::RunOptions& options = {});

// The text of the one-line box whose top row is y, read from the screen with
// the font in use; empty when no such box is shown there.
std::string OneLineBoxText(int y);

// The `length` characters whose glyphs show in colour `ink` from (x, y), 6
// pixels apart, read with the font in use: a cell with no ink is a blank,
// one that shows no character's glyph exactly a '?'.
std::string TextAt(int x, int y, int length, uint8_t ink = 15);

// True when grid cell (x, y) and preview pixel (x, y) both show `colour`.
bool ScreenShowsPixel(int x, int y, uint8_t colour);

}  // namespace testing_support
