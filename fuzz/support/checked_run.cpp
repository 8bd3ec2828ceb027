#include "support/checked_run.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "app/program.h"
#include "control/editor.h"
#include "script/script.h"
#include "pickers/clipboard.h"
#include "platform/bios_keyboard.h"
#include "platform/dos_console.h"
#include "platform/dac.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "support/fail.h"
#include "support/scratch.h"
#include "workspace/bank.h"
#include "workspace/grid.h"
#include "workspace/state.h"
#include "exit_codes.h"

namespace fuzz {

namespace {

namespace video = platform::video;
using video::frameBuffer;
using video::kScreenHeight;
using video::kScreenWidth;

// The grid's lines cover columns and rows 0..192; the preview's frame is the
// 18x18 outline at (300, 0) around the 16x16 preview at (301, 1).
constexpr int kGridExtent = 16 * workspace::kCellPitch + 1;
constexpr int kFrameX = workspace::kPreviewX - 1;
constexpr int kFrameY = workspace::kPreviewY - 1;
constexpr int kFrameSize = 18;
constexpr uint8_t kLineColor = workspace::kGridLineColor;

// No loop of the program polls this often without ever reading the keyboard.
constexpr long kMaxPollsWithoutRead = 1'000'000;

// The cursor position of the text screen that a run must give back.
constexpr uint8_t kTextCursorRow = 5;
constexpr uint8_t kTextCursorColumn = 9;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Popup {
  const void* node = nullptr;
  const void* rect = nullptr;
  Rect area;
  // What it saved when it opened, row by row (shared: copied at each step).
  std::shared_ptr<const std::vector<uint8_t>> saved;
  bool SameAs(const Popup& other) const {
    return node == other.node && rect == other.rect && area == other.area;
  }
};

struct Segment {
  int from, to;  // columns from .. to - 1
};

// The columns of row y that belong to the editing area.
void EditingColumns(int y, std::vector<Segment>& out) {
  if (y < kGridExtent) out.push_back({0, kGridExtent});
  if (y >= kFrameY && y < kFrameY + kFrameSize) out.push_back({kFrameX, kFrameX + kFrameSize});
}

// Calls fn(from, to) for every run of columns within from .. to - 1 of row y
// that lies outside the editing area and outside every rectangle of `open`.
template <class Fn>
void ForEachFreeSegment(int y, int from, int to, const std::vector<Popup>& open, Fn fn) {
  static std::vector<Segment> covered;  // kept, so that a row allocates nothing
  covered.clear();
  EditingColumns(y, covered);
  for (const Popup& p : open)
    if (y >= p.area.y && y < p.area.y + p.area.height && p.area.width > 0)
      covered.push_back({p.area.x, p.area.x + p.area.width});
  std::sort(covered.begin(), covered.end(), [](Segment a, Segment b) { return a.from < b.from; });
  int x = from;
  for (Segment c : covered) {
    if (c.to <= x) continue;
    if (c.from >= to) break;
    if (c.from > x) fn(x, c.from);
    x = std::max(x, c.to);
  }
  if (x < to) fn(x, to);
}

// The checks compare the frame buffer with what it should hold hundreds of
// times a step; they read only the frame buffer and their own buffers, so
// they go without the sanitizers' checks of every access (and ASan's memcmp).
// They go eight bytes at a time (which the compiler widens further).
__attribute__((no_sanitize("address", "undefined"))) bool SameBytes(const uint8_t* a, const uint8_t* b, int n) {
  uint64_t differ = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  for (; i < n; ++i) differ |= a[i] ^ b[i];
  return differ == 0;
}

int FirstDifference(const uint8_t* a, const uint8_t* b, int n) {
  if (SameBytes(a, b, n)) return -1;
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return -1;
}

const uint8_t kZeros[kScreenWidth] = {};

// A run of pixels of the frame buffer, as offsets from its start.
struct Run {
  int offset, length;
};

// True when no pixel of the `count` runs is drawn (not 0), read eight
// bytes at a time. (A function
// without the sanitizers cannot take in one with them, such as a vector's
// members, hence the plain array.)
__attribute__((no_sanitize("address", "undefined"))) bool NoneDrawn(const Run* runs, size_t count) {
  uint64_t drawn = 0;
  for (size_t r = 0; r < count; ++r) {
    const uint8_t* p = frameBuffer + runs[r].offset;
    int n = runs[r].length;
    if (n < 8) {
      for (int i = 0; i < n; ++i) drawn |= p[i];
      continue;
    }
    // Words, the last one overlapping the one before, so that no run ends
    // in a loop over its last bytes.
    uint64_t word;
    for (int i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, p + i, 8);
      drawn |= word;
    }
    std::memcpy(&word, p + n - 8, 8);
    drawn |= word;
  }
  return drawn == 0;
}

// The editing area as it shows a sprite: the grid lines and every cell in
// the cell's colour (the cursor's box is checked apart).
class ExpectedGrid {
 public:
  // Rebuilt only when the sprite differs from the one it was built for.
  void Use(const uint8_t* sprite) {
    if (!built_ || std::memcmp(sprite_, sprite, sizeof sprite_) != 0) Build(sprite);
  }
  const uint8_t* Row(int y) const { return rows_[y]; }

