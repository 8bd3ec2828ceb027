// The window front end in a real window, on an X server of the test's own
// (Xvfb): what the window shows is read back and compared with the headless
// shots, keys go in through xdotool, the window is closed the way a window
// manager closes it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "window/video_driver.h"
#include "window/window.h"
#include "platform/pc_keys.h"
#include "support/script_run.h"
#include "window/frame_shot.h"
#include "window/x_session.h"
#include "exit_codes.h"

namespace {

using namespace window_testing;
using testing_support::ScratchDirectory;

constexpr milliseconds kStartTimeout{10000};
constexpr milliseconds kPictureTimeout{5000};
constexpr milliseconds kExitTimeout{5000};
constexpr int kConfirmedExit = 1;
constexpr int kBreakExit = 255;

// A rectangle of frame pixels left out of a comparison (the blinking cursor).
struct Mask {
  int x = 0, y = 0, w = 0, h = 0;
  bool Covers(int fx, int fy) const { return fx >= x && fx < x + w && fy >= y && fy < y + h; }
};

// The cursor box of cell (0, 0), whose colour depends on how many passes ran.
constexpr Mask kCursorBox{2, 2, 9, 9};

// Where the frame shows in a window of width x height.
struct Layout {
  int scale = 2;
  int originX = 0;
  int originY = 0;
  int width = 640;
  int height = 400;
};

// Compares the window with a shot laid out as given, black all around it;
// empty when they agree.
std::string Difference(const Picture& window, const Shot& shot, const Layout& layout, Mask mask) {
  const auto [scale, originX, originY, width, height] = layout;
  if (window.width != width || window.height != height) {
    std::ostringstream s;
    s << "the window is " << window.width << "x" << window.height << ", not " << width << "x" << height;
    return s.str();
  }
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int dx = x - originX, dy = y - originY;
      bool inside = dx >= 0 && dy >= 0 && dx < shot.width * scale && dy < shot.height * scale;
      if (inside && mask.Covers(dx / scale, dy / scale)) continue;
      uint32_t want = inside ? shot.Rgb(dx / scale, dy / scale) : 0;
      if (window.At(x, y) == want) continue;
      if (wrong++ == 0)
        first << "window pixel (" << x << ", " << y << ") is " << std::hex << window.At(x, y) << ", not " << want;
    }
  if (wrong == 0) return {};
  return std::to_string(wrong) + " pixels differ; " + first.str();
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool))
        GTEST_SKIP() << tool << " is not installed; the real-window tests need Xvfb and xdotool";
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;
    scratch = std::make_unique<ScratchDirectory>();
    std::filesystem::copy_file(SPRITE16_FONT_FILE, scratch->path() + "/FONTDAT5.DAT");
  }

  std::string PathOf(const std::string& name) const { return scratch->path() + "/" + name; }

  // Starts a program in the scratch directory on the test's display, with
  // `environment` added, and waits for its window.
  void StartInWindow(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> all = server.Environment();
    all.insert(all.end(), environment.begin(), environment.end());
    ASSERT_TRUE(program.Start(argv, scratch->path(), all, PathOf("stdout.txt"), PathOf("stderr.txt")));
    bool found = WaitUntil(
        [&] {
          std::string out;
          if (RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^sprite16( - .*)?$"}, server.Environment(),
                         &out) != 0)
            return false;
          window = std::stoul(out);
          return true;
        },
        kStartTimeout);
    ASSERT_TRUE(found) << "no window appeared; the program said: " << scratch->ReadFile("stderr.txt");
    FocusWindow(server.connection(), window);
  }

  void StartEditor() { StartInWindow({SPRITE16_BINARY, "--scale", "2"}); }
  void StartDriver() { StartInWindow({WINDOW_DRIVER_BINARY}); }

  // Runs xdotool on the test's display. Keys given as numbers are X key
  // codes, that is places on the keyboard: xdotool presses left Shift along
  // with a right Shift it is given by name.
  void Xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(RunCommand(argv, server.Environment()), 0) << "xdotool " << arguments.front() << " failed";
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"key", "--delay", "30"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Xdotool(arguments);
  }

  Shot ReadShot(const std::string& name) {
    Shot shot;
    std::string error;
    EXPECT_TRUE(window_testing::ReadShot(PathOf(name), shot, error)) << name << ": " << error;
    return shot;
  }

  // What the headless front end shows for `script` (which ends with
  // "shot NAME").
  Shot HeadlessShot(const std::string& script, const std::string& name) {
    scratch->WriteFile("script.txt", script);
    ChildProcess headless;
    EXPECT_TRUE(headless.Start({SPRITE16_BINARY, "--headless", "--script", "script.txt"}, scratch->path(), {}));
    EXPECT_EQ(headless.Wait(kExitTimeout), 0);
    return ReadShot(name);
  }

  // Waits until the window shows `shot`; says how it differs if it never does.
  void ExpectWindowShows(const Shot& shot, Mask mask = {}, Layout layout = {}) {
    std::string difference = "the window could not be read";
    bool same = WaitUntil(
        [&] {
          Picture picture;
          if (!ReadWindow(server.connection(), window, picture)) return false;
          difference = Difference(picture, shot, layout, mask);
          return difference.empty();
        },
        kPictureTimeout);
    EXPECT_TRUE(same) << difference;
  }

  // Waits for the program to end with `code`.
  void ExpectExit(int code) {
    EXPECT_EQ(program.Wait(kExitTimeout), code) << "the program said: " << scratch->ReadFile("stderr.txt")
                                                << "\nits log:\n" << scratch->ReadFile("driver.log");
  }

  void WaitForFile(const std::string& name) {
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(PathOf(name)); }, kPictureTimeout))
        << name << " never came";
  }

  // Waits until the driver's log holds `line`, after the lines seen so far.
  void ExpectLogLine(const std::string& line) {
    bool seen = WaitUntil(
        [&] {
          std::istringstream log(scratch->ReadFile("driver.log"));
          std::string l;
          for (size_t i = 0; std::getline(log, l); ++i)
            if (i >= logLinesSeen && l == line) {
              logLinesSeen = i + 1;
              return true;
            }
          return false;
        },
        kPictureTimeout);
    EXPECT_TRUE(seen) << "\"" << line << "\" is not in the driver's log:\n" << scratch->ReadFile("driver.log");
  }

  XServer server;
  std::unique_ptr<ScratchDirectory> scratch;
  ChildProcess program;
  unsigned long window = 0;
  size_t logLinesSeen = 0;
};

