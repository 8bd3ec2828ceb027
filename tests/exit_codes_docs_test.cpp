// The exit codes as --help, the man page and the README list them: the same
// codes, in the same order, with the same words as exit_codes.h.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "support/binary_test.h"

namespace {

using testing_support::BinaryTest;

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(SPRITE16_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs of white space as one space, none at the ends.
std::string Collapsed(const std::string& text) {
  std::istringstream in(text);
  std::string out, word;
  while (in >> word) out.append(out.empty() ? "" : " ").append(word);
  return out;
}

template <size_t N>
std::string Expected(const exit_codes::Meaning (&meanings)[N]) {
  std::string out;
  for (const exit_codes::Meaning& m : meanings) out += std::string(out.empty() ? "" : " ") + m.code + " " + m.text;
  return Collapsed(out);
}

// The tables of README.md headed "| code | meaning |", each as its rows' cells.
std::vector<std::string> ReadmeTables() {
  std::istringstream lines(ReadSource("README.md"));
  std::vector<std::string> tables;
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line == "| code | meaning |") {
      tables.emplace_back();
      inTable = true;
    } else if (inTable && line.rfind("|---", 0) == 0) {
    } else if (inTable && line.rfind("| ", 0) == 0) {
      std::string cells = line.substr(2, line.size() - 4);  // without the outer "| " and " |"
      size_t bar = cells.find(" | ");
      std::string& table = tables.back();
      table.append(" ").append(cells, 0, bar).append(" ").append(cells, bar + 3);
    } else {
      inTable = false;
    }
  }
  for (std::string& table : tables) table = Collapsed(table);
  return tables;
}

// The lists of the man page's EXIT STATUS, each as ".It" code and text.
std::vector<std::string> ManPageLists() {
  std::string page = ReadSource("docs/sprite16.1");
  size_t start = page.find(".Sh EXIT STATUS\n");
  size_t end = page.find("\n.Sh ", start + 1);
  std::istringstream lines(page.substr(start, end - start));
  std::vector<std::string> lists;
  std::string line;
  bool inList = false;
  while (std::getline(lines, line)) {
    if (line.rfind(".Bl ", 0) == 0) {
      lists.emplace_back();
      inList = true;
    } else if (line == ".El") {
      inList = false;
    } else if (inList) {
      if (line.rfind(".It ", 0) == 0) line = line.substr(4);
      for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
      lists.back() += " " + line;
    }
  }
  for (std::string& list : lists) list = Collapsed(list);
  return lists;
}

// The part of --help under `title`, to the next blank line.
std::string HelpSection(const std::string& help, const std::string& title) {
  size_t start = help.find(title + ":\n");
  if (start == std::string::npos) return "(no " + title + ")";
  start += title.size() + 2;
  return Collapsed(help.substr(start, help.find("\n\n", start) - start));
}

TEST_F(BinaryTest, HelpManPageAndReadmeListTheSameExitCodes) {
  testing_support::Outcome help = Run({"--help"});
  ASSERT_EQ(help.exitCode, exit_codes::kCommandDone);
  const std::string editor = Expected(exit_codes::kEditorMeanings);
  const std::string commands = Expected(exit_codes::kCommandMeanings);

  EXPECT_EQ(HelpSection(help.out, "Exit codes of the editor"), editor);
  EXPECT_EQ(HelpSection(help.out, "Exit codes of the commands"), commands);

  std::vector<std::string> man = ManPageLists();
  ASSERT_EQ(man.size(), 2u) << "the man page's EXIT STATUS has a list for the editor and one for the commands";
  EXPECT_EQ(man[0], editor);
  EXPECT_EQ(man[1], commands);

  std::vector<std::string> readme = ReadmeTables();
  ASSERT_EQ(readme.size(), 2u) << "README.md has a table of the editor's exit codes and one of the commands'";
  EXPECT_EQ(readme[0], editor);
  EXPECT_EQ(readme[1], commands);
}

}  // namespace