 private:
  __attribute__((no_sanitize("address", "undefined"))) void Build(const uint8_t* sprite) {
    std::memcpy(sprite_, sprite, sizeof sprite_);
    for (int cy = 0; cy < 16; ++cy) {
      uint8_t* line = rows_[cy * workspace::kCellPitch];
      std::memset(line, kLineColor, kGridExtent);
      uint8_t* cells = rows_[cy * workspace::kCellPitch + 1];
      for (int cx = 0; cx < 16; ++cx) {
        cells[cx * workspace::kCellPitch] = kLineColor;
        std::memset(cells + cx * workspace::kCellPitch + 1, sprite_[cy * 16 + cx], workspace::kCellPitch - 1);
      }
      cells[kGridExtent - 1] = kLineColor;
      for (int r = 2; r < workspace::kCellPitch; ++r)
        std::memcpy(rows_[cy * workspace::kCellPitch + r], cells, kGridExtent);
    }
    std::memset(rows_[kGridExtent - 1], kLineColor, kGridExtent);
    built_ = true;
  }
  bool built_ = false;
  uint8_t sprite_[workspace::kSpriteBytes];
  uint8_t rows_[kGridExtent][kGridExtent];
};

class Checker {
 public:
  // One checker serves every run, so that its buffers are allocated once.
  void Start(const CheckedRunOptions& options) {
    options_ = &options;
    previous_.clear();
    open_.clear();
    outside_.clear();
    started_ = false;
    heapLevel_.reset();
    inputArrived_ = false;
  }

  void InputArrived() { inputArrived_ = true; }

  // The state, the popup stack and the heap are checked at every step. The
  // screen changes only where the program draws: after a key it was given
  // (the command it ran, or a dialog's answer to it) and where a popup
  // opens or closes; between them a pass only blinks the cursor. So the
  // screen is checked in full at those steps and at the last one, when the
  // script has run out (`atEnd`).
  void AtStep(bool atEnd = false) {
    if (workspace::SpriteBank.slots == nullptr || video::GetMode() != video::kModeGraphics) return;
    if (screen::DrawSurface != frameBuffer) Fail("the editor runs but DrawSurface is not the frame buffer");
    CheckState();
    bool popupsChanged = !PopupsAsBefore();
    if (popupsChanged) {
      ReadPopups(open_);
      started_ = true;
    }
    bool screenChecks = !options_->heapLimit;
    if (screenChecks && (inputArrived_ || popupsChanged || atEnd)) {
      if (popupsChanged) {
        CheckClosedPopups(open_);
        MarkOutside(open_);
      }
      if (!NoneDrawn(outside_.data(), outside_.size())) CheckNothingDrawnOutside(open_);
      if (open_.empty()) CheckEditingArea();
    }
    // Under a heap budget a dialog may run without its popup (no room for
    // it) while it holds a block of its own, such as the chooser's names.
    if (open_.empty() && !options_->heapLimit) CheckHeapLevel();
    if (popupsChanged) previous_ = open_;
    inputArrived_ = false;
    if (options_->atStep) options_->atStep();
  }

