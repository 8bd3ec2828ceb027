// Palettes in the forms other programs use: the editor's raw 768-byte file
// of 6-bit components, GIMP's .gpl and JASC-PAL text files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dac.h"

namespace commands {

inline constexpr int kPaletteEntries = platform::dac::kEntryCount;
// 256 entries of red, green, blue, each 0..63, entry i at 3i.
using Palette6 = std::array<uint8_t, 3 * kPaletteEntries>;

enum class PaletteFormat { Raw, Gimp, Jasc };

struct PaletteRead {
  Palette6 entries{};
  PaletteFormat format = PaletteFormat::Raw;
  // The entries a text form gave (the first `given`; the rest keep the
  // standard palette's), and their 8-bit colours as the file wrote them,
  // which pictures painted in the file's colours use.
  int given = kPaletteEntries;
  std::array<uint8_t, 3 * kPaletteEntries> written{};
  // 8-bit components that lay between two 6-bit steps, taken to the nearest.
  int rounded = 0;
};

// The 6-bit step nearest an 8-bit intensity (ties to the lower).
uint8_t Nearest6BitStep(uint8_t c);

// The raw form: exactly 768 bytes, whatever they start with; the components
// keep their low six bits, as the display keeps them.
PaletteRead RawPalette(std::string_view bytes);

// Reads a palette file's contents, telling the form by its first line, else
// raw when it is 768 bytes long. The text forms hold 1 to 256 colours.
// False with a one-line reason (naming the line where there is one).
bool ParsePalette(std::string_view bytes, PaletteRead& palette, std::string& error);

std::string GimpPaletteText(const Palette6& palette);
std::string JascPaletteText(const Palette6& palette);

}  // namespace commands
