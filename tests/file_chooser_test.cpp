// The file chooser, read off the screen of a run that stops while it is open.
#include "files/file_chooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/editor_setup.h"
#include "support/file_checks.h"
#include "support/script_run.h"
#include "workspace/bank.h"

namespace {

using namespace testing_support;
namespace video = platform::video;

// The list area: columns 75..154, rows 60..139.
constexpr int kListX = 75, kListY = 60, kListSize = 80;

std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.DAT", i);
  return name;
}

// Files F00.DAT .. F<n-1>.DAT; file i holds one sprite of colour i + 1.
std::vector<std::string> MakeFiles(const ScratchDirectory& dir, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    names.push_back(Numbered(i));
    dir.WriteFile(names.back(), std::string(256, static_cast<char>(i + 1)));
  }
  return names;
}

// The list's eleven rows as they read off the screen: the text at (80,
// 62 + 7 * row), twelve characters at most, trailing blanks dropped; the
// highlighted row is read in colour 14, the others in 15.
std::vector<std::string> ListRows(int highlight) {
  std::vector<std::string> rows;
  for (int row = 0; row < 11; ++row) {
    std::string text = TextAt(80, 62 + 7 * row, 12, row == highlight ? 14 : 15);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// What the rows should read: entries first.. on rows 0.., at most 12
// characters of each, nothing on the rest.
std::vector<std::string> ExpectedRows(const std::vector<std::string>& names, int first, int count) {
  std::vector<std::string> rows(11);
  for (int k = 0; k < count; ++k) rows[k] = names[first + k].substr(0, 12);
  return rows;
}

// Outside the rows' text (and its shadow, one pixel right and down) the list
// area is colour 43; inside it only text, shadow and 43 show.
::testing::AssertionResult ListBackgroundIsPlain() {
  for (int y = kListY; y < kListY + kListSize; ++y)
    for (int x = kListX; x < kListX + kListSize; ++x) {
      int row = (y - 62) / 7;
      bool text = y >= 62 && row < 11 && y - 62 - 7 * row < 7 && x >= 80 && x < 80 + 6 * 12 + 1;
      uint8_t p = ScreenAt(x, y);
      bool fits = text ? (p == 43 || p == 15 || p == 14 || p == 0) : p == 43;
      if (!fits) return ::testing::AssertionFailure() << "list pixel (" << x << ", " << y << ") is " << int{p};
    }
  return ::testing::AssertionSuccess();
}

// The rows (0..10) of the list that hold pixels of colour 14.
std::vector<int> HighlightedRows() {
  std::vector<int> rows;
  for (int row = 0; row < 11; ++row) {
    bool found = false;
    for (int y = 62 + 7 * row; y < 68 + 7 * row; ++y)
      for (int x = kListX; x < kListX + kListSize; ++x) found = found || ScreenAt(x, y) == 14;
    if (found) rows.push_back(row);
  }
  return rows;
}

std::string Presses(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string("key ") + key + "\n";
  return s;
}

struct WindowCase {
  int files;
  std::string keys;  // after Alt+L
  int first;         // entry on row 0
  int highlight;     // row of the selection
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.files << " files, keys: " << c.keys; }

class ChooserWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ChooserWindow, ShowsTheWindowAndHighlightsTheSelection) {
  const WindowCase& c = GetParam();
  ScratchDirectory dir;
  std::vector<std::string> names = MakeFiles(dir, c.files);
  RunScript("key enter\nkey alt+l\n" + c.keys);
  int rows = std::min(c.files, 11);
  EXPECT_EQ(HighlightedRows(), std::vector<int>{c.highlight});
  EXPECT_EQ(ListRows(c.highlight), ExpectedRows(names, c.first, rows));
  EXPECT_TRUE(ListBackgroundIsPlain());
}

INSTANTIATE_TEST_SUITE_P(
    Scrolling, ChooserWindow,
    ::testing::Values(
        // Five files: the highlight moves row by row and stops on the last.
        WindowCase{5, "", 0, 0}, WindowCase{5, Presses("down", 3), 0, 3}, WindowCase{5, Presses("down", 4), 0, 4},
        WindowCase{5, Presses("down", 5), 0, 4}, WindowCase{5, Presses("right", 2) + "key left\n", 0, 1},
        WindowCase{5, "key up\n", 0, 0},
        // Twenty-five: eleven rows; the window scrolls at both ends.
        WindowCase{25, Presses("down", 10), 0, 10}, WindowCase{25, Presses("down", 11), 1, 10},
        WindowCase{25, Presses("down", 24), 14, 10}, WindowCase{25, Presses("down", 30), 14, 10},
        WindowCase{25, Presses("down", 24) + Presses("up", 10), 14, 0},
        WindowCase{25, Presses("down", 24) + Presses("up", 12), 12, 0},
        WindowCase{25, Presses("down", 3) + Presses("up", 5), 0, 0},
        // Keys with a modifier held do nothing.
        WindowCase{25, Presses("down", 3) + "key lshift+down\nkey alt+up\nkey ctrl+down\n", 0, 3}));

TEST(ChooseFile, EnterLoadsTheSelectedFile) {
  ScratchDirectory dir;
  MakeFiles(dir, 25);
  RunScript("key enter\nkey alt+l\n" + Presses("down", 13) + "key up\nkey enter\n");
  EXPECT_TRUE(ShowsOneLineBox("LOAD SPRITE FILE 'F12.DAT' - ARE YOU SURE?"));
  RunScript("key enter\nkey alt+l\n" + Presses("down", 13) + "key up\nkey enter\nkey y\n");
  EXPECT_EQ(BankBytes(0, 256), std::string(256, '\x0d'));
}

TEST(ChooseFile, ListsSpriteFilesOnlyWhateverTheirCase) {
  ScratchDirectory dir;
  for (const char* name : {"b.dat", "A.DAT", "c.Dat", "notes.txt", "dat", "x.data"}) dir.WriteFile(name, "");
  std::filesystem::create_directory("folder.dat");
  RunScript("key enter\nkey alt+l\n");
  EXPECT_EQ(ListRows(0), ExpectedRows({"A.DAT", "b.dat", "c.Dat"}, 0, 3));
  EXPECT_TRUE(ListBackgroundIsPlain());
}

TEST(ChooseFile, LongNamesAreDrawnShortAndPickedWhole) {
  ScratchDirectory dir;
  const std::string longName = "a_rather_long_sprite_bank_name.dat";
  dir.WriteFile(longName, std::string(512, '\x21'));
  dir.WriteFile("b.dat", "");
  RunScript("key enter\nkey alt+l\n");
  EXPECT_EQ(ListRows(0), ExpectedRows({longName, "b.dat"}, 0, 2));
  EXPECT_TRUE(ListBackgroundIsPlain());
  RunScript("key enter\nkey alt+l\nkey enter\nkey y\n");
  EXPECT_EQ(workspace::SpriteBank.lastSlot, 1);
  EXPECT_EQ(BankBytes(0, 512), std::string(512, '\x21'));
}

TEST(ChooseFile, EmptyListShowsNothingAndEnterOrEscDoNothing) {
  ScratchDirectory dir;
  std::filesystem::create_directory("folder.dat");
  RunScript("key enter\nkey alt+l\nkey down\nkey up\n");
  EXPECT_EQ(ListRows(-1), ExpectedRows({}, 0, 0));
  EXPECT_TRUE(ListBackgroundIsPlain());

  RunScript("key enter\n");
  std::vector<uint8_t> editing(video::frameBuffer, video::frameBuffer + video::kFrameBytes);
  for (const char* keys : {"key enter\n", "key esc\n"}) {
    RunResult run = RunScript(std::string("key enter\nkey alt+l\n") + keys);
    EXPECT_EQ(run.stdoutText, "") << keys;
    EXPECT_TRUE(std::equal(editing.begin(), editing.end(), video::frameBuffer))
        << keys << "the chooser closed and nothing else opened";
  }
}

TEST(ChooseFile, EscLoadsNothingAndLeavesTheScreenAsItWas) {
  ScratchDirectory dir;
  MakeFiles(dir, 25);
  RunScript("key enter\n");
  std::vector<uint8_t> editing(video::frameBuffer, video::frameBuffer + video::kFrameBytes);
  RunScript("key enter\nkey alt+l\n" + Presses("down", 15) + "key esc\n");
  EXPECT_TRUE(std::equal(editing.begin(), editing.end(), video::frameBuffer));
  EXPECT_EQ(workspace::SpriteBank.lastSlot, 0);
  EXPECT_EQ(BankBytes(0, 256), std::string(256, '\0'));
}

}  // namespace
