/*
 * Builds editor states for tests, runs the whole program in this process against them, and reads
 * results back from memory and the frame buffer. RunEditor parses the script, then hands the
 * program an EditorHost, which copies the EditorStart into the workspace at the first keyboard
 * look and logs one-line boxes at that and later looks. Boxes are found by their bevel frame,
 * whose width gives the text length, and their letters by comparing cells with the font's glyphs.
 * The pixel and slot readers use global state, so they describe the latest run until the machine
 * is reset.
 */
#include "support/editor_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "script/script.h"
#include "platform/dos_console.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "screen/text.h"
#include "support/script_run.h"
#include "workspace/bank.h"
#include "workspace/state.h"

namespace testing_support {

namespace {

using platform::video::frameBuffer;
using platform::video::kScreenWidth;


// Inverse of ColourOf for 0 to 35 and 255: colour 20 becomes 'g' + 4 = 'k', and ColourOf('k')
// gives 20 again. Colours 36 to 254 share '?', which ColourOf rejects, so such a drawing cannot be
// fed back to Picture.
char SymbolOf(uint8_t c) {
  if (c == 0) return '.';
  if (c == 255) return '#';
  if (c < 10) return static_cast<char>('0' + c);
  if (c < 16) return static_cast<char>('a' + c - 10);
  if (c < 36) return static_cast<char>('g' + c - 16);
  return '?';
}

uint8_t ColourOf(char symbol) {
  if (symbol == '.') return 0;
  if (symbol == '#') return 255;
  if (symbol >= '0' && symbol <= '9') return static_cast<uint8_t>(symbol - '0');
  if (symbol >= 'a' && symbol <= 'f') return static_cast<uint8_t>(10 + symbol - 'a');
  if (symbol >= 'g' && symbol <= 'z') return static_cast<uint8_t>(16 + symbol - 'g');
  ADD_FAILURE() << "no colour for '" << symbol << "' in a picture";
  return 0;
}

uint8_t At(int x, int y) { return frameBuffer[y * kScreenWidth + x]; }

const uint8_t* FontInUse() { return screen::FontLoaded ? screen::TextFont : screen::kBuiltinFont; }

// The character whose glyph has exactly the ink found in the 6x6 cell at
// (x, y); printable ASCII is tried first, blank first, then code page 437's
// characters above it.
char ReadChar(int x, int y, uint8_t ink) {
  const uint8_t* font = FontInUse();
  // The match is exact both ways: missing ink and extra ink each rule a glyph out. Any colour
  // other than `ink` counts as background, and of two identical glyphs the one tried first wins.
  auto matches = [&](int code) {
    const uint8_t* glyph = font + code * screen::kGlyphBytes;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c)
        if ((glyph[r * 6 + c] != 0) != (At(x + c, y + r) == ink)) return false;
    return true;
  };
  for (int code = 32; code < 127; ++code)
    if (matches(code)) return static_cast<char>(code);
  for (int code = 128; code < 256; ++code)
    if (matches(code)) return static_cast<char>(code);
  return '?';
}

// Whether the bevel frame of a one-line box of n characters stands at row y.
bool FrameOfLength(int n, int y) {
  // Each character widens the box by 3 pixels on either side: n = 10 gives columns 124 to 197, n =
  // 11 gives 121 to 200. The bottom-left and top-right corners belong to the dark edges, hence the
  // differing loop ends below.
  int left = 154 - 3 * n, right = 167 + 3 * n;
  if (left < 0 || right >= kScreenWidth) return false;
  for (int x = left; x < right; ++x)
    if (At(x, y) != screen::kBevelLightColor || At(x, y + 12) != screen::kBevelDarkColor) return false;
  for (int r = y; r < y + 12; ++r)
    if (At(left, r) != screen::kBevelLightColor) return false;
  for (int r = y; r < y + 13; ++r)
    if (At(right, r) != screen::kBevelDarkColor) return false;
  return true;
}

// A script host that puts the start in place at the first moment the
// program looks at the keyboard, and notes each one-line box it sees.
class EditorHost : public AfterStartHost {
 public:
  EditorHost(script::Script script, std::function<void()> afterStart, std::vector<std::string>& boxes)
      : AfterStartHost(std::move(script), std::move(afterStart)), boxes_(boxes) {}