TEST_F(RealWindowTest, TheStartScreenIsTheHeadlessShotAndEscThenYExits) {
  Shot start = HeadlessShot("idle 3\nshot start.png\n", "start.png");
  Shot question = HeadlessShot("idle 3\nkey space\nidle 3\nkey esc\nidle 3\nshot question.png\n", "question.png");
  StartEditor();
  ExpectWindowShows(start);
  Keys({"space", "Escape"});
  ExpectWindowShows(question, kCursorBox);
  Keys({"y"});
  ExpectExit(kConfirmedExit);
}

// The title says which bank is open, which sprite of how many, the colour,
// and marks unsaved work; the picture stays the headless one.
TEST_F(RealWindowTest, TheTitleTellsTheBankTheSpriteTheColourAndUnsavedWork) {
  scratch->WriteFile("faces.dat", std::string(3 * 256, '\0'));
  StartEditor();
  auto expectTitle = [&](const std::string& title) {
    std::string shown;
    bool same = WaitUntil(
        [&] {
          shown.clear();
          if (RunCommand({"xdotool", "getwindowname", std::to_string(window)}, server.Environment(), &shown) != 0)
            return false;
          if (!shown.empty() && shown.back() == '\n') shown.pop_back();
          return shown == title;
        },
        kPictureTimeout);
    EXPECT_TRUE(same) << "the title is \"" << shown << "\", not \"" << title << "\"";
  };
  expectTitle("sprite16 - new bank - sprite 1 of 1 - colour 15");
  Keys({"a", "alt+l", "Down", "Return", "y"});  // the font file is listed first
  expectTitle("sprite16 - faces.dat - sprite 1 of 3 - colour 15");
  Keys({"KP_Add", "KP_Add", "Insert", "space"});
  expectTitle("sprite16 - faces.dat* - sprite 3 of 3 - colour 15");
  Keys({"Right", "space"});
  expectTitle("sprite16 - faces.dat* - sprite 3 of 3 - colour 0");
  ExpectWindowShows(HeadlessShot("key a\nkey alt+l\nkey down\nkey enter\nkey y\nkey kpplus\nkey kpplus\nkey ins\nkey space\n"
                                 "key right\nkey space\nshot title.png\n",
                                 "title.png"),
                    Mask{kCursorBox.x + 12, kCursorBox.y, kCursorBox.w, kCursorBox.h});
  Keys({"Escape", "y"});
  ExpectExit(1);
  // A name the code page cannot show whole is the host's in the title.
  scratch->WriteFile("\xE2\x82\xAC" "uro.dat", std::string(256, '\0'));
  StartInWindow({SPRITE16_BINARY, "--scale", "2", "\xE2\x82\xAC" "uro.dat"});
  expectTitle("sprite16 - \xE2\x82\xAC" "uro.dat - sprite 1 of 1 - colour 15");
  Keys({"a", "Escape", "y"});
  ExpectExit(1);
}

