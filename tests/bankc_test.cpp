// bankc compiles the bank sources of data/ into .dat banks; the build
// depends on it refusing every malformed source, saying where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/script_run.h"

namespace {

// Runs the bankc binary on small sources and checks what a build would see: exit status, error
// text and output file. Compile writes the source to a scratch directory, runs the command through
// the shell and gathers the results in this struct before the directory goes out of scope. Each
// call starts clean, so no bank from an earlier run can be taken for a new one.
struct Compiled {
  int status = -1;
  std::string message;
  bool written = false;
  std::string bank;
};

Compiled Compile(const std::string& source) {
  testing_support::ScratchDirectory directory;
  directory.WriteFile("in.txt", source);
  // The names are relative, so the command and the checks after it depend on the scratch directory
  // being the current one.
  const std::string command = std::string(BANKC_BINARY) + " in.txt out.dat 2>err.txt";
  Compiled c;
  int raw = std::system(command.c_str());
  // The raw value is a wait status, not an exit code. A command that did not exit normally gives
  // -1, which cannot pass for the 1 of a refusal.
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  c.message = directory.ReadFile("err.txt");
  c.written = std::filesystem::exists("out.dat");
  if (c.written) c.bank = directory.ReadFile("out.dat");
  return c;
}

std::string Rows(const std::string& row, int count = 16) {
  std::string rows;
  for (int i = 0; i < count; ++i) rows += row + "\n";
  return rows;
}

TEST(Bankc, CompilesSpritesInOrderWithTheirColours) {
  const std::string source =
      "# two sprites\n"
      "colour . 0\ncolour # 15\n\n"
      "sprite 0 first\n" +
      Rows("#...............", 15) + "...............#\n" +
      "\ncolour r 254\n"
      "sprite 1\n" +
      Rows("rrrrrrrrrrrrrrrr");
  Compiled c = Compile(source);
  ASSERT_EQ(c.status, 0) << c.message;
  ASSERT_EQ(c.bank.size(), 512u);
  std::string expected(512, '\0');
  // Byte y * 16 + x holds pixel (x, y). Outside a sprite # opens a comment, but in these rows it
  // is a pixel of colour 15.
  for (int y = 0; y < 15; ++y) expected[y * 16] = 15;
  expected[15 * 16 + 15] = 15;
  for (int i = 256; i < 512; ++i) expected[i] = static_cast<char>(254);
  EXPECT_EQ(c.bank, expected);
}

TEST(Bankc, RefusesAMalformedSourceNamingTheLineAndWritesNothing) {
  const std::string head = "colour . 0\n";
  struct Case {
    std::string source;
    const char* message;
  };
  const Case cases[] = {
      {head, "in.txt:1: no sprite"},
      {head + "sprite 1\n" + Rows("................"), "in.txt:2: expected \"sprite 0\""},
      {head + "sprite 0\n" + Rows("................", 3) + "...............\n", "in.txt:6: sprite 0: row 4 is 15"},
      {head + "sprite 0\n" + Rows("................", 2) + "......x.........\n",
       "in.txt:5: sprite 0: 'x' in column 7 stands for no colour"},
      {head + "sprite 0\n" + Rows("................", 10), "in.txt:12: the last sprite ends after 10 of 16 rows"},
      {head + "colour . 1\n", "in.txt:2: '.' already stands for colour 0"},
      {head + "colour x 256\n", "in.txt:2: expected \"colour C N\""},
      {head + "colour x 07\n", "in.txt:2: expected \"colour C N\""},
      {head + "colour xy 7\n", "in.txt:2: expected \"colour C N\""},
      {head + "   \n", "in.txt:2: a line of spaces"},
      {head + "sprites 0\n", "in.txt:2: expected \"colour C N\", \"sprite N\""},
      {head + "sprite 0\n" + Rows("................") + "# a comment\nsprite 1\n" + Rows("................") +
           "sprite 3\n",
       "in.txt:37: expected \"sprite 2\""},
  };
  for (const Case& c : cases) {
    Compiled result = Compile(c.source);
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_TRUE(result.message.starts_with(c.message)) << result.message << " is not " << c.message;
    EXPECT_FALSE(result.written) << c.message;
  }
}

TEST(Bankc, ABankHoldsAtMost254Sprites) {
  std::string source = "colour . 0\n";
  // Numbers 0 to 254 make 255 sprites, each well formed and in order, so the count is the only
  // thing to refuse.
  for (int i = 0; i < 255; ++i) source += "sprite " + std::to_string(i) + "\n" + Rows("................");
  Compiled c = Compile(source);
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.message.find("a bank holds at most 254 sprites"), std::string::npos) << c.message;
  EXPECT_FALSE(c.written);
}

}  // namespace
