/*
 * Turns palette files into 6-bit entries and writes such entries back as text. ParsePalette picks
 * the form by the first bytes, else by the size; the text forms are cut into lines and fed colour
 * by colour to a Collector, which starts from the standard palette, overwrites entries from 0 up
 * and counts what it took. Raw bytes bypass the Collector and are only masked. A failed parse can
 * leave the palette half filled, so callers must go by the returned bool.
 */
#include "commands/palette_files.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dac.h"

namespace commands {

using platform::dac::Expand6To8;

uint8_t Nearest6BitStep(uint8_t c) {
  // The division rounds down, so the step above the guess is tried as well: 100 gives 6300 / 255 =
  // 24, and 24 and 25 are compared. For 255 the guess is 63 already, and `v <= 63` keeps the loop
  // from trying 64.
  int guess = c * 63 / 255;
  int best = guess;
  for (int v = guess; v <= guess + 1 && v <= 63; ++v)
    if (std::abs(Expand6To8(v) - c) < std::abs(Expand6To8(best) - c)) best = v;
  return static_cast<uint8_t>(best);
}

namespace {

// The views point into `text`, whose bytes must outlive them. Blank lines are kept so that indices
// still match line numbers, but a final newline adds no empty line: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Drops the CR of a CR LF ending, which would otherwise break comparisons such as ParseJasc's
    // with "0100".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the next whole number of `line` at `pos`, skipping blanks before it.
bool NextNumber(std::string_view line, size_t& pos, int& value) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  auto [end, ec] = std::from_chars(line.data() + pos, line.data() + line.size(), value);
  // A number too large for an int sets `ec` and is refused, not wrapped.
  if (ec != std::errc() || end == line.data() + pos) return false;
  pos = static_cast<size_t>(end - line.data());
  // A number must end at a blank or at the line's end: "12.5" and "12x" both stop after 12 and are
  // refused.
  return pos == line.size() || IsBlank(line[pos]);
}

// "R G B" of 8-bit components; the text after them (a colour's name in a
// GIMP palette) is allowed only when `nameAllowed`.
bool ParseColour(std::string_view line, bool nameAllowed, int rgb[3]) {
  size_t pos = 0;
  for (int k = 0; k < 3; ++k)
    if (!NextNumber(line, pos, rgb[k]) || rgb[k] < 0 || rgb[k] > 255) return false;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return nameAllowed || pos == line.size();
}

// Takes a text form's colours into entries 0, 1, ... of the standard
// palette.
class Collector {
 public:
  explicit Collector(PaletteRead& palette) : palette_(palette) {
    // Entries the file does not give keep these colours, so the copy must come before the first
    // Add.
    std::memcpy(palette_.entries.data(), platform::dac::DefaultPalette(), palette_.entries.size());
  }
  // False from the 257th colour on, which is counted but not stored; the 256th is stored and still
  // gives true.
  bool Add(const int rgb[3]) {
    if (count_ < kPaletteEntries) {
      for (int k = 0; k < 3; ++k) {
        uint8_t step = Nearest6BitStep(static_cast<uint8_t>(rgb[k]));
        // A component counts as rounded when expanding its step does not give it back; `written`
        // keeps the file's value either way.
        if (Expand6To8(step) != rgb[k]) ++palette_.rounded;
        palette_.entries[3 * count_ + k] = step;
        palette_.written[3 * count_ + k] = static_cast<uint8_t>(rgb[k]);
      }
    }
    return ++count_ <= kPaletteEntries;
  }
  bool Complete(std::string& error) const {
    // Const only as to the Collector itself: the count goes out through the reference, and without
    // this call `given` would stay at 256.
    palette_.given = count_;
    if (count_ > 0) return true;
    error = "holds no colours";
    return false;
  }

 private:
  PaletteRead& palette_;
  int count_ = 0;
};

// `index` counts from 0, the message from 1.
std::string AtLine(size_t index, const std::string& what) { return "line " + std::to_string(index + 1) + ": " + what; }

bool ParseGimp(const std::vector<std::string_view>& lines, PaletteRead& palette, std::string& error) {
  Collector colours(palette);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    if (line.starts_with("Name:") || line.starts_with("Columns:")) continue;
    int rgb[3];
    if (!ParseColour(line, true, rgb)) {
      error = AtLine(i, "not a colour (three numbers 0..255)");
      return false;
    }
    if (!colours.Add(rgb)) {
      error = AtLine(i, "more than 256 colours; a palette holds at most 256");
      return false;
    }
  }
  return colours.Complete(error);
}