TEST_F(RealWindowTest, ClosingTheWindowAsksWhetherToExit) {
  Shot editing = HeadlessShot("idle 3\nkey space\nidle 3\nshot editing.png\n", "editing.png");
  Shot question = HeadlessShot("idle 3\nkey space\nidle 3\nkey esc\nidle 3\nshot question.png\n", "question.png");
  StartEditor();
  Keys({"space"});
  ExpectWindowShows(editing, kCursorBox);
  SendDeleteWindow(server.connection(), window);
  ExpectWindowShows(question, kCursorBox);
  EXPECT_TRUE(program.Running()) << "closing the window must only ask";
  Keys({"y"});
  ExpectExit(kConfirmedExit);
}

TEST_F(RealWindowTest, AResizedWindowKeepsWholePixelsCentredOnBlack) {
  Shot start = HeadlessShot("idle 3\nshot start.png\n", "start.png");
  StartEditor();
  ExpectWindowShows(start);
  // Moved to the corner first, so that the bigger window stays on the screen.
  Xdotool({"windowmove", std::to_string(window), "0", "0"});
  Xdotool({"windowsize", std::to_string(window), "1000", "700"});
  ExpectWindowShows(start, {}, Layout{3, 20, 50, 1000, 700});
}

TEST_F(RealWindowTest, CtrlPauseIsCtrlBreak) {
  StartEditor();
  Keys({"ctrl+Pause"});
  ExpectExit(kBreakExit);
}

// The window hands control back to the program often enough, whether the
// program polls (the about box) or waits for a keystroke (the question),
// that a signal is acted on.
TEST_F(RealWindowTest, SigintWhilePollingIsCtrlBreak) {
  Shot start = HeadlessShot("idle 3\nshot start.png\n", "start.png");
  StartEditor();
  ExpectWindowShows(start);
  ASSERT_EQ(::kill(program.pid(), SIGINT), 0);
  ExpectExit(kBreakExit);
}

TEST_F(RealWindowTest, SigtermWhileWaitingForAKeyEndsTheProgram) {
  Shot question = HeadlessShot("idle 3\nkey space\nidle 3\nkey esc\nidle 3\nshot question.png\n", "question.png");
  StartEditor();
  Keys({"space", "Escape"});
  ExpectWindowShows(question, kCursorBox);
  ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
  ExpectExit(128 + SIGTERM);
}