 private:
  // True when the popup stack holds the nodes it held at the step before,
  // with the same rectangles (read without copying anything).
  bool PopupsAsBefore() const {
    if (!started_) return false;
    const screen::PopupNode* node = screen::PopupStack;
    size_t i = 0;
    for (; node != nullptr && i < previous_.size(); node = node->below, ++i) {
      const Popup& p = previous_[i];
      if (node != p.node || node->rect != p.rect) return false;
      uint16_t header[3];
      std::memcpy(header, node->rect, sizeof header);
      if (!(Rect{header[0] % kScreenWidth, header[0] / kScreenWidth, header[1], header[2]} == p.area)) return false;
    }
    return node == nullptr && i == previous_.size() && screen::PopupCount == previous_.size();
  }

  // outside_: the runs of pixels outside the editing area and the popups,
  // a run going on into the next row where it reaches the row's end. The
  // rows between two edges of the areas have the same free columns, found
  // once.
  void MarkOutside(const std::vector<Popup>& open) {
    std::vector<int>& edges = edges_;
    edges.assign({0, kScreenHeight, kGridExtent, kFrameY, kFrameY + kFrameSize});
    for (const Popup& p : open) {
      edges.push_back(std::clamp(p.area.y, 0, kScreenHeight));
      edges.push_back(std::clamp(p.area.y + p.area.height, 0, kScreenHeight));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    outside_.clear();
    std::vector<Segment>& free = free_;
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
      free.clear();
      ForEachFreeSegment(edges[band], 0, kScreenWidth, open, [&](int from, int to) { free.push_back({from, to}); });
      for (int y = edges[band]; y < edges[band + 1]; ++y)
        for (Segment f : free) {
          int offset = y * kScreenWidth + f.from;
          if (!outside_.empty() && outside_.back().offset + outside_.back().length == offset)
            outside_.back().length += f.to - f.from;
          else
            outside_.push_back(Run{offset, f.to - f.from});
        }
    }
  }

  static void CheckState() {
    const auto& state = workspace::EditorState;
    uint8_t last = workspace::SpriteBank.lastSlot;
    if (last > workspace::kMaxLastSlot) Fail("lastSlot is %u, above %u", last, workspace::kMaxLastSlot);
    if (state.currentSprite > last)
      Fail("the current sprite %u lies past lastSlot %u", state.currentSprite, last);
    if (state.cursorX > 15 || state.cursorY > 15) Fail("the cursor is at (%u, %u)", state.cursorX, state.cursorY);
    if (pickers::Clipboard.clipIndex >= pickers::ClipSlotCount)
      Fail("the clipboard index is %u", pickers::Clipboard.clipIndex);
  }

