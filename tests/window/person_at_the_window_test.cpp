// A person at the real window: the editor runs in a window on an X server of
// the test's own (Xvfb) and is typed at with real key events, presses and
// releases, with modifiers held across other keys. At every look the window
// is read back and compared pixel for pixel with the shot that the script
// runner takes after the same keys. Both front ends start in copies of one
// directory (the font and two banks) and must end with the same exit code
// and write the same file.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "support/script_run.h"
#include "window/frame_shot.h"
#include "window/x_session.h"

namespace {

using namespace window_testing;
using testing_support::ScratchDirectory;
using Clock = std::chrono::steady_clock;

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kScale = 3;
constexpr milliseconds kStartTimeout{10000};
constexpr milliseconds kScreenTimeout{5000};
constexpr milliseconds kExitTimeout{5000};
constexpr milliseconds kScriptTimeout{10000};
constexpr milliseconds kRefresh{20};  // a little more than a refresh at 60 a second
constexpr int kConfirmedExit = 1;
constexpr int kBreakExit = 255;

// A key by its place on the keyboard (its X key code in the evdev layout of
// a US keyboard, which Xvfb starts with) and by its name in a script.
struct Key {
  unsigned code = 0;
  const char* name = "";
};

namespace keys {
constexpr Key kEsc{9, "esc"}, kBackspace{22, "backspace"}, kEnter{36, "enter"}, kSpace{65, "space"};
constexpr Key kLeftShift{50, "lshift"}, kRightShift{62, "rshift"}, kCtrl{37, "ctrl"}, kAlt{64, "alt"};
constexpr Key kHome{110, "home"}, kUp{111, "up"}, kPageUp{112, "pgup"}, kLeft{113, "left"}, kRight{114, "right"},
    kEnd{115, "end"}, kDown{116, "down"}, kPageDown{117, "pgdn"}, kInsert{118, "ins"};
constexpr Key kKeypadMinus{82, "kpminus"}, kKeypadPlus{86, "kpplus"}, kPause{127, "pause"};
constexpr Key kA{38, "a"}, kB{56, "b"}, kC{54, "c"}, kF{41, "f"}, kK{45, "k"}, kL{46, "l"}, kN{57, "n"},
    kO{32, "o"}, kS{39, "s"}, kU{30, "u"}, kV{55, "v"}, kW{25, "w"}, kX{53, "x"}, kY{29, "y"};
}  // namespace keys

// One thing the person does, or a look at the screen.
struct Action {
  enum class Kind : uint8_t { Hold, Release, Tap, CtrlBreak, CloseWindow, Look };
  Kind kind;
  Key key;
  std::string sight;  // Look: what the screen shows then
};
using Kind = Action::Kind;

// What a person does, and the script that says the same: a modifier held
// and let go is `hold` and `release`, a key pressed and let go is `key`,
// Pause with Ctrl held is `ctrlbreak`, the window's close button is
// `key esc` (the window makes an Esc keystroke of it), a look is a `shot`.
class Session {
 public:
  Session& Hold(Key modifier) { return Add(Kind::Hold, modifier); }
  Session& Release(Key modifier) { return Add(Kind::Release, modifier); }
  Session& Tap(Key key) { return Add(Kind::Tap, key); }
  Session& Taps(std::initializer_list<Key> keys) {
    for (Key key : keys) Tap(key);
    return *this;
  }
  Session& CtrlBreak() { return Add(Kind::CtrlBreak, keys::kPause); }
  Session& CloseWindow() { return Add(Kind::CloseWindow, {}); }
  Session& Look(std::string sight) {
    actions_.push_back({Kind::Look, {}, std::move(sight)});
    return *this;
  }
  // A modifier held for one key and let go once the key has shown what it
  // does, as a person lets go after the key.
  Session& With(Key modifier, Key key, std::string sight) {
    return Hold(modifier).Tap(key).Look(std::move(sight)).Release(modifier);
  }

  const std::vector<Action>& actions() const { return actions_; }