// The display gone under a window with unsaved work, the X server ended or
// the window killed from outside: the bank is kept and the program ends as
// SIGHUP ends it, saying why.
TEST_F(RealWindowTest, ALostDisplayKeepsTheUnsavedBankAndEndsWith129) {
  Shot plotted = HeadlessShot("idle 3\nkey space\nidle 3\nkey ins\nidle 3\nshot plotted.png\n", "plotted.png");
  const std::string kGone = "the display is gone (the X server ended, or closed the connection)";
  const std::pair<const char*, std::string> ways[] = {{"xdotool windowkill", kGone},
                                                      {"xdotool windowclose", "the window was destroyed from outside"},
                                                      {"the X server stopped", kGone}};
  for (const auto& [way, cause] : ways) {
    SCOPED_TRACE(way);
    std::filesystem::remove(PathOf("rescue01.dat"));
    StartEditor();
    Keys({"space", "Insert"});
    ExpectWindowShows(plotted, kCursorBox);
    if (std::string(way) == "the X server stopped")
      server.Stop();
    else
      Xdotool({std::string(way).substr(8), std::to_string(window)});
    ExpectExit(129);
    EXPECT_EQ(scratch->ReadFile("stderr.txt"), "sprite16: " + cause + "\nsprite16: the unsaved bank is in rescue01.dat\n");
    std::string rescued = scratch->ReadFile("rescue01.dat");
    ASSERT_EQ(rescued.size(), 256u);
    EXPECT_NE(rescued[0], '\0') << "the plotted pixel";
  }
}

TEST_F(RealWindowTest, ThePictureFollowsTheFrameBufferThroughTheDac) {
  StartDriver();
  WaitForFile("shot-0.png");
  ExpectWindowShows(ReadShot("shot-0.png"));
  const char* steps[] = {"r", "r", "d", "r"};
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(std::string("after ") + steps[i - 1]);
    Keys({steps[i - 1]});
    std::string name = "shot-" + std::to_string(i) + ".png";
    WaitForFile(name);
    ExpectWindowShows(ReadShot(name));
  }
  Keys({"Escape"});
  ExpectExit(0);
}

// What the whole-process benchmark reads: with SPRITE16_TRACE_PRESENT the
// program traces every present, and every key press as the window takes it,
// before the present that shows what the key did.
TEST_F(RealWindowTest, WithThePresentTraceEveryKeyIsTracedBeforeThePresentThatShowsIt) {
  Shot editing = HeadlessShot("idle 3\nkey space\nidle 3\nshot editing.png\n", "editing.png");
  StartInWindow({SPRITE16_BINARY, "--scale", "2"}, {"SPRITE16_TRACE_PRESENT=" + PathOf("trace.txt")});
  Keys({"space"});
  ExpectWindowShows(editing, kCursorBox);
  // The key line, then a present (the about box goes) after it.
  std::string trace;
  bool traced = WaitUntil(
      [&] {
        trace = scratch->ReadFile("trace.txt");
        std::istringstream lines(trace);
        bool first = true, presentFirst = false;
        long long keyAt = -1;
        for (std::string kind, rest; lines >> kind;) {
          long long ns = 0;
          lines >> ns;
          std::getline(lines, rest);
          if (first) presentFirst = kind == "present";
          first = false;
          if (kind == "key" && rest == " Space") keyAt = ns;
          if (kind == "present" && keyAt >= 0 && ns >= keyAt) return presentFirst;
        }
        return false;
      },
      kPictureTimeout);
  EXPECT_TRUE(traced) << "the trace:\n" << trace;
}

// X key codes of a US keyboard's places (evdev).
namespace xkey {
constexpr const char* kEscape = "Escape";  // "9" would be the digit
constexpr const char* kQ = "24";
constexpr const char* kY = "29";
constexpr const char* kLeftCtrl = "37";
constexpr const char* kA = "38";
constexpr const char* kApostrophe = "48";
constexpr const char* kLeftShift = "50";
constexpr const char* kC = "54";
constexpr const char* kRightShift = "62";
constexpr const char* kLeftAlt = "64";
constexpr const char* kKeypadMinus = "82";
constexpr const char* kKeypadEnter = "104";
constexpr const char* kRightCtrl = "105";
constexpr const char* kLeft = "113";
constexpr const char* kRight = "114";
constexpr const char* kRightAlt = "108";  // AltGr where the layout has one
}  // namespace xkey

