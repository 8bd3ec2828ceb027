// Whether the bank holds unsaved work, and which file it belongs to, after
// the keys a user presses.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/script_run.h"
#include "workspace/bank_status.h"

namespace {

using testing_support::RunScript;
using testing_support::ScratchDirectory;

struct StatusCase {
  const char* name;
  const char* script;  // after the about box is closed
  bool changed;
  const char* fileName;
};

class BankStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(BankStatusTest, FollowsTheEditsLoadsAndSaves) {
  ScratchDirectory dir;
  dir.WriteFile("old.dat", std::string(512, '\x07'));
  const StatusCase& c = GetParam();
  RunScript(std::string("key enter\n") + c.script);
  EXPECT_EQ(workspace::BankStatus.changed, c.changed);
  EXPECT_EQ(workspace::BankStatus.fileName.text(), c.fileName);
  EXPECT_EQ(workspace::BankDiffersFromStored(), c.changed);
}

// Insert plots colour 15; Alt+U Y undoes it; Alt+A Y appends an empty slot.
const StatusCase kCases[] = {
    {"Start", "", false, ""},
    {"Cursor moves change nothing", "key right\nkey down\n", false, ""},
    {"A plot", "key ins\n", true, ""},
    {"A plot undone", "key ins\nkey alt+u\nkey y\n", false, ""},
    {"A declined fill", "key alt+f\nkey n\n", false, ""},
    {"A slot appended", "key alt+a\nkey y\n", true, ""},
    {"Saved", "key ins\nkey alt+s\ntype new\nkey enter\nkey y\n", false, "new.dat"},
    {"Edited after the save", "key alt+s\ntype new\nkey enter\nkey y\nkey ins\n", true, "new.dat"},
    {"Loaded", "key ins\nkey alt+l\nkey enter\nkey y\n", false, "old.dat"},
    {"A declined load", "key ins\nkey alt+l\nkey enter\nkey n\n", true, ""},
};

INSTANTIATE_TEST_SUITE_P(Keys, BankStatusTest, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

}  // namespace