  // The script of the first `count` actions, then a shot into `shotFile`
  // unless it is empty.
  std::string Script(size_t count, const std::string& shotFile) const {
    std::ostringstream script;
    for (size_t i = 0; i < count; ++i) {
      const Action& a = actions_[i];
      switch (a.kind) {
        case Kind::Hold: script << "hold " << a.key.name << "\n"; break;
        case Kind::Release: script << "release " << a.key.name << "\n"; break;
        case Kind::Tap: script << "key " << a.key.name << "\n"; break;
        case Kind::CtrlBreak: script << "ctrlbreak\n"; break;
        case Kind::CloseWindow: script << "key esc\n"; break;
        case Kind::Look: break;
      }
    }
    // The script's next step comes at the program's next look at the
    // keyboard, which can come before it has acted on a modifier that the
    // last step changed: a change taken at the key read of a pass is seen at
    // the modifier check of the next. One idle step lets it get there, as a
    // person looking at the window sees the program long past it.
    if (!shotFile.empty()) script << "idle 1\nshot " << shotFile << "\n";
    return script.str();
  }

 private:
  Session& Add(Kind kind, Key key) {
    actions_.push_back({kind, key, {}});
    return *this;
  }
  std::vector<Action> actions_;
};

// The sessions below keep the window in step with the script: the window
// takes its events in a batch a refresh, so a modifier goes down or up only
// after a look has shown that the keys before it were taken (else the
// program could read those keys with the modifier already changed), and
// every look must show something that the look before did not (checked), so
// that a window still showing the old screen cannot pass it.

// A whole session: open a bank, move, plot, paint, choose a colour and a
// sprite, step through the sprites, run commands with their questions, save
// under a typed name, load that file back and exit.
Session WholeSession() {
  using namespace keys;
  Session s;
  s.Look("the about box over the empty editor")
      .Tap(kSpace).Look("the empty editor")
      .With(kAlt, kL, "the file chooser, FONTDAT5.DAT highlighted")
      .Tap(kDown).Look("bank03.dat highlighted")
      .Tap(kDown).Look("bank20.dat highlighted")
      .Tap(kEnter).Look("the question to load bank20.dat")
      .Tap(kY).Look("sprite 0 of bank20.dat")
      // The cursor in all eight directions, from (0, 0).
      .Tap(kRight).Look("the cursor at (1, 0)")
      .Tap(kDown).Look("the cursor at (1, 1)")
      .Tap(kPageDown).Look("the cursor at (2, 2)")
      .Tap(kEnd).Look("the cursor at (1, 3)")
      .Tap(kLeft).Look("the cursor at (0, 3)")
      .Tap(kUp).Look("the cursor at (0, 2)")
      .Tap(kHome).Look("the cursor at (15, 1)")
      .Tap(kPageUp).Look("the cursor at (0, 0)")
      .Tap(kInsert).Look("colour 15 plotted at (0, 0)")
      // Painting while left Shift is held.
      .Hold(kLeftShift)
      .Tap(kRight).Look("painted on to (1, 0)")
      .Tap(kDown).Look("painted on to (1, 1)")
      .Tap(kPageDown).Look("painted on to (2, 2)")
      .Release(kLeftShift)
      .Tap(kRight).Look("the cursor at (3, 2), nothing painted")
      // The colour panel while right Shift is held.
      .Hold(kRightShift).Look("the colour panel, 15 framed")
      .Tap(kLeft).Look("14 framed")
      .Tap(kUp).Look("205 framed")
      .Tap(kSpace).Look("colour 1, under the cursor, framed")
      .Tap(kRight).Look("2 framed")
      .Tap(kUp).Look("193 framed")
      .Release(kRightShift).Look("the panel closed")
      // The sprite strip while Ctrl is held.
      .Hold(kCtrl).Look("the sprite strip, sprite 0 in the middle")
      .Tap(kLeft).Look("sprite 19 in the middle")
      .Taps({kRight, kRight}).Look("sprite 1 in the middle")
      .Release(kCtrl).Look("sprite 1 in the grid")
      // Sprite steps on the keypad.
      .Tap(kKeypadMinus).Look("sprite 0, as painted")
      .Tap(kKeypadPlus).Look("sprite 1")
      // Commands with Alt and their questions.
      .With(kAlt, kF, "the fill question").Tap(kY).Look("sprite 1 filled from the cursor with 193")
      .With(kAlt, kO, "the outline question").Tap(kN).Look("no outline")
      .With(kAlt, kA, "the append question").Tap(kY).Look("21 sprites in use")
      .With(kAlt, kC, "the copy question").Tap(kY).Look("sprite 1 in the clipboard")
      .Tap(kKeypadPlus).Look("sprite 2")
      .With(kAlt, kV, "the move question").Tap(kY).Look("sprite 2 now a copy of sprite 1")
      .With(kAlt, kU, "the undo question").Tap(kY).Look("sprite 2 as it was")
      // The window's close button asks first.
      .CloseWindow().Look("the exit question").Tap(kN).Look("editing again")
      // Save under a typed name.
      .With(kAlt, kS, "the name entry")
      .Taps({kW, kA, kL, kK, kX}).Look("walkx typed")
      .Tap(kBackspace).Look("walk")
      .Tap(kEnter).Look("the question to save walk.dat")
      .Tap(kY).Look("saved, the question gone")
      // Load it back.
      .With(kAlt, kL, "the file chooser again")
      .Tap(kDown).Look("bank03.dat highlighted")
      .Tap(kDown).Look("bank20.dat highlighted")
      .Tap(kDown).Look("walk.dat highlighted")
      .Tap(kUp).Look("bank20.dat highlighted again")
      .Tap(kRight).Look("walk.dat highlighted again")
      .Tap(kEnter).Look("the question to load walk.dat")
      .Tap(kY).Look("sprite 0 of walk.dat")
      .Tap(kEsc).Look("the exit question")
      .Tap(kY);
  return s;
}

// Ctrl+Break while a file name is being typed.
Session BreakWhileNaming() {
  using namespace keys;
  Session s;
  s.Look("the about box over the empty editor")
      .Tap(kSpace).Look("the empty editor")
      .With(kAlt, kS, "the name entry")
      .Taps({kA, kB}).Look("ab typed")
      .Hold(kCtrl)
      .CtrlBreak();
  return s;
}

// The file chooser at the highest pass rate the window takes, more passes
// a second than the chooser's loop runs while Alt is held (each pass draws
// the highlight twice): the window must still present the chooser and take
// in the release of Alt.
Session ChooserAtTheHighestPassRate() {
  using namespace keys;
  Session s;
  s.Look("the about box over the empty editor")
      .Tap(kSpace).Look("the empty editor")
      .With(kAlt, kL, "the file chooser")
      .Tap(kEsc).Look("the empty editor again")
      .Tap(kEsc).Look("the exit question")
      .Tap(kY);
  return s;
}

// --- The starting directory. ---

// The colours of the banks' patterns: none of them blinks or cycles, so that
// every pixel of the sprites is compared, and none is 255 (the fill's mark).
constexpr uint8_t kPatternColours[] = {1, 2, 4, 6, 9, 12, 32, 40, 48, 100, 120, 150, 180, 200};
constexpr int kPatternColourCount = sizeof kPatternColours;

// `count` sprites; pixel (x, y) of sprite s takes the pattern colour
// `pattern` (s, x, y) gives.
std::string Bank(int count, int (*pattern)(int s, int x, int y)) {
  std::string bytes;
  for (int s = 0; s < count; ++s)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) bytes += static_cast<char>(kPatternColours[pattern(s, x, y) % kPatternColourCount]);
  return bytes;
}

