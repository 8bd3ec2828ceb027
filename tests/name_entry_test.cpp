// The file-name entry of the save.
#include "files/name_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video.h"
#include "support/editor_setup.h"
#include "support/file_checks.h"
#include "support/script_run.h"

namespace {

using namespace testing_support;
namespace video = platform::video;

// These tests drive the save's name entry through key scripts and judge it by the screen, the
// confirmation box and the files on disk. The first Enter gets past start-up to the editing screen
// and Alt+S opens the entry, so each script goes on from there. Enter on a typed name leads
// straight to the question, and Enter on an empty one leads to the file chooser first. Scripts
// that stop early leave the entry, chooser or question on the screen for the helpers below to
// read.
constexpr const char* kStartEntry = "key enter\nkey alt+s\n";

// True when the chooser's popup is on the screen (its outer frame).
bool ChooserOpen() {
  // Three corners of the frame and two points inside it are sampled. Several points are needed
  // because one matching pixel could belong to another box.
  return ScreenAt(60, 50) == 40 && ScreenAt(260, 50) == 45 && ScreenAt(60, 149) == 45 && ScreenAt(70, 55) == 40 &&
         ScreenAt(165, 105) == 40;
}

// The entry's name field (columns 203..256, rows 94..100) shows `name` in
// colour 15, read off the screen, with its shadow, on colour 43 and nothing
// else.
::testing::AssertionResult EntryShows(const std::string& name) {
  // Nine cells of 6 pixels fill the 54 columns 203 to 256. A name longer than nine characters must
  // not be passed in, as the padding count below is unsigned.
  std::string shown = TextAt(203, 94, 9);
  if (shown != name + std::string(9 - name.size(), ' '))
    return ::testing::AssertionFailure() << "the field reads \"" << shown << "\"";
  for (int y = 94; y <= 100; ++y)
    for (int x = 203; x <= 256; ++x) {
      // The extra column leaves room for the shadow of the last letter. For "a" the text part is
      // columns 203 to 209, where 43, 15 and 0 may occur; from 210 on only 43 is accepted.
      bool text = x < 203 + 6 * static_cast<int>(name.size()) + 1;
      uint8_t p = ScreenAt(x, y);
      if (text ? (p != 43 && p != 15 && p != 0) : p != 43)
        return ::testing::AssertionFailure() << "field pixel (" << x << ", " << y << ") is " << int{p};
    }
  return ::testing::AssertionSuccess();
}

struct TypedCase {
  std::string keys;      // after Alt+S, before Enter
  std::string saveName;  // offered in the save's question; empty: the chooser opens
};

// GoogleTest finds this overload by argument lookup and prints the keys when a case fails, instead
// of the bytes of the struct.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.keys; }

class TypedName : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedName, EnterOffersTheNameOrOpensTheChooser) {
  const TypedCase& c = GetParam();
  ScratchDirectory dir;
  // The chooser needs a file to list: with an empty directory it would not stay open, and the
  // cases without a name could not see it.
  dir.WriteFile("old.dat", "");
  RunScript(kStartEntry + c.keys + "key enter\n");
  if (c.saveName.empty()) {
    EXPECT_TRUE(ChooserOpen());
  } else {
    EXPECT_FALSE(ChooserOpen());
    // The typed name is offered with ".dat" added, so the expected text takes saveName with its
    // extension.
    EXPECT_TRUE(ShowsOneLineBox("SAVE SPRITE FILE '" + c.saveName + "' - ARE YOU SURE?"));
  }
}

