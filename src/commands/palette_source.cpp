/*
 * Finds the palette a command works with and reports how far it departs from the file.
 * ChoosePalette reads the named file, or with no name tries the editor's file and then the
 * standard palette; TakePalette wraps it with the error output and the report. A named file that
 * fails ends the search, while a failure of the editor's file only moves on to the standard
 * palette.
 */
#include "commands/palette_source.h"

#include <cstring>
#include <iostream>

#include "platform/dac.h"
#include "screen/palette.h"
#include "commands/bank_file.h"
#include "commands/tool_output.h"

namespace commands {

namespace {
// Far more than any palette file in a text form.
constexpr uint64_t kLargestPaletteFile = 1 << 20;
}  // namespace

bool ChoosePalette(const std::string& file, PaletteRead& palette, std::string& error) {
  std::string contents;
  if (!file.empty()) {
    if (!ReadWholeFile(file, kLargestPaletteFile, contents, error) || !ParsePalette(contents, palette, error)) {
      error = file + ": " + error;
      return false;
    }
    return true;
  }
  // The editor uses its file only when it is exactly one palette long, and
  // takes it as raw bytes whatever they look like.
  std::string ignored;
  if (ReadWholeFile(screen::PaletteFileName, screen::kPaletteBytes, contents, ignored) &&
      contents.size() == static_cast<size_t>(screen::kPaletteBytes)) {
    palette = RawPalette(contents);
    return true;
  }
  palette = PaletteRead{};
  std::memcpy(palette.entries.data(), platform::dac::DefaultPalette(), palette.entries.size());
  return true;
}

bool TakePalette(const char* command, const std::string& file, PaletteRead& palette) {
  std::string error;
  if (!ChoosePalette(file, palette, error)) {
    Fail(command, error);
    return false;
  }
  // With no file named, both fallbacks leave `given` at 256 and `rounded` at 0, so the report is
  // empty and no line with an empty name is printed.
  for (const std::string& line : PaletteReport(palette)) std::cerr << "sprite16 " << command << ": " << file << ": " << line << "\n";
  return true;
}

std::string RoundingReport(const PaletteRead& palette) {
  // Counts just the components the file gave: a file of 16 colours makes it "of 48".
  return std::to_string(palette.rounded) + " of " + std::to_string(3 * palette.given) +
         " components rounded to the nearest 6-bit step";
}

std::vector<std::string> PaletteReport(const PaletteRead& palette) {
  std::vector<std::string> lines;
  // Entries count from 0, so `given` is also the first entry not from the file: 16 gives
  // "16..255".
  if (palette.given < kPaletteEntries)
    lines.push_back(std::to_string(palette.given) + " of the 256 entries came from the file; entries " +
                    std::to_string(palette.given) + "..255 are the standard palette's");
  if (palette.rounded > 0) lines.push_back(RoundingReport(palette));
  return lines;
}

}  // namespace commands
