// The guide's pictures are shots of the editor, made by the scripts beside
// them (docs/shots/NAME.script). Each script runs again here on the example
// bank, and every picture it shoots must be, pixel for pixel and colour for
// colour, the one committed; scripts/make-shots.sh makes them again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/png_files.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShots = fs::path(SPRITE16_SOURCE_DIR) / "docs" / "shots";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names that the script's `shot` lines write.
std::set<std::string> ShotsOf(const std::string& script) {
  std::set<std::string> names;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("shot ")) names.insert(line.substr(5));
  return names;
}

struct Picture {
  std::string pixels, palette;
  int width = 0, height = 0;
};

Picture Read(const fs::path& path) {
  Picture p;
  std::string error;
  EXPECT_TRUE(testing_support::ReadIndexedPng(path.string(), p.pixels, p.palette, p.width, p.height, error))
      << path << ": " << error;
  return p;
}

// Empty when the two show the same; otherwise how they differ.
std::string Difference(const Picture& committed, const Picture& shown) {
  if (committed.width != shown.width || committed.height != shown.height)
    return "it is " + std::to_string(committed.width) + "x" + std::to_string(committed.height) +
           ", the program shows " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
  if (committed.pixels.size() != shown.pixels.size() || committed.palette.size() != shown.palette.size())
    return "it cannot be read whole";
  auto rgb = [](const Picture& p, size_t i) {
    return p.palette.substr(static_cast<unsigned char>(p.pixels[i]) * 3, 3);
  };
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i)
    if (committed.pixels[i] != shown.pixels[i] || rgb(committed, i) != rgb(shown, i))
      if (wrong++ == 0) first = i;
  if (wrong == 0) return {};
  return std::to_string(wrong) + " pixels differ, the first at (" + std::to_string(first % shown.width) + ", " +
         std::to_string(first / shown.width) + ")";
}

TEST(GuideShots, EveryPictureIsWhatItsScriptShows) {
  std::set<std::string> made;
  int scripts = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kShots)) {
    if (entry.path().extension() != ".script") continue;
    ++scripts;
    const std::string script = ReadText(entry.path());
    const std::set<std::string> shots = ShotsOf(script);
    EXPECT_FALSE(shots.empty()) << entry.path() << " shoots no picture";
    testing_support::ScratchDirectory directory;
    fs::copy_file(SPRITE16_EXAMPLES_BANK, fs::path(directory.path()) / "examples.dat");
    testing_support::RunScript(script);
    for (const std::string& name : shots) {
      EXPECT_TRUE(made.insert(name).second) << name << " is shot by two scripts";
      const fs::path committed = kShots / name;
      if (!fs::exists(committed)) {
        ADD_FAILURE() << "docs/shots/" << name << " is not committed; run scripts/make-shots.sh";
        continue;
      }
      const std::string difference = Difference(Read(committed), Read(fs::path(directory.path()) / name));
      EXPECT_EQ(difference, "") << "docs/shots/" << name << " is no longer what " << entry.path().filename().string()
                                << " shows; run scripts/make-shots.sh";
    }
  }
  EXPECT_GT(scripts, 0) << "no script in " << kShots;
  // A picture that no script makes would never be checked.
  for (const fs::directory_entry& entry : fs::directory_iterator(kShots)) {
    if (entry.path().extension() != ".png") continue;
    EXPECT_TRUE(made.contains(entry.path().filename().string()))
        << "docs/shots/" << entry.path().filename().string() << " is made by no script";
  }
}

}  // namespace