// Ten letters keep the first eight, and a space is dropped wherever it is typed. The Up arrow's
// scan code is 72, which is the letter H, hence "aH.dat".
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedName,
    ::testing::Values(TypedCase{"type abcdefghij\n", "abcdefgh.dat"}, TypedCase{"type ab\nkey backspace\n", "a.dat"},
                      TypedCase{"type a\nkey backspace\n", ""}, TypedCase{"", ""},
                      TypedCase{"key space\n", ""}, TypedCase{"key tab\n", ""}, TypedCase{"key backspace\n", ""},
                      // Case, dots and signs are taken as typed; an arrow types its scan code.
                      TypedCase{"type Ab.*\n", "Ab.*.dat"}, TypedCase{"type a\nkey up\n", "aH.dat"},
                      TypedCase{"type x y\n", "xy.dat"},
                      // Keys the BIOS read never returns type nothing.
                      TypedCase{"type a\nkey kp5\n", "a.dat"}, TypedCase{"type a\nkey f11\n", "a.dat"},
                      TypedCase{"type a\nkey alt+kpminus\n", "a.dat"},
                      TypedCase{"type a\nkey alt+slash\n", "a.dat"},
                      TypedCase{"type a\nkey ctrl+up\n", "a.dat"}));

TEST(EnterSaveName, TheNameIsDrawnAsTyped) {
  ScratchDirectory dir;
  RunScript(std::string(kStartEntry) + "type ab\nkey backspace\n");
  EXPECT_TRUE(EntryShows("a"));
  RunScript(std::string(kStartEntry) + "type abcdefghij\n");
  EXPECT_TRUE(EntryShows("abcdefgh"));
  RunScript(std::string(kStartEntry) + "type a\nkey backspace\n");
  // The blank stands for the deleted letter's cell: the whole field must read as nine spaces,
  // while columns 203 to 209 may still hold colours 0 and 15.
  EXPECT_TRUE(EntryShows(" "));
}

TEST(EnterSaveName, TypedNameIsSaved) {
  ScratchDirectory dir;
  // The first Enter here accepts the name, and y answers the question that follows.
  RunScript(std::string(kStartEntry) + "type abcdefghij\nkey enter\nkey y\n");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"abcdefgh.dat"});
}

TEST(EnterSaveName, NothingTypedSavesOverTheChosenFile) {
  ScratchDirectory dir;
  dir.WriteFile("a.dat", "a");
  dir.WriteFile("b.dat", "b");
  // Enter with nothing typed opens the chooser, Down moves from a.dat to b.dat, and the last Enter
  // picks it. This run stops at the question; the next one repeats the keys and answers it.
  RunScript(std::string(kStartEntry) + "key enter\nkey down\nkey enter\n");
  EXPECT_TRUE(ShowsOneLineBox("SAVE SPRITE FILE 'b.dat' - ARE YOU SURE?"));
  RunScript(std::string(kStartEntry) + "key enter\nkey down\nkey enter\nkey y\n");
  EXPECT_EQ(dir.ReadFile("a.dat"), "a");
  // The unpainted sprite is written as 16 x 16 zero bytes, replacing the single byte that was
  // there.
  EXPECT_EQ(dir.ReadFile("b.dat"), std::string(256, '\0'));
}

TEST(EnterSaveName, EscHereOrInTheChooserOrAnEmptyListSavesNothingAndShowsNothing) {
  RunScript("key enter\n");
  // The editing screen is copied because the runs below draw into the same frame buffer.
  std::vector<uint8_t> editing(video::frameBuffer, video::frameBuffer + video::kFrameBytes);
  struct {
    const char* keys;
    bool oldFile;
  } cases[] = {{"type ab\nkey esc\n", true}, {"key enter\nkey esc\n", true}, {"key enter\nkey enter\n", false}};
  for (const auto& c : cases) {
    ScratchDirectory dir;
    if (c.oldFile) dir.WriteFile("old.dat", "old");
    RunResult run = RunScript(kStartEntry + std::string(c.keys));
    EXPECT_EQ(run.stdoutText, "") << c.keys;
    EXPECT_TRUE(std::equal(editing.begin(), editing.end(), video::frameBuffer)) << c.keys;
    EXPECT_EQ(DirectoryNames(), c.oldFile ? std::vector<std::string>{"old.dat"} : std::vector<std::string>{})
        << c.keys;
    if (c.oldFile) {
      EXPECT_EQ(dir.ReadFile("old.dat"), "old") << c.keys;
    }
  }
}

}  // namespace