  // The open popups, top first; a popup seen before keeps the copy of its
  // saved pixels taken when it was first seen.
  void ReadPopups(std::vector<Popup>& list) const {
    list.clear();
    const screen::PopupNode* node = screen::PopupStack;
    while (node != nullptr) {
      if (list.size() >= screen::PopupCount)
        Fail("the popup stack holds more nodes than PopupCount (%u)", screen::PopupCount);
      if (node->rect == nullptr) Fail("popup node %zu has no saved rectangle", list.size());
      uint16_t header[3];
      std::memcpy(header, node->rect, sizeof header);
      Popup p;
      p.node = node;
      p.rect = node->rect;
      p.area = Rect{header[0] % kScreenWidth, header[0] / kScreenWidth, header[1], header[2]};
      if (p.area.width > 0 && p.area.height > 0 &&
          (p.area.x + p.area.width > kScreenWidth || p.area.y + p.area.height > kScreenHeight))
        Fail("a popup saved (%d, %d) %dx%d, past the screen", p.area.x, p.area.y, p.area.width, p.area.height);
      auto known = std::find_if(previous_.begin(), previous_.end(), [&](const Popup& q) { return q.SameAs(p); });
      if (known != previous_.end()) {
        p.saved = known->saved;
      } else {
        const auto* pixels = reinterpret_cast<const uint8_t*>(node->rect) + sizeof header;
        p.saved = std::make_shared<const std::vector<uint8_t>>(pixels, pixels + size_t(p.area.width) * p.area.height);
      }
      list.push_back(std::move(p));
      node = node->below;
    }
    if (list.size() != screen::PopupCount)
      Fail("PopupCount is %u but the stack holds %zu nodes", screen::PopupCount, list.size());
  }

  // A popup that closed has put back what it saved; outside the editing
  // area nothing else draws, so that is still there.
  void CheckClosedPopups(const std::vector<Popup>& open) const {
    for (const Popup& p : previous_) {
      bool stillOpen = std::any_of(open.begin(), open.end(), [&](const Popup& q) { return q.SameAs(p); });
      if (stillOpen) continue;
      for (int r = 0; r < p.area.height; ++r) {
        int y = p.area.y + r;
        const uint8_t* saved = p.saved->data() + size_t(r) * p.area.width;
        ForEachFreeSegment(y, p.area.x, p.area.x + p.area.width, open, [&](int from, int to) {
          int d = FirstDifference(frameBuffer + y * kScreenWidth + from, saved + (from - p.area.x), to - from);
          if (d >= 0)
            Fail("the popup at (%d, %d) %dx%d closed, but pixel (%d, %d) is %u, not the %u it saved", p.area.x,
                 p.area.y, p.area.width, p.area.height, from + d, y, frameBuffer[y * kScreenWidth + from + d],
                 saved[from - p.area.x + d]);
        });
      }
    }
  }

  // Start-up clears the screen to colour 0 and then draws only the editing
  // area; everything else is drawn inside popups.
  static void CheckNothingDrawnOutside(const std::vector<Popup>& open) {
    for (int y = 0; y < kScreenHeight; ++y) {
      ForEachFreeSegment(y, 0, kScreenWidth, open, [&](int from, int to) {
        const uint8_t* row = frameBuffer + y * kScreenWidth;
        int d = FirstDifference(row + from, kZeros, to - from);
        if (d >= 0)
          Fail("pixel (%d, %d), outside the editing area and every open popup, is %u", from + d, y, row[from + d]);
      });
    }
  }

  static void CompareRow(int y, int from, const uint8_t* expected, int n, const char* what) {
    const uint8_t* row = frameBuffer + y * kScreenWidth + from;
    if (SameBytes(row, expected, n)) return;
    int d = FirstDifference(row, expected, n);
    Fail("%s: pixel (%d, %d) is %u, expected %u (sprite %u, no popup open)", what, from + d, y, row[d], expected[d],
         workspace::EditorState.currentSprite);
  }