 private:
  void OnLook() override {
    std::string text = screen::PopupCount > 0 ? OneLineBoxText(screen::kBoxRow) : std::string();
    // A box is new when none was shown at the last look, or another one is.
    if (!text.empty() && text != shown_) boxes_.push_back(text);
    // Stored even when empty, so a box that closes and returns with the same words is logged
    // again, provided a look fell in between.
    shown_ = text;
  }
  std::vector<std::string>& boxes_;
  std::string shown_;
};

void PutInPlace(const EditorStart& start) {
  for (const auto& [slot, pixels] : start.slots) std::memcpy(workspace::Slot(slot), pixels.data(), pixels.size());
  // Not derived from `slots`: a test that fills slot 3 must set lastSlot itself.
  workspace::SpriteBank.lastSlot = start.lastSlot;
  auto& state = workspace::EditorState;
  state.currentSprite = start.currentSprite;
  state.cursorX = start.cursorX;
  state.cursorY = start.cursorY;
  state.currentColor = start.currentColor;
  if (start.undo) std::memcpy(workspace::UndoBuffer, start.undo->data(), start.undo->size());
  if (start.more) start.more();
}

}  // namespace

SpritePixels Picture(std::initializer_list<std::string_view> rows) {
  SpritePixels sprite{};
  if (rows.size() != 16) ADD_FAILURE() << "a picture has 16 rows, not " << rows.size();
  int y = 0;
  for (std::string_view row : rows) {
    if (row.size() != 16) ADD_FAILURE() << "picture row " << y << " has " << row.size() << " characters";
    // A wrong row count or length only records a failure and carries on, so these bounds keep the
    // writes inside the sprite; pixels not given stay 0.
    for (size_t x = 0; x < row.size() && x < 16 && y < 16; ++x) sprite[y * 16 + x] = ColourOf(row[x]);
    ++y;
  }
  return sprite;
}

std::string Drawing(const SpritePixels& sprite) {
  std::string out = "\n";
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) out += SymbolOf(sprite[y * 16 + x]);
    out += '\n';
  }
  return out;
}

SpritePixels Filled(uint8_t colour) {
  SpritePixels sprite;
  sprite.fill(colour);
  return sprite;
}

SpritePixels SlotPixels(int slot) {
  SpritePixels sprite;
  std::memcpy(sprite.data(), workspace::Slot(slot), sprite.size());
  return sprite;
}

SpritePixels UndoPixels() {
  SpritePixels sprite;
  std::memcpy(sprite.data(), workspace::UndoBuffer, sprite.size());
  return sprite;
}

EditorRun RunEditor(const EditorStart& start, std::string_view script, const app::RunOptions& options) {
  EditorRun run;
  script::Script parsed;
  // The added first line closes the about box. The host runs the callback before it takes a script
  // step, so the start is in place before this Enter is handled.
  std::istringstream in{"key enter\n" + std::string(script)};
  script::ScriptError error;
  if (!script::ParseScript(in, parsed, error)) {
    ADD_FAILURE() << "script line " << error.line - 1 << ": " << error.message;
    return run;
  }
  EditorHost host(std::move(parsed), [&start] { PutInPlace(start); }, run.boxes);
  app::ResetMachine();
  platform::dos::CaptureStdout(&run.result.stdoutText);
  run.result.exitCode = app::RunProgram(host, options);
  // Ends the capture before `run` goes back to the caller, as the console was given the address of
  // a string inside it.
  platform::dos::CaptureStdout(nullptr);
  run.result.beeps = host.Beeps();
  run.result.said = host.Said();
  return run;
}

std::string OneLineBoxText(int y) {
  for (int n = 1; n <= screen::kMaxBoxTextLength; ++n) {
    if (!FrameOfLength(n, y)) continue;
    std::string text;
    // Text begins 7 columns inside the left edge and 4 rows below the top: for n = 10 the frame
    // starts at column 124 and the text at 131.
    return TextAt(161 - 3 * n, y + 4, n);
  }
  return {};
}

std::string TextAt(int x, int y, int length, uint8_t ink) {
  std::string text;
  // Stops at the last cell that fits on the screen row, so the result can be shorter than
  // `length`.
  for (int i = 0; i < length && x + 6 * i + 6 <= kScreenWidth; ++i) text += ReadChar(x + 6 * i, y, ink);
  return text;
}

// For (3, 2) this reads (37, 25) and (47, 35) in the grid and (304, 3) in the preview.
bool ScreenShowsPixel(int x, int y, uint8_t colour) {
  // The cell's rim, which the cursor box never covers.
  return At(12 * x + 1, 12 * y + 1) == colour && At(12 * x + 11, 12 * y + 11) == colour &&
         At(301 + x, 1 + y) == colour;
}

}  // namespace testing_support