// Blocks of 4 x 4, each unlike its neighbours, so that a fill covers one.
int Blocks(int s, int x, int y) { return x / 4 + 2 * (y / 4) + 3 * s; }
int Stripes(int s, int x, int y) { return y + 5 * s + x / 8; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// --- Comparing. ---

struct Cell {
  int x = 0;
  int y = 0;
};

// What the window must show at a look.
struct Expected {
  std::string sight;
  Shot shot;
  Cell cursor;                  // where the cursor is, whether its box shows or not
  std::vector<int64_t> colour;  // each frame pixel's colour, -1 where it is left out
};

bool BlinksOrCycles(uint8_t index) { return (index >= 64 && index <= 79) || (index >= 224 && index <= 254); }

// Left out of the comparison, because it depends on how many passes of the
// program's loops have run, and the paced window (2000 passes a second)
// runs other numbers of them than the script (a pass a step): the pixels
// whose colour index in the shot blinks (64..79, the cursor box) or cycles
// (224..254, the palette rotates), and the cursor box of the cursor's cell
// whatever the shot holds there, as the box comes and goes with the passes
// (a redraw of the grid paints over it until the loop's next pass).
bool Masked(const Expected& e, int x, int y) {
  if (BlinksOrCycles(e.shot.Index(x, y))) return true;
  int left = 12 * e.cursor.x + 2, top = 12 * e.cursor.y + 2;
  return x >= left && x < left + 9 && y >= top && y < top + 9;
}

// The cell whose cursor box the shot shows: the one whose 9 x 9 box is all
// one blink colour (no sprite or colour of these tests is one). None when no
// cell shows it: before the first pass, and while a command's dialog is
// open (the loop paints the cell over before the command), neither of which
// moves the cursor.
std::optional<Cell> CursorInShot(const Shot& shot, std::string& error) {
  std::optional<Cell> found;
  for (int cy = 0; cy < 16; ++cy)
    for (int cx = 0; cx < 16; ++cx) {
      uint8_t first = shot.Index(12 * cx + 2, 12 * cy + 2);
      bool box = first >= 64 && first <= 79;
      for (int y = 0; y < 9 && box; ++y)
        for (int x = 0; x < 9 && box; ++x) box = shot.Index(12 * cx + 2 + x, 12 * cy + 2 + y) == first;
      if (!box) continue;
      if (found) error = "the shot shows more than one cursor box";
      found = Cell{cx, cy};
    }
  return found;
}

// Whether a window that still shows `before` cannot pass for `after`: some
// pixel that `after` compares differs. A pixel whose colour blinks or cycles
// in `before` may show any colour of those ranges; one in its cursor's cell
// anything.
bool Differs(const Expected& before, const Expected& after) {
  std::set<uint32_t> changing;
  for (int i = 0; i < 256; ++i)
    if (BlinksOrCycles(static_cast<uint8_t>(i))) changing.insert(before.shot.RgbOf(static_cast<uint8_t>(i)));
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      if (Masked(after, x, y)) continue;
      uint32_t want = after.shot.Rgb(x, y);
      if (BlinksOrCycles(before.shot.Index(x, y))) {
        if (!changing.contains(want)) return true;
      } else if (!Masked(before, x, y) && before.shot.Rgb(x, y) != want) {
        return true;
      }
    }
  return false;
}

