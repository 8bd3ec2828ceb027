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
  if (ReadWholeFile(screen::kPaletteFileName, screen::kPaletteBytes, contents, ignored) &&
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
  if (palette.rounded > 0) std::cerr << "sprite16 " << command << ": " << file << ": " << RoundingReport(palette) << "\n";
  return true;
}

std::string RoundingReport(const PaletteRead& palette) {
  return std::to_string(palette.rounded) + " of 768 components rounded to the nearest 6-bit step";
}

}  // namespace commands
