// sprite16 import: a PNG in as a bank.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "tools/bank_file.h"
#include "tools/colour_match.h"
#include "tools/commands.h"
#include "tools/palette_source.h"
#include "tools/png_codec.h"
#include "tools/sprite_sheet.h"
#include "tools/tool_output.h"

namespace tools {

namespace {

constexpr const char* kCommand = "import";
// The largest PNG file read: a sheet of 254 sprites at the largest scale
// stays far below it even uncompressed.
constexpr uint64_t kLargestPngFile = 256u << 20;

// Fills the eight bytes exactly: a hash sign, six digits and the terminator. Bytes 255, 0, 16 give
// "#ff0010"; a fourth byte, the alpha, is not looked at.
std::string Hex(const uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// The colour index of every pixel of a true-colour picture (RGBA), or false
// with the first pixel that has none.
bool IndicesOfColours(const DecodedPng& picture, const ImportOptions& options, const Palette6& palette,
                      std::vector<uint8_t>& indices, std::string& error) {
  ColourMatch match(palette);
  const size_t count = picture.pixels.size() / 4;
  indices.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rgba = &picture.pixels[4 * i];
    // A fully transparent pixel takes the index from the options without being matched, so
    // whatever colour it carries cannot fail the import. With any other alpha, even 1, the colour
    // is matched as if opaque.
    if (rgba[3] == 0) {
      indices[i] = static_cast<uint8_t>(options.transparent);
      continue;
    }
    std::optional<uint8_t> exact = match.Exact(rgba[0], rgba[1], rgba[2]);
    if (!exact && !options.nearest) {
      // Pixels run row by row, so in a picture 32 wide i = 70 is reported as pixel (6, 2).
      error = "pixel (" + std::to_string(i % picture.header.width) + ", " + std::to_string(i / picture.header.width) +
              ") is " + Hex(rgba) + ", which is not in the palette (--nearest takes the nearest colour)";
      return false;
    }
    indices[i] = exact ? *exact : match.Nearest(rgba[0], rgba[1], rgba[2]);
  }
  return true;
}

}  // namespace

int RunImport(const ImportOptions& options) {
  std::error_code ignored;
  // Looks at the name itself and does not follow a link, so a link whose target is gone still
  // counts as existing and needs --force.
  if (!options.force && std::filesystem::exists(std::filesystem::symlink_status(options.output, ignored)))
    return Fail(kCommand, options.output + " exists; --force replaces it");
  PaletteRead palette;
  std::string error;
  if (!ChoosePalette(options.palette, palette, error)) return Fail(kCommand, error);
  if (palette.rounded > 0) std::cerr << "sprite16 import: " << options.palette << ": " << RoundingReport(palette) << "\n";
  std::string file;
  if (!ReadWholeFile(options.input, kLargestPngFile, file, error)) return Fail(kCommand, options.input + ": " + error);

  SheetLayout layout;
  DecodedPng picture;
  // Hands the picture's size and note to LayoutOfPicture and leaves the result in layout, which
  // SpritesOfSheet needs further down.
  auto accept = [&layout](const PngHeader& header, std::string& why) {
    return LayoutOfPicture(header.width, header.height, header.note, layout, why);
  };
  if (!DecodePng(file, accept, picture, error)) return Fail(kCommand, options.input + ": " + error);
  std::vector<uint8_t> indices;
  // An indexed picture gives its pixels as the colour indices unchanged: neither the palette nor
  // the transparent and nearest options touch them.
  if (picture.header.indexed)
    indices = std::move(picture.pixels);
  else if (!IndicesOfColours(picture, options, palette.entries, indices, error))
    return Fail(kCommand, options.input + ": " + error);
  std::vector<uint8_t> bank;
  if (!SpritesOfSheet(indices, layout, bank, error)) return Fail(kCommand, options.input + ": " + error);
  // Comes last, so an import that fails on palette, picture or layout has not touched the output.
  if (!WriteWholeFile(options.output, std::string(bank.begin(), bank.end()), error)) return Fail(kCommand, error);
  return 0;
}

}  // namespace tools
