// Every script the documentation shows runs as shown.
//
// The documents are README.md and every .md file under docs/. A script is a
// fenced code block (``` or ~~~) whose info string is empty or
// "sprite16-script" and whose first line that is neither blank nor a '#'
// comment starts with a directive (key, hold, release, type, ctrlbreak,
// idle, shot). Such a block must be accepted whole and run to its end in an
// empty directory, ending as a script may: out of steps (0), by the
// confirmed exit (1) or by Ctrl+Break (255). Shell examples carry the info
// string sh and are not scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/script.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;

struct Block {
  std::string where;  // document and line of the opening fence
  std::string info;
  std::vector<std::string> lines;
};

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<Block> FencedBlocks(const fs::path& document) {
  std::vector<Block> blocks;
  std::ifstream in(document);
  std::string line, fence;
  int number = 0;
  bool inside = false;
  while (std::getline(in, line)) {
    ++number;
    std::string text = Trimmed(line);
    if (!inside) {
      if (text.rfind("```", 0) == 0 || text.rfind("~~~", 0) == 0) {
        inside = true;
        fence = text.substr(0, 3);
        blocks.push_back({document.filename().string() + ":" + std::to_string(number), Trimmed(text.substr(3)), {}});
      }
    } else if (text.rfind(fence, 0) == 0 && Trimmed(text.substr(3)).empty()) {
      inside = false;
    } else {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

bool IsScript(const Block& block) {
  if (!block.info.empty() && block.info != "sprite16-script") return false;
  for (const std::string& line : block.lines) {
    std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    std::string word = text.substr(0, text.find_first_of(" \t"));
    for (const char* directive : {"key", "hold", "release", "type", "ctrlbreak", "idle", "shot"})
      if (word == directive) return true;
    return false;
  }
  return false;
}

std::vector<fs::path> Documents() {
  const fs::path root = SPRITE16_SOURCE_DIR;
  std::vector<fs::path> documents = {root / "README.md"};
  if (fs::is_directory(root / "docs"))
    for (const auto& entry : fs::recursive_directory_iterator(root / "docs"))
      if (entry.is_regular_file() && entry.path().extension() == ".md") documents.push_back(entry.path());
  return documents;
}

TEST(DocumentedScripts, EveryScriptShownRunsToItsEnd) {
  std::vector<Block> scripts;
  for (const fs::path& document : Documents())
    for (Block& block : FencedBlocks(document))
      if (IsScript(block)) scripts.push_back(std::move(block));
  ASSERT_FALSE(scripts.empty()) << "README.md shows a script";

  for (const Block& script : scripts) {
    SCOPED_TRACE(script.where);
    std::string text;
    for (const std::string& line : script.lines) text += line + "\n";
    std::istringstream in(text);
    script::Script parsed;
    script::ScriptError error;
    ASSERT_TRUE(script::ParseScript(in, parsed, error))
        << "line " << error.line << " of the block: " << error.message;
    testing_support::ScratchDirectory dir;
    int code = testing_support::RunScript(text).exitCode;
    EXPECT_TRUE(code == 0 || code == 1 || code == 255) << "exit code " << code;
  }
}

}  // namespace