  // With no popup open the editing area shows the current sprite: the grid
  // lines, every cell, the preview and its frame. The cursor's box holds the
  // blink colour or, just after a redraw, the cell's own colour.
  static void CheckEditingArea() {
    // Kept from run to run: most checks see a sprite seen before.
    static ExpectedGrid expected;
    const auto& state = workspace::EditorState;
    const uint8_t* sprite = workspace::Slot(state.currentSprite);
    expected.Use(sprite);
    for (int y = 0; y < kGridExtent; ++y) {
      const uint8_t* cells = expected.Row(y);
      const char* what = y % workspace::kCellPitch == 0 ? "grid line" : "grid";
      int cy = y / workspace::kCellPitch;
      int inCell = y % workspace::kCellPitch;
      if (cy != state.cursorY || inCell < 2 || inCell > 10) {
        CompareRow(y, 0, cells, kGridExtent, what);
        continue;
      }
      int boxFrom = workspace::kCellPitch * state.cursorX + 2;
      CompareRow(y, 0, cells, boxFrom, "grid");
      CompareRow(y, boxFrom + 9, cells + boxFrom + 9, kGridExtent - boxFrom - 9, "grid");
      uint8_t box = frameBuffer[y * kScreenWidth + boxFrom];
      uint8_t cell = cells[boxFrom];
      if (box != cell && (box < workspace::kFirstBlinkColor || box > workspace::kLastBlinkColor))
        Fail("the cursor box at cell (%u, %u) shows %u: neither the cell's colour %u nor a blink colour",
             state.cursorX, state.cursorY, box, cell);
      uint8_t uniform[9];
      std::memset(uniform, box, sizeof uniform);
      CompareRow(y, boxFrom, uniform, 9, "cursor box");
    }
    uint8_t frameRow[kFrameSize];
    std::memset(frameRow, kLineColor, sizeof frameRow);
    CompareRow(kFrameY, kFrameX, frameRow, kFrameSize, "preview frame");
    CompareRow(kFrameY + kFrameSize - 1, kFrameX, frameRow, kFrameSize, "preview frame");
    for (int r = 0; r < 16; ++r) {
      int y = workspace::kPreviewY + r;
      CompareRow(y, kFrameX, frameRow, 1, "preview frame");
      CompareRow(y, kFrameX + kFrameSize - 1, frameRow, 1, "preview frame");
      CompareRow(y, workspace::kPreviewX, sprite + r * 16, 16, "preview");
    }
  }

  // With no popup open the heap holds the editor's blocks and nothing else.
  void CheckHeapLevel() {
    size_t inUse = platform::heap::BytesInUse();
    if (!heapLevel_) heapLevel_ = inUse;
    if (inUse != *heapLevel_)
      Fail("with no popup open the heap holds %zu bytes; it held %zu the first time", inUse, *heapLevel_);
  }

  const CheckedRunOptions* options_ = nullptr;
  // The popups open at the step before (top first), as first seen.
  std::vector<Popup> previous_;
  std::vector<Popup> open_;
  std::vector<Run> outside_;
  std::vector<int> edges_;    // MarkOutside's
  std::vector<Segment> free_;  // MarkOutside's
  bool started_ = false;  // the first step has read the popups
  std::optional<size_t> heapLevel_;
  bool inputArrived_ = false;
};

struct InputState {
  int buffered;
  uint8_t flags;
  bool breakPending;
  bool operator==(const InputState&) const = default;
};

InputState ReadInputState() {
  namespace bios = platform::bios;
  return InputState{bios::BufferedKeystrokes(), bios::PeekShiftFlags(), bios::BreakPending()};
}

class CheckingHost : public script::ScriptHost {
 public:
  CheckingHost(script::Script script, Checker& checker) : ScriptHost(std::move(script)), checker_(checker) {}
  void BeforeShiftRead() override {
    Check();
    InputState before = ReadInputState();
    AtEndChecked([this] { ScriptHost::BeforeShiftRead(); });
    if (!(ReadInputState() == before)) checker_.InputArrived();
  }
  void WaitForInput() override {
    Check();
    InputState before = ReadInputState();
    AtEndChecked([this] { ScriptHost::WaitForInput(); });
    if (!(ReadInputState() == before)) checker_.InputArrived();
  }
  void BeforePoll() override {
    if (++polls_ > kMaxPollsWithoutRead)
      Fail("the program polled the keyboard %ld times without reading it", kMaxPollsWithoutRead);
  }

