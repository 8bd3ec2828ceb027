// The words of each box reach the front end as the box appears, and ""
// once it has closed (what the page's live region reads out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/about_text.h"
#include "support/script_run.h"

namespace {

using namespace testing_support;
using Said = std::vector<std::string>;

std::string AboutSaid() {
  std::string said;
  for (std::string_view line : screen::kAboutLines) {
    // Lines of a single space only make room in the box and are not spoken. The others are joined
    // by line breaks, with none at the end.
    if (line == " ") continue;
    if (!said.empty()) said += '\n';
    said += line;
  }
  return said;
}

TEST(ScreenSays, TheAboutBoxTheNameTypedTheQuestionAndTheError) {
  ScratchDirectory dir;
  RunResult run = RunScript("key space\nkey alt+s\ntype nodir/k\nkey backspace\nkey enter\nkey y\nkey space\n");
  // Each typed or deleted character reports the whole prompt again. After the backspace the name
  // is "nodir/", so the question shows 'nodir/.dat', and the save fails because that directory
  // does not exist. Each "" marks a box that has closed.
  EXPECT_EQ(run.said, (Said{AboutSaid(), "", "ENTER SAVEFILE NAME : ", "ENTER SAVEFILE NAME : n",
                            "ENTER SAVEFILE NAME : no", "ENTER SAVEFILE NAME : nod", "ENTER SAVEFILE NAME : nodi",
                            "ENTER SAVEFILE NAME : nodir", "ENTER SAVEFILE NAME : nodir/",
                            "ENTER SAVEFILE NAME : nodir/k", "ENTER SAVEFILE NAME : nodir/", "",
                            "SAVE SPRITE FILE 'nodir/.dat' - ARE YOU SURE?", "", "ERROR - CAN NOT WRITE FILE.", ""}));
}

TEST(ScreenSays, TheFileListSaysTheCurrentEntryWhole) {
  ScratchDirectory dir;
  dir.WriteFile("a_long_bank_name.dat", std::string(256, '\1'));
  dir.WriteFile("b.dat", std::string(256, '\2'));
  // The second down arrives at the last of two entries, moves nothing and adds no text. The list
  // therefore reports a, b and a again, not b twice.
  RunResult run = RunScript("key space\nkey alt+l\nkey down\nkey down\nkey up\nkey esc\n");
  EXPECT_EQ(run.said, (Said{AboutSaid(), "", "a_long_bank_name.dat", "b.dat", "a_long_bank_name.dat", ""}));
}

TEST(ScreenSays, AnEmptyFileListSaysSo) {
  ScratchDirectory dir;
  RunResult run = RunScript("key space\nkey alt+l\nkey esc\n");
  // An empty list still opens its box, so esc is needed to close it and to produce the final "".
  EXPECT_EQ(run.said, (Said{AboutSaid(), "", "NO FILES", ""}));
}

TEST(ScreenSays, AQuestionAnsweredNoIsSaidAndCleared) {
  ScratchDirectory dir;
  // The n closes the question without leaving the program, and the empty text follows as for any
  // other box.
  RunResult run = RunScript("key space\nkey esc\nkey n\n");
  EXPECT_EQ(run.said, (Said{AboutSaid(), "", "EXIT SPRITE EDITER - ARE YOU SURE?", ""}));
}

}  // namespace