TEST_F(RealWindowTest, KeysAreTakenByPositionWithTheShiftsToldApart) {
  StartDriver();
  auto code = [](platform::PcKey key, int modifiers) {
    return "key " + std::to_string(modifiers * 256 + platform::TranslateKey(key, 0)->scan);
  };
  using namespace xkey;
  Xdotool({"keydown", kRightShift, "key", kA, "keyup", kRightShift,  //
           "keydown", kLeftShift, "key", kA, "keyup", kLeftShift,    //
           "keydown", kLeftCtrl, "key", kLeft, "keyup", kLeftCtrl,   //
           "key", kKeypadEnter, "key", kKeypadMinus,                 //
           "keydown", kRightCtrl, "key", kRight, "keyup", kRightCtrl,  //
           "keydown", kLeftAlt, "key", kQ, "keyup", kLeftAlt});
  ExpectLogLine(code(platform::PcKey::A, 1));
  ExpectLogLine(code(platform::PcKey::A, 2));
  ExpectLogLine("key 1139");  // Ctrl with Left
  ExpectLogLine(code(platform::PcKey::KpEnter, 0));
  ExpectLogLine(code(platform::PcKey::KpMinus, 0));
  ExpectLogLine("key 1140");  // Ctrl with Right
  ExpectLogLine(code(platform::PcKey::Q, 8));
  Xdotool({"key", kEscape});
  ExpectExit(0);
}