 private:
  void Check() {
    polls_ = 0;
    checker_.AtStep();
  }
  // Takes the script's step; when the script has run out (the program ends
  // there, as it is), checks the screen in full first.
  template <class Step>
  void AtEndChecked(Step step) {
    try {
      step();
    } catch (const platform::runtime::ProgramEnd&) {
      checker_.AtStep(true);
      throw;
    }
  }
  Checker& checker_;
  long polls_ = 0;
};

uint8_t TextPattern(int i) { return static_cast<uint8_t>(i * 7 + 3); }

void FillTextScreen() {
  for (int i = 0; i < video::kTextBytes; ++i) video::textScreen[i] = TextPattern(i);
  video::SetCursor(kTextCursorRow, kTextCursorColumn);
}

void CheckEnd(int code, const CheckedRunOptions& options) {
  bool normal = code == 0 || code == exit_codes::kConfirmedExit || code == exit_codes::kBreak ||
                (options.heapLimit && code == exit_codes::kHeapOverflow);
  if (!normal) Fail("the program ended with exit code %d", code);
  if (video::GetMode() != video::kModeText) Fail("the program ended in video mode %u", video::GetMode());
  for (int i = 0; i < video::kTextBytes; ++i)
    if (video::textScreen[i] != TextPattern(i)) Fail("the text screen is not back: byte %d differs", i);
  uint8_t row = 0, column = 0;
  video::GetCursor(row, column);
  bool endedBeforeGraphics = code == exit_codes::kHeapOverflow && column == kTextCursorColumn;
  if (row != kTextCursorRow || (column != 3 && !endedBeforeGraphics))
    Fail("the text cursor ended at row %u, column %u", row, column);
  if (code == exit_codes::kConfirmedExit) {
    if (platform::heap::BytesInUse() != 0)
      Fail("after a confirmed exit the heap still holds %zu bytes", platform::heap::BytesInUse());
    if (screen::PopupCount != 0) Fail("after a confirmed exit %u popups are open", screen::PopupCount);
  }
}

RunOutcome RunOnce(const script::Script& script, const CheckedRunOptions& options) {
  ScratchScope scratch;
  app::ResetMachine();
  disk::ConfineToCurrentDirectory(true);
  if (options.prepare) options.prepare();
  FillTextScreen();
  std::string output;
  platform::dos::CaptureStdout(&output);
  static Checker checker;
  checker.Start(options);
  CheckingHost host(script, checker);
  app::RunOptions run;
  run.heapLimit = options.heapLimit;
  int code = app::RunProgram(host, run);
  platform::dos::CaptureStdout(nullptr);
  CheckEnd(code, options);

  RunOutcome outcome;
  outcome.exitCode = code;
  uint64_t h = Fnv(kFnvStart, &code, sizeof code);
  h = Fnv(h, frameBuffer, sizeof frameBuffer);
  h = Fnv(h, video::textScreen, sizeof video::textScreen);
  h = Fnv(h, platform::dac::Entries(), platform::dac::kPaletteBytes);
  h = Fnv(h, output.data(), output.size());
  uint64_t files = ScratchDigest();
  outcome.digest = Fnv(h, &files, sizeof files);
  app::ResetMachine();
  return outcome;
}

}  // namespace

RunOutcome RunCheckedScript(const std::string& scriptText, const CheckedRunOptions& options) {
  SetScriptForReport(&scriptText);
  script::Script script;
  script::ScriptError error;
  std::istringstream in(scriptText);
  if (!script::ParseScript(in, script, error))
    Fail("the script does not parse: line %d: %s", error.line, error.message.c_str());
  return RunCheckedSteps(script, scriptText, options);
}

RunOutcome RunCheckedSteps(const script::Script& script, const std::string& report,
                           const CheckedRunOptions& options) {
  SetScriptForReport(&report);
  RunOutcome first = RunOnce(script, options);
  if (options.twice) {
    RunOutcome second = RunOnce(script, options);
    if (second.exitCode != first.exitCode || second.digest != first.digest)
      Fail("the same script ran twice gave different results (exit codes %d and %d): state survived a run",
           first.exitCode, second.exitCode);
  }
  SetScriptForReport(nullptr);
  return first;
}

}  // namespace fuzz
