/*
 * Writes a bank's sprites and palette as the text of a C header. The output's file name becomes an
 * identifier, and that identifier, with an upper-case copy for macros, prefixes the names of the
 * arrays and defines. The text grows in one string: comment, include guard, sprite array, then the
 * palette twice, first widened to 8 bits and then as stored. Names from outside are made harmless
 * to the comment before they go into it.
 */
#include "commands/header_export.h"

#include <cctype>
#include <filesystem>

#include "commands/shown_name.h"
#include "platform/dac.h"
#include "version.h"

namespace commands {

namespace fs = std::filesystem;

namespace {

bool IsIdentifierChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  // The range test comes first, so bytes of non-ASCII characters are refused whatever the locale
  // says of them.
  return u < 0x80 && (std::isalnum(u) || c == '_');
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A name for the header's comment: no control character, and no "*/" to
// end the comment early.
std::string CommentText(std::string_view name) {
  std::string text;
  for (char c : PrintableName(name)) {
    if (c == '/' && !text.empty() && text.back() == '*') text += ' ';
    text += c;
  }
  return text;
}

// `count` numbers of at most three digits, `perLine` to a line.
void PutRows(std::string& out, const uint8_t* bytes, int count, int perLine, const std::string& indent) {
  for (int i = 0; i < count; ++i) {
    if (i % perLine == 0) out += indent;
    std::string n = std::to_string(bytes[i]);
    // Pads to three columns: 7 becomes "  7". A uint8_t has at most three digits, so the
    // subtraction cannot wrap. The last number gets no comma.
    out += std::string(3 - n.size(), ' ') + n + (i + 1 < count ? "," : "");
    // The last number is followed by a newline even on a short row; callers that go on in the same
    // line take it off.
    out += (i + 1) % perLine == 0 || i + 1 == count ? "\n" : " ";
  }
}

}  // namespace

std::string CIdentifierOfFile(std::string_view file) {
  const std::string stem = fs::path(std::string(file)).stem().string();
  std::string id;
  for (char c : stem) {
    // '_' is sent to the other branch with the foreign characters, so that mixed runs merge and
    // leading ones vanish: "--my_ sprites!.h" gives "my_sprites".
    if (IsIdentifierChar(c) && c != '_') id += c;
    else if (!id.empty() && id.back() != '_') id += '_';
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  if (id.empty()) return "bank";
  if (std::isdigit(static_cast<unsigned char>(id.front()))) id.insert(0, "bank_");
  return id;
}

bool WriteCHeader(const ExportPicture& picture, std::vector<ExportFile>& files, std::string&) {
  const std::string id = CIdentifierOfFile(picture.output);
  const std::string macro = Upper(id);
  const int count = picture.layout.sprites;
  const Palette6& palette = *picture.palette;
  Palette6 eightBitEntries;
  for (size_t i = 0; i < palette.size(); ++i) eightBitEntries[i] = platform::dac::Expand6To8(palette[i]);
  // A const view, so that its address has the same type as that of `palette`; the braced list of
  // pairs in the loop below needs one type.
  const Palette6& eightBit = eightBitEntries;
  std::string h = "/* " + CommentText(fs::path(picture.output).filename().string()) + ": " + std::to_string(count) +
                  (count == 1 ? " sprite" : " sprites") + " of the bank " + CommentText(picture.bank) +
                  " and its palette, written by sprite16 " SPRITE16_VERSION ".\n"
                  " *\n"
                  " * " + id + "_sprites[s][y][x] is the colour index of pixel x (0 at the left) of\n"
                  " * row y (0 at the top) of sprite s.\n"
                  " * " + id + "_palette[i] is the colour of index i: red, green and blue of\n"
                  " * 8 bits (0..255).\n"
                  " * " + id + "_palette_vga[i] is the same colour as the VGA's colour registers\n"
                  " * (DAC) hold it: 6 bits (0..63), as written to port 0x3C9.\n";
  if (picture.transparent)
    h += " * " + macro + "_TRANSPARENT is the index drawn as see-through.\n";
  h += " */\n#ifndef SPRITE16_" + macro + "_H\n#define SPRITE16_" + macro + "_H\n\n#define " + macro +
       "_SPRITE_COUNT " + std::to_string(count) + "\n";
  if (picture.transparent) h += "#define " + macro + "_TRANSPARENT " + std::to_string(*picture.transparent) + "\n";
  h += "\nstatic const unsigned char " + id + "_sprites[" + macro + "_SPRITE_COUNT][16][16] = {\n";
  for (int s = 0; s < count; ++s) {
    // With --sprite the picture holds that one sprite at position 0, and the comment still gives
    // its number in the bank: 5 + 0 for --sprite 5.
    h += "  { /* sprite " + std::to_string(picture.options->sprite.value_or(0) + s) + " */\n";
    for (int y = 0; y < kSpriteSide; ++y) {
      h += "    {";
      std::string row;
      // Sprites lie one after another, each row by row, so for 16 x 16 sprites row 3 of sprite 2
      // starts at 2 * 256 + 3 * 16 = 560.
      PutRows(row, picture.sprites + static_cast<size_t>(s) * kSpriteBytes + y * kSpriteSide, kSpriteSide, kSpriteSide, "");
      // Drops the newline PutRows ends with, so that the brace closes on the same line.
      row.pop_back();
      h += row + (y + 1 < kSpriteSide ? "},\n" : "}\n");
    }
    h += s + 1 < count ? "  },\n" : "  }\n";
  }
  h += "};\n";
  for (const auto& [suffix, colours] : {std::pair{"_palette", &eightBit}, std::pair{"_palette_vga", &palette}}) {
    h += "\nstatic const unsigned char " + id + suffix + "[256][3] = {\n";
    for (int i = 0; i < kPaletteEntries; ++i) {
      std::string entry;
      PutRows(entry, colours->data() + 3 * i, 3, 3, "");
      entry.pop_back();
      // Four entries to a line. 256 is a multiple of 4, so the last entry also ends its line and
      // the closing brace starts a new one.
      h += "  {" + entry + (i + 1 < kPaletteEntries ? "}," : "}") + (i % 4 == 3 ? "\n" : "");
    }
    h += "};\n";
  }
  h += "\n#endif\n";
  files.push_back(ExportFile{picture.output, std::move(h)});
  return true;
}

}  // namespace commands