TEST_F(RealWindowTest, TheCharacterIsTheTextTheKeyTypes) {
  if (!OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  ASSERT_EQ(RunCommand({"setxkbmap", "-display", server.display(), "de"}, {}), 0);
  StartDriver();
  // On a German keyboard the key in the place of Y types z, and the one in
  // the place of the apostrophe types ä (132 in code page 437); with Alt the
  // BIOS character stays.
  using namespace xkey;
  Xdotool({"key", kC, kY, kC, kApostrophe, kC, "keydown", kLeftAlt, "key", kY, "keyup", kLeftAlt,  //
           "key", kC, "keydown", kLeftShift, "key", kY, "keyup", kLeftShift});
  ExpectLogLine("stroke 21 122");
  ExpectLogLine("stroke 40 132");
  ExpectLogLine("stroke 21 0");
  ExpectLogLine("stroke 21 90");
  // The dead key ´ (in the place of =) types nothing; e after it types é.
  Xdotool({"key", kC, "21", "26"});
  ExpectLogLine("stroke 18 130");
  Xdotool({"key", kEscape});
  ExpectExit(0);
}

// Compose on the right Alt, then ' and e: X's input method composes é, and
// only é is typed.
TEST_F(RealWindowTest, AComposeSequenceTypesOnlyItsCharacter) {
  if (!OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  ASSERT_EQ(RunCommand({"setxkbmap", "-display", server.display(), "us", "-option", "compose:ralt"}, {}), 0);
  StartDriver();
  using namespace xkey;
  Xdotool({"key", kC, kRightAlt, kApostrophe, "26", kC, kA});
  ExpectLogLine("stroke 18 130");
  ExpectLogLine("stroke 30 97");
  Xdotool({"key", kEscape});
  ExpectExit(0);
}

// On a French keyboard the key of 2 types é: the name entry takes it as
// code page 437's é, and the bank is saved as café.dat in UTF-8.
TEST_F(RealWindowTest, ALetterTypedOnAFrenchKeyboardNamesTheSavedBankInUtf8) {
  if (!OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  ASSERT_EQ(RunCommand({"setxkbmap", "-display", server.display(), "fr"}, {}), 0);
  Shot editing = HeadlessShot("idle 3\nkey space\nidle 3\nshot editing.png\n", "editing.png");
  StartEditor();
  Xdotool({"key", "space"});
  ExpectWindowShows(editing, kCursorBox);
  using namespace xkey;
  constexpr const char* kS = "39";
  constexpr const char* kF = "41";
  constexpr const char* k2 = "11";
  constexpr const char* kReturn = "36";
  Xdotool({"keydown", kLeftAlt, "key", kS, "keyup", kLeftAlt});
  // c, a (on the key of Q), f, é, Enter, and Y for the question.
  Xdotool({"key", "--delay", "30", kC, kQ, kF, k2, kReturn, kY});
  WaitForFile("caf\xC3\xA9.dat");
  Xdotool({"key", "--delay", "30", kEscape, kY});
  ExpectExit(kConfirmedExit);
  std::vector<std::string> banks;
  for (const auto& entry : std::filesystem::directory_iterator(scratch->path()))
    if (entry.path().extension() == ".dat") banks.push_back(entry.path().filename().string());
  EXPECT_EQ(banks, std::vector<std::string>{"caf\xC3\xA9.dat"});
}

// xdotool types é, which the US layout lacks, as text alone (SDL sees no
// key of it): the name entry takes it as the PC's Alt+keypad entry gives
// it, once, and the bank is saved as café.dat.
TEST_F(RealWindowTest, TextThatComesWithoutAKeyTypesItsCharacter) {
  Shot editing = HeadlessShot("idle 3\nkey space\nidle 3\nshot editing.png\n", "editing.png");
  StartEditor();
  Xdotool({"key", "space"});
  ExpectWindowShows(editing, kCursorBox);
  using namespace xkey;
  Xdotool({"keydown", kLeftAlt, "key", "39", "keyup", kLeftAlt});  // Alt+S
  Xdotool({"key", "--delay", "30", kC, kA, "41"});                // c a f
  Xdotool({"type", "--delay", "30", "\xC3\xA9"});
  Xdotool({"key", "--delay", "30", "36", kY});  // Enter, and Y for the question
  WaitForFile("caf\xC3\xA9.dat");
  Xdotool({"key", "--delay", "30", kEscape, kY});
  ExpectExit(kConfirmedExit);
  std::vector<std::string> banks;
  for (const auto& entry : std::filesystem::directory_iterator(scratch->path()))
    if (entry.path().extension() == ".dat") banks.push_back(entry.path().filename().string());
  EXPECT_EQ(banks, std::vector<std::string>{"caf\xC3\xA9.dat"});
}

// AltGr on a German and a French layout types what the layout gives, as the
// PC's national drivers did, with the key's own scan code; where the layout
// gives the code page nothing (AltGr+E is the euro sign, AltGr+L ł on the
// German one), right Alt stays Alt for the editor's commands.
class AltGrTest : public RealWindowTest {
 protected:
  // Each of `keys` (X key codes) typed with AltGr gives the stroke beside it.
  void ExpectAltGrStrokes(const char* layout, const std::vector<std::pair<std::string, std::string>>& keys) {
    if (!OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_EQ(RunCommand({"setxkbmap", "-display", server.display(), layout}, {}), 0);
    StartDriver();
    for (const auto& [key, stroke] : keys) {
      SCOPED_TRACE(key);
      // C has the driver read the next keystroke whole.
      Xdotool({"key", xkey::kC, "keydown", xkey::kRightAlt, "key", key, "keyup", xkey::kRightAlt});
      ExpectLogLine(stroke);
    }
    Xdotool({"key", xkey::kEscape});
    ExpectExit(0);
  }
};

TEST_F(AltGrTest, OnAGermanLayout) {
  // Q, sharp s, 7, 0, +, <, then E and L
  ExpectAltGrStrokes("de", {{"24", "stroke 16 64"},
                            {"20", "stroke 12 92"},
                            {"16", "stroke 8 123"},
                            {"19", "stroke 11 125"},
                            {"35", "stroke 27 126"},
                            {"94", "stroke 86 124"},
                            {"26", "stroke 18 0"},
                            {"46", "stroke 38 0"}});
}

TEST_F(AltGrTest, OnAFrenchLayout) {
  // 3, 0, 4, 6, 8
  ExpectAltGrStrokes("fr", {{"12", "stroke 4 35"},
                            {"19", "stroke 11 64"},
                            {"13", "stroke 5 123"},
                            {"15", "stroke 7 124"},
                            {"17", "stroke 9 92"}});
}

TEST_F(RealWindowTest, LosingTheFocusReleasesAHeldModifier) {
  StartDriver();
  ExpectLogLine("flags 0");
  Xdotool({"keydown", xkey::kRightShift});
  ExpectLogLine("flags 1");
  FocusWindow(server.connection(), CreateOtherWindow(server.connection()));
  ExpectLogLine("flags 0");
  Xdotool({"keyup", xkey::kRightShift});
  FocusWindow(server.connection(), window);
  Xdotool({"key", xkey::kEscape});
  ExpectExit(0);
}

// --- The speaker, recorded by SDL's disk audio driver. ---

// What the window asks SDL for: 16-bit samples, one channel, 48,000 a second.
constexpr int kSampleRate = 48000;

struct Tone {
  int64_t start = 0;   // in samples
  int64_t length = 0;  // in samples
  int64_t signChanges = 0;
};

// The tones in a recording: runs of sound, each ending where 10 ms of
// silence (samples of 0) follow.
std::vector<Tone> TonesIn(const std::string& recording) {
  std::vector<int16_t> samples(recording.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), recording.data(), samples.size() * 2);
  constexpr int64_t kGap = kSampleRate / 100;
  std::vector<Tone> tones;
  int64_t lastSound = -kGap - 1;
  int16_t lastLevel = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(samples.size()); ++i) {
    int16_t level = samples[static_cast<size_t>(i)];
    if (level == 0) continue;
    if (i - lastSound > kGap) tones.push_back({i, 0, 0});
    Tone& tone = tones.back();
    if (lastLevel != 0 && (level > 0) != (lastLevel > 0) && i - lastSound == 1) ++tone.signChanges;
    tone.length = i - tone.start + 1;
    lastSound = i;
    lastLevel = level;
  }
  return tones;
}

class SpeakerTest : public RealWindowTest {
 protected:
  // Two error boxes ("CAN NOT DELETE FONT" for the only sprite), each closed
  // by a key typed while it beeps, then a confirmed exit. (The second Alt+D
  // waits for the first box to close: a key code carries the modifiers held
  // when it is read, and Alt is up again by then.)
  void TwoErrorBoxes(const std::vector<std::string>& options, const std::vector<std::string>& environment) {
    Shot editing = HeadlessShot("idle 3\nkey space\nidle 3\nshot editing.png\n", "editing.png");
    std::vector<std::string> argv = {SPRITE16_BINARY, "--scale", "2"};
    argv.insert(argv.end(), options.begin(), options.end());
    StartInWindow(argv, environment);
    Keys({"space"});
    for (int box = 0; box < 2; ++box) {
      ExpectWindowShows(editing, kCursorBox);
      Keys({"alt+d", "y", "Return"});
    }
    ExpectWindowShows(editing, kCursorBox);
    Keys({"Escape", "y"});
    ExpectExit(kConfirmedExit);
    EXPECT_EQ(scratch->ReadFile("stdout.txt"), "");
  }
  std::vector<std::string> DiskAudio() const {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + PathOf("speaker.raw")};
  }
};

// The BIOS bell: 1,193,180 Hz / 1331 = 896 Hz for 31/64 s.
TEST_F(SpeakerTest, EachErrorBoxSoundsOneToneOfTheBiosBell) {
  TwoErrorBoxes({}, DiskAudio());
  std::vector<Tone> tones = TonesIn(scratch->ReadFile("speaker.raw"));
  std::ostringstream heard;
  for (const Tone& tone : tones) heard << " [from " << tone.start << ", " << tone.length << " samples]";
  ASSERT_EQ(tones.size(), 2u) << "heard" << heard.str();
  for (const Tone& tone : tones) {
    double seconds = static_cast<double>(tone.length) / kSampleRate;
    EXPECT_NEAR(seconds, 31.0 / 64, 0.002);
    // Two sign changes a period.
    EXPECT_NEAR(static_cast<double>(tone.signChanges) / 2 / seconds, 1193180.0 / 1331, 3);
  }
}

TEST_F(SpeakerTest, MutedTheWindowPlaysNothing) {
  TwoErrorBoxes({"--mute"}, DiskAudio());
  EXPECT_TRUE(TonesIn(scratch->ReadFile("speaker.raw")).empty());
}

TEST_F(SpeakerTest, WithoutAnAudioDeviceTheProgramGoesOnAndSaysNothing) {
  TwoErrorBoxes({}, {"SDL_AUDIODRIVER=no-such-driver"});
  // What the leak checker of a sanitized build adds at the end is not the
  // program's.
  std::string said = scratch->ReadFile("stderr.txt");
  said = said.substr(0, said.find("-----------------------------------------------------\nSuppressions used:"));
  EXPECT_EQ(said, "");
}

// With no sound server and no sound card, ALSA's library has its own say on
// standard error when SDL opens it ("cannot find card"): none of it shows.
// (On a machine with a card the beep is heard instead, and nothing is said
// either.)
TEST_F(SpeakerTest, WithNoSoundCardTheSoundLibrarySaysNothingEither) {
  TwoErrorBoxes({}, {"SDL_AUDIODRIVER=alsa", "XDG_RUNTIME_DIR", "PULSE_SERVER", "PIPEWIRE_REMOTE"});
  std::string said = scratch->ReadFile("stderr.txt");
  said = said.substr(0, said.find("-----------------------------------------------------\nSuppressions used:"));
  EXPECT_EQ(said, "");
}

// Whether SDL fails at once (the X driver asked for and no X server) or falls
// back to its off-screen driver, no window can be seen. The program says so
// in one line of its own (nothing of SDL's back ends, with XDG_RUNTIME_DIR
// unset too), naming the display it tried.
TEST(NoWindowTest, WithoutADisplayTheProgramSaysSoInOneLineAndGivesItsOwnCode) {
  struct Case {
    const char* display;
    const char* driver;
    const char* tried;
  };
  // No X server listens on display 4093: the tests' own take the first free numbers.
  const Case cases[] = {{"DISPLAY", "SDL_VIDEODRIVER=x11", "(DISPLAY is not set; "},
                        {"DISPLAY", "SDL_VIDEODRIVER", "(DISPLAY is not set; "},
                        {"DISPLAY=:4093", "SDL_VIDEODRIVER", "(the display :4093 cannot be reached; "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " " + c.driver);
    ScratchDirectory scratch;
    ChildProcess program;
    ASSERT_TRUE(program.Start({SPRITE16_BINARY}, scratch.path(),
                              {c.display, "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", c.driver,
                               std::string("LSAN_OPTIONS=suppressions=") + SPRITE16_LSAN_SUPPRESSIONS},
                              {},
                              scratch.path() + "/stderr.txt"));
    EXPECT_EQ(program.Wait(kExitTimeout), exit_codes::kNoWindow);
    std::string said = scratch.ReadFile("stderr.txt");
    said = said.substr(0, said.find("-----------------------------------------------------\nSuppressions used:"));
    EXPECT_EQ(said.rfind("sprite16: cannot open a window: there is no display (", 0), 0u) << said;
    EXPECT_NE(said.find(c.tried), std::string::npos) << said;
    EXPECT_TRUE(said.ends_with("); --headless --script FILE runs without one\n")) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

TEST(NoWindowTest, ADriverThatShowsNothingIsTakenWhenAskedForByName) {
  ScratchDirectory scratch;
  ChildProcess program;
  ASSERT_TRUE(program.Start({SPRITE16_BINARY}, scratch.path(),
                            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"}));
  EXPECT_EQ(program.Wait(milliseconds(1000)), -1) << "the editor runs, waiting for keys";
}

TEST(NoWindowTest, DriversThatShowNothingAndTheDriversAskedFor) {
  for (const char* name : {"offscreen", "dummy", "evdev", "Offscreen"})
    EXPECT_TRUE(window::DriverShowsNothing(name)) << name;
  for (const char* name : {"x11", "wayland", "KMSDRM", "", "offscreen2"})
    EXPECT_FALSE(window::DriverShowsNothing(name)) << name;
  const struct {
    const char* requested;
    bool named;
  } cases[] = {{nullptr, false},     {"", false},       {"x11", false},          {"offscreen", true},
               {"OFFSCREEN", true},  {"x11,offscreen", true}, {"offscreen,x11", true}, {"x11,,offscreen", true},
               {"offscreenx", false}, {"x11,offscree", false}};
  for (const auto& c : cases)
    EXPECT_EQ(window::DriverRequested(c.requested, "offscreen"), c.named) << (c.requested ? c.requested : "unset");
}

}  // namespace