// The colour each frame pixel must show, worked out once a look; -1 where
// the comparison leaves the pixel out.
std::vector<int64_t> ColoursToCompare(const Expected& e) {
  std::vector<int64_t> colour(kFrameWidth * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      colour[y * kFrameWidth + x] = Masked(e, x, y) ? -1 : int64_t{e.shot.Rgb(x, y)};
  return colour;
}

// How the window differs from what it must show, at the window's scale;
// empty when it agrees.
std::string Difference(const Picture& window, const Expected& e) {
  if (window.width != kFrameWidth * kScale || window.height != kFrameHeight * kScale) {
    std::ostringstream s;
    s << "the window is " << window.width << "x" << window.height << ", not " << kFrameWidth * kScale << "x"
      << kFrameHeight * kScale;
    return s.str();
  }
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      int fx = x / kScale, fy = y / kScale;
      int64_t want = e.colour[fy * kFrameWidth + fx];
      if (want < 0 || window.At(x, y) == want) continue;
      if (wrong++ == 0)
        first << "frame pixel (" << fx << ", " << fy << ") of colour " << int{e.shot.Index(fx, fy)} << " shows "
              << std::hex << window.At(x, y) << ", not " << want;
    }
  if (wrong == 0) return {};
  return std::to_string(wrong) + " window pixels differ; " + first.str();
}

class PersonAtTheWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed; the real-window tests need it";
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;
    ASSERT_TRUE(HasXTest(server.connection())) << "the X server has no XTEST extension";
    scratch = std::make_unique<ScratchDirectory>();
  }

  // A directory in the scratch directory as both front ends start in: the
  // font and two banks, of 3 and of 20 sprites.
  std::string StartingDirectory(const std::string& name) {
    std::string directory = scratch->path() + "/" + name;
    std::filesystem::create_directory(directory);
    std::filesystem::copy_file(SPRITE16_FONT_FILE, directory + "/FONTDAT5.DAT");
    WriteBytes(directory + "/bank03.dat", Bank(3, Stripes));
    WriteBytes(directory + "/bank20.dat", Bank(20, Blocks));
    return directory;
  }

  // Runs the script runner on `script` in a starting directory of its own;
  // gives its exit code.
  int RunScript(const std::string& script, const std::string& directory) {
    WriteBytes(directory + "/script.txt", script);
    ChildProcess headless;
    EXPECT_TRUE(headless.Start({SPRITE16_BINARY, "--headless", "--script", "script.txt"}, directory, {}, {},
                               directory + "/stderr.txt"));
    int code = headless.Wait(kScriptTimeout);
    EXPECT_NE(code, -1) << "the script runner did not end";
    return code;
  }

  // What the script runner shows at each look of the session, each from a
  // run of the keys up to that look.
  std::vector<Expected> ExpectedScreens(const Session& session) {
    std::vector<Expected> screens;
    Cell cursor;  // the cursor's cell at the start
    const std::vector<Action>& actions = session.actions();
    for (size_t i = 0; i < actions.size(); ++i) {
      if (actions[i].kind != Kind::Look) continue;
      Expected e{actions[i].sight, {}, cursor, {}};
      SCOPED_TRACE("look " + std::to_string(screens.size() + 1) + ", " + e.sight);
      std::string directory = StartingDirectory("script-" + std::to_string(screens.size() + 1));
      std::string script = session.Script(i, "look.png");
      EXPECT_EQ(RunScript(script, directory), 0) << ReadBytes(directory + "/stderr.txt") << "\nscript:\n" << script;
      std::string error;
      EXPECT_TRUE(ReadShot(directory + "/look.png", e.shot, error)) << error;
      if (e.shot.width != kFrameWidth || e.shot.height != kFrameHeight) {
        ADD_FAILURE() << "the shot is not of " << kFrameWidth << "x" << kFrameHeight;
        return {};
      }
      if (auto seen = CursorInShot(e.shot, error)) e.cursor = cursor = *seen;
      EXPECT_TRUE(error.empty()) << error;
      e.colour = ColoursToCompare(e);
      if (!screens.empty()) {
        EXPECT_TRUE(Differs(screens.back(), e))
            << "it shows what the look before showed, so the window could pass it before it took the keys";
      }
      screens.push_back(std::move(e));
    }
    return screens;
  }

  // The editor in a window of the test's display, in a starting directory.
  void StartWindow(const std::vector<std::string>& options = {}) {
    windowDirectory = StartingDirectory("window");
    std::vector<std::string> argv = {SPRITE16_BINARY, "--scale", std::to_string(kScale)};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(program.Start(argv, windowDirectory, server.Environment(), scratch->path() + "/window-stdout.txt",
                              scratch->path() + "/window-stderr.txt"));
    bool shown = WaitUntil(
        [&] {
          window = FindShownWindow(server.connection(), "sprite16");
          return window != 0;
        },
        kStartTimeout);
    ASSERT_TRUE(shown) << "no window appeared; the program said: " << ProgramSaid();
    FocusWindow(server.connection(), window);
  }

  std::string ProgramSaid() const { return ReadBytes(scratch->path() + "/window-stderr.txt"); }

  // Waits until the window shows `e`, in two reads at least a refresh apart
  // (one read could come between two presents of the window); gives how it
  // differed last if it never does.
  std::string WaitForScreen(const Expected& e) {
    std::string difference = "the window could not be read";
    std::optional<Clock::time_point> agreedSince;
    bool settled = WaitUntil(
        [&] {
          Picture picture;
          if (ReadWindow(server.connection(), window, picture)) difference = Difference(picture, e);
          if (!difference.empty() || !agreedSince) {
            agreedSince = difference.empty() ? std::optional(Clock::now()) : std::nullopt;
            return false;
          }
          return Clock::now() - *agreedSince >= kRefresh;
        },
        kScreenTimeout);
    return settled ? std::string() : difference;
  }

  // Does what the session does, at the window, and at each look waits for
  // the window to show what the script runner showed; stops at the first
  // look that it does not.
  void Act(const Session& session, const std::vector<Expected>& screens) {
    XDisplay* display = server.connection();
    size_t look = 0;
    for (const Action& a : session.actions()) {
      switch (a.kind) {
        case Kind::Hold: SendKey(display, a.key.code, true); break;
        case Kind::Release: SendKey(display, a.key.code, false); break;
        case Kind::Tap:
        case Kind::CtrlBreak:
          SendKey(display, a.key.code, true);
          SendKey(display, a.key.code, false);
          break;
        case Kind::CloseWindow: SendDeleteWindow(display, window); break;
        case Kind::Look: {
          const Expected& e = screens.at(look++);
          std::string difference = WaitForScreen(e);
          ASSERT_TRUE(difference.empty()) << "look " << look << ", " << e.sight << ": " << difference
                                          << "\nthe program said: " << ProgramSaid();
          break;
        }
      }
    }
  }

  // The .dat files of a directory, by name.
  static std::set<std::string> Banks(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      std::string extension = entry.path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension == ".dat") names.insert(entry.path().filename().string());
    }
    return names;
  }

  XServer server;
  std::unique_ptr<ScratchDirectory> scratch;
  ChildProcess program;
  unsigned long window = 0;
  std::string windowDirectory;
};

