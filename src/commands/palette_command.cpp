// sprite16 palette: the palette for other programs, or theirs for the
// editor.
#include <cctype>
#include <iostream>
#include <vector>

#include "commands/commands.h"
#include "commands/palette_source.h"
#include "commands/tool_output.h"
#include "png/indexed_png.h"

namespace commands {

namespace {

constexpr const char* kCommand = "palette";
// Side of one swatch in pixels; sixteen of them make a picture 256 pixels wide and high.
constexpr int kSwatch = 16;

// The format a file name's ending picks, or empty for an unknown one. "raw" has no ending here, so
// it has to be asked for with --format.
std::string FormatOfName(const std::string& name) {
  auto endsWith = [&name](const char* suffix) {
    std::string s = suffix;
    // Shorter names must leave here, or the index below would wrap. Only the name is lowered, so
    // the suffixes passed in have to be lower case.
    if (name.size() < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(name[name.size() - s.size() + i])) != s[i]) return false;
    return true;
  };
  if (endsWith(".gpl")) return "gpl";
  if (endsWith(".pal")) return "jasc";
  if (endsWith(".png")) return "png";
  return "";
}

// Entry i as a 16 x 16 swatch, sixteen to a row.
bool SwatchPng(const Palette6& palette, std::string& png, std::string& error) {
  // Integer division turns a pixel into its swatch: x = 17, y = 40 lies in column 1 of row 2,
  // which is entry 2 * 16 + 1 = 33.
  constexpr int kSide = 16 * kSwatch;
  std::vector<uint8_t> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) pixels[y * kSide + x] = static_cast<uint8_t>((y / kSwatch) * 16 + x / kSwatch);
  return png::EncodeIndexedPng(png::IndexedPicture{pixels.data(), kSide, kSide, palette.data(), std::nullopt, nullptr, ""}, png, error);
}

}  // namespace

int RunPalette(const PaletteOptions& options) {
  // A format given by hand wins over the file's name.
  std::string format = options.format.empty() ? FormatOfName(options.output) : options.format;
  if (format.empty()) return BadUse(kCommand, "cannot tell the form of " + options.output + " by its name; give --format");
  // Refused before the palette is read; the write below refuses again a
  // file made meanwhile.
  if (std::string refusal = OutputRefusal(options.output, options.force); !refusal.empty())
    return Fail(kCommand, refusal);
  PaletteRead palette;
  std::string error;
  if (!ChoosePalette(options.input, palette, error)) return Fail(kCommand, error);
  std::vector<ReadFile> inputs;
  AddPaletteInput(options.input, inputs);
  if (std::string refusal = InputRefusal(options.output, inputs); !refusal.empty()) return Fail(kCommand, refusal);
  std::string bytes;
  // The three text and byte forms are tested by name; whatever else arrives here, "png" included,
  // is drawn as swatches by the last branch.
  if (format == "gpl") {
    bytes = GimpPaletteText(palette.entries);
  } else if (format == "jasc") {
    bytes = JascPaletteText(palette.entries);
  } else if (format == "raw") {
    // Built with an explicit length because entries may be 0, which would end a C string. The
    // values stay as the palette holds them, without widening.
    bytes = std::string(reinterpret_cast<const char*>(palette.entries.data()), palette.entries.size());
  } else if (!SwatchPng(palette.entries, bytes, error)) {
    return Fail(kCommand, error);
  }
  if (!WriteOutput(options.output, bytes, options.force, error)) return Fail(kCommand, error);
  // Reported after the write has succeeded, so a failed command prints none of these lines. A raw
  // palette gets no report, and the first line appears when the input gave fewer entries than a
  // full palette has.
  if (palette.format != PaletteFormat::Raw) {
    if (palette.given < kPaletteEntries) std::cout << options.input << ": " << PaletteReport(palette).front() << "\n";
    std::cout << options.input << ": " << RoundingReport(palette) << "\n";
  }
  return 0;
}

}  // namespace commands
