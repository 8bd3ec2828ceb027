#include "host/window_title.h"

#include <gtest/gtest.h>

#include <string>

#include "support/script_run.h"

namespace {

using host::TitleParts;
using host::WindowTitle;

TEST(WindowTitle, NamesTheBankTheSpriteOfHowManyAndTheColour) {
  struct Case {
    TitleParts parts;
    const char* title;
  };
  const Case cases[] = {
      {{"", false, 0, 0, 15}, "sprite16 - new bank - sprite 1 of 1 - colour 15"},
      {{"", true, 0, 0, 15}, "sprite16 - new bank* - sprite 1 of 1 - colour 15"},
      {{"faces.dat", true, 2, 20, 15}, "sprite16 - faces.dat* - sprite 3 of 21 - colour 15"},
      {{"FULL.DAT", false, 253, 253, 255}, "sprite16 - FULL.DAT - sprite 254 of 254 - colour 255"},
      {{"a.dat", false, 0, 253, 0}, "sprite16 - a.dat - sprite 1 of 254 - colour 0"},
      // The host's names, in UTF-8 as the desktop takes them, whether the
      // code page has their characters or not; a byte that is no UTF-8 is
      // the replacement character, controls (C0, DEL, C1) show as '?'.
      {{"\xC3\x9C" "bung.dat", false, 0, 0, 1}, "sprite16 - \xC3\x9C" "bung.dat - sprite 1 of 1 - colour 1"},
      {{"\xE2\x82\xAC" "uro.dat", false, 0, 0, 1}, "sprite16 - \xE2\x82\xAC" "uro.dat - sprite 1 of 1 - colour 1"},
      {{"\xE6\x9C\xAC.dat", false, 0, 0, 1}, "sprite16 - \xE6\x9C\xAC.dat - sprite 1 of 1 - colour 1"},
      {{"caf\xE9.dat", false, 0, 0, 1}, "sprite16 - caf\xEF\xBF\xBD.dat - sprite 1 of 1 - colour 1"},
      {{"a\n\x7F\xC2\x85" "b.dat", false, 0, 0, 1}, "sprite16 - a???b.dat - sprite 1 of 1 - colour 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowTitle(c.parts), c.title) << c.title;
}

// The title follows what the keys do: a load names the file, stepping
// moves the sprite, a plot marks the bank changed, a save clears the mark.
TEST(WindowTitle, FollowsTheEditor) {
  testing_support::ScratchDirectory directory;
  // At 256 bytes a sprite this is a bank of three, hence "of 3" once it is loaded.
  directory.WriteFile("faces.dat", std::string(3 * 256, '\0'));
  struct Step {
    const char* keys;
    const char* title;
  };
  const Step steps[] = {
      {"key a\n", "sprite16 - new bank - sprite 1 of 1 - colour 15"},
      {"key alt+l\nkey enter\nkey y\n", "sprite16 - faces.dat - sprite 1 of 3 - colour 15"},
      {"key kpplus\nkey kpplus\n", "sprite16 - faces.dat - sprite 3 of 3 - colour 15"},
      {"key ins\n", "sprite16 - faces.dat* - sprite 3 of 3 - colour 15"},
      {"key alt+s\nkey enter\nkey enter\nkey y\n", "sprite16 - faces.dat - sprite 3 of 3 - colour 15"},
      {"key alt+w\nkey y\n", "sprite16 - faces.dat* - sprite 3 of 254 - colour 15"},
  };
  std::string script;
  for (const Step& step : steps) {
    // The script grows, so each pass replays the keys from the first step on; the second pass runs
    // "key a" again before the load. The scratch directory outlives the loop, which keeps
    // faces.dat there for the replayed load.
    script += step.keys;
    testing_support::RunScript(script);
    const TitleParts now = host::CurrentTitleParts();
    EXPECT_EQ(WindowTitle(now), step.title) << script;
    EXPECT_TRUE(host::IsCurrent(now));
    // Each variant differs from the current parts in a single field, so a comparison that left out
    // one of the five would fail here. The casts are needed because adding 1 yields an int, which
    // braces won't narrow to uint8_t.
    for (TitleParts other : {TitleParts{now.fileName + "x", now.changed, now.currentSprite, now.lastSlot,
                                        now.currentColor},
                             TitleParts{now.fileName, !now.changed, now.currentSprite, now.lastSlot, now.currentColor},
                             TitleParts{now.fileName, now.changed, uint8_t(now.currentSprite + 1), now.lastSlot,
                                        now.currentColor},
                             TitleParts{now.fileName, now.changed, now.currentSprite, uint8_t(now.lastSlot + 1),
                                        now.currentColor},
                             TitleParts{now.fileName, now.changed, now.currentSprite, now.lastSlot,
                                        uint8_t(now.currentColor + 1)}})
      EXPECT_FALSE(host::IsCurrent(other)) << WindowTitle(other);
  }
}

// A bank loaded from the list, or given on the command line, is named in
// the title by its host name, which the code page cannot show whole.
TEST(WindowTitle, NamesALoadedBankByItsHostName) {
  testing_support::ScratchDirectory directory;
  directory.WriteFile("\xE2\x82\xAC" "uro.dat", std::string(256, '\x07'));
  testing_support::RunScript("key a\nkey alt+l\nkey enter\nkey y\n");
  EXPECT_EQ(WindowTitle(host::CurrentTitleParts()), "sprite16 - \xE2\x82\xAC" "uro.dat - sprite 1 of 1 - colour 15");
  EXPECT_TRUE(host::IsCurrent(host::CurrentTitleParts()));
  app::RunOptions options;
  options.bankFile = "\xE2\x82\xAC" "uro.dat";
  testing_support::RunScript("key a\n", options);
  EXPECT_EQ(WindowTitle(host::CurrentTitleParts()), "sprite16 - \xE2\x82\xAC" "uro.dat - sprite 1 of 1 - colour 15");
}

// A host sets its title at the first present and then only when the
// editor's state behind it changed.
TEST(WindowTitle, WatchGivesTheTitleOnlyWhenItChanged) {
  testing_support::ScratchDirectory directory;
  testing_support::RunScript("key a\n");
  // The watch is made after the script has run, yet its first call must still give a title, since
  // it has reported none so far.
  host::TitleWatch watch;
  const char* first = watch.Changed();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "sprite16 - new bank - sprite 1 of 1 - colour 15");
  // No script ran in between, so there is nothing new to report.
  EXPECT_EQ(watch.Changed(), nullptr);
  // Only the changed mark differs from the title given before; sprite and colour stay as they
  // were.
  testing_support::RunScript("key a\nkey ins\n");
  const char* marked = watch.Changed();
  ASSERT_NE(marked, nullptr);
  EXPECT_STREQ(marked, "sprite16 - new bank* - sprite 1 of 1 - colour 15");
  // Handing out the marked title has also made it the known one, so the mark is not reported
  // twice.
  EXPECT_EQ(watch.Changed(), nullptr);
}

}  // namespace