TEST_F(PersonAtTheWindowTest, AWholeSessionShowsWhatTheScriptShowsAndSavesTheSameFile) {
  Session session = WholeSession();
  std::vector<Expected> screens = ExpectedScreens(session);
  ASSERT_FALSE(HasFailure()) << "the script runner's screens are not fit to compare with";
  std::string scriptDirectory = StartingDirectory("script-whole");
  int scriptExit = RunScript(session.Script(session.actions().size(), {}), scriptDirectory);
  EXPECT_EQ(scriptExit, kConfirmedExit);

  StartWindow();
  if (HasFatalFailure()) return;
  Act(session, screens);
  if (HasFatalFailure()) return;
  EXPECT_EQ(program.Wait(kExitTimeout), kConfirmedExit) << "the program said: " << ProgramSaid();

  std::string saved = ReadBytes(windowDirectory + "/walk.dat");
  std::string scriptSaved = ReadBytes(scriptDirectory + "/walk.dat");
  EXPECT_EQ(saved.size(), 21u * 256) << "the window's walk.dat";
  EXPECT_TRUE(saved == scriptSaved) << "the window's walk.dat (" << saved.size()
                                    << " bytes) is not the script runner's (" << scriptSaved.size() << " bytes)";
}

TEST_F(PersonAtTheWindowTest, CtrlBreakWhileTypingANameEndsBothWith255AndSavesNothing) {
  Session session = BreakWhileNaming();
  std::vector<Expected> screens = ExpectedScreens(session);
  ASSERT_FALSE(HasFailure()) << "the script runner's screens are not fit to compare with";
  std::string scriptDirectory = StartingDirectory("script-whole");
  EXPECT_EQ(RunScript(session.Script(session.actions().size(), {}), scriptDirectory), kBreakExit);

  StartWindow();
  if (HasFatalFailure()) return;
  Act(session, screens);
  if (HasFatalFailure()) return;
  EXPECT_EQ(program.Wait(kExitTimeout), kBreakExit) << "the program said: " << ProgramSaid();

  const std::set<std::string> started = {"FONTDAT5.DAT", "bank03.dat", "bank20.dat"};
  EXPECT_EQ(Banks(windowDirectory), started);
  EXPECT_EQ(Banks(scriptDirectory), started);
}

TEST_F(PersonAtTheWindowTest, AtTheHighestPassRateTheWindowStillTakesTheKeys) {
  Session session = ChooserAtTheHighestPassRate();
  std::vector<Expected> screens = ExpectedScreens(session);
  ASSERT_FALSE(HasFailure()) << "the script runner's screens are not fit to compare with";

  StartWindow({"--pass-rate", "1000000"});
  if (HasFatalFailure()) return;
  Act(session, screens);
  if (HasFatalFailure()) return;
  EXPECT_EQ(program.Wait(kExitTimeout), kConfirmedExit) << "the program said: " << ProgramSaid();
}

}  // namespace