bool ParseJasc(const std::vector<std::string_view>& lines, PaletteRead& palette, std::string& error) {
  if (lines.size() < 3 || lines[1] != "0100") {
    error = AtLine(1, "not a JASC-PAL version line (0100)");
    return false;
  }
  int declared = 0;
  size_t pos = 0;
  if (!NextNumber(lines[2], pos, declared) || declared < 1 || declared > kPaletteEntries) {
    error = AtLine(2, "the count must be 1 to 256");
    return false;
  }
  Collector colours(palette);
  int taken = 0;
  for (size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(" \t") == std::string_view::npos) continue;
    int rgb[3];
    if (!ParseColour(lines[i], false, rgb)) {
      error = AtLine(i, "not a colour (three numbers 0..255)");
      return false;
    }
    // Add fails only past 256 and `declared` is at most 256, so either test means too many
    // colours: with 16 declared, the 17th makes `taken` 17 and ends the read.
    if (!colours.Add(rgb) || ++taken > declared) {
      error = AtLine(i, "more colours than the " + std::to_string(declared) + " declared");
      return false;
    }
  }
  if (taken < declared) {
    error = "holds " + std::to_string(taken) + " colours of the " + std::to_string(declared) + " declared";
    return false;
  }
  // At least one colour has been declared and taken by now, so this just sets `given` and returns
  // true.
  return colours.Complete(error);
}

}  // namespace

// Missing bytes leave zeros and bytes past the 768th are ignored, so callers check the length
// first. `written` stays zero and `given` 256.
PaletteRead RawPalette(std::string_view bytes) {
  PaletteRead palette;
  for (size_t i = 0; i < palette.entries.size() && i < bytes.size(); ++i)
    palette.entries[i] = static_cast<uint8_t>(bytes[i]) & 0x3F;
  return palette;
}

bool ParsePalette(std::string_view bytes, PaletteRead& palette, std::string& error) {
  palette = PaletteRead{};
  // The signatures are tested before the size, so a text palette that happens to be 768 bytes long
  // is not read as raw.
  if (bytes.starts_with("GIMP Palette")) {
    palette.format = PaletteFormat::Gimp;
    return ParseGimp(Lines(bytes), palette, error);
  }
  if (bytes.starts_with("JASC-PAL")) {
    palette.format = PaletteFormat::Jasc;
    return ParseJasc(Lines(bytes), palette, error);
  }
  if (bytes.size() == palette.entries.size()) {
    palette = RawPalette(bytes);
    return true;
  }
  error = "neither a 768-byte palette nor a GIMP or JASC-PAL palette (" + std::to_string(bytes.size()) + " bytes)";
  return false;
}

namespace {

// Each 6-bit entry's three 8-bit components, as the text forms write them.
template <typename Line>
std::string ColourLines(const Palette6& palette, Line line) {
  // `line` gets the entry's number and its three components, and returns the whole line with its
  // ending.
  std::string text;
  for (int i = 0; i < kPaletteEntries; ++i)
    text += line(i, Expand6To8(palette[3 * i]), Expand6To8(palette[3 * i + 1]), Expand6To8(palette[3 * i + 2]));
  return text;
}

// Right-aligns in three columns, 7 as "  7". The value must have at most three digits, or the
// unsigned 3 - s.size() would wrap.
std::string Padded(int value) {
  std::string s = std::to_string(value);
  return std::string(3 - s.size(), ' ') + s;
}

}  // namespace

std::string GimpPaletteText(const Palette6& palette) {
  // ParseGimp skips the header lines written here and takes the text after the tab as the colour's
  // name.
  return "GIMP Palette\nName: sprite16\nColumns: 16\n#\n" +
         ColourLines(palette, [](int i, int r, int g, int b) {
           return Padded(r) + " " + Padded(g) + " " + Padded(b) + "\tIndex " + std::to_string(i) + "\n";
         });
}

std::string JascPaletteText(const Palette6& palette) {
  // The count can be fixed because ColourLines writes all 256 entries. No name follows a colour,
  // as ParseJasc refuses trailing text.
  return "JASC-PAL\r\n0100\r\n256\r\n" + ColourLines(palette, [](int, int r, int g, int b) {
           return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\r\n";
         });
}

}  // namespace commands
