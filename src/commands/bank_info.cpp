/*
 * Counts the colours of a bank and words the result as text or as JSON. SummarizeBank goes over
 * the pixels once, and both reports take its summary together with the same bank, so the two
 * arguments must belong together. The counts cover only the sprites in use: trailing bytes and
 * anything past the bank's limit are reported from BankFile's own fields.
 */
#include "commands/bank_info.h"

#include <algorithm>

#include "commands/shown_name.h"
#include "commands/sprite_sheet.h"

namespace commands {

// A sprite is empty when its bytes are all 0. The pixel counts add up to sprites * 256, so 2
// sprites give 512.
BankSummary SummarizeBank(const BankFile& bank) {
  BankSummary summary;
  for (int s = 0; s < bank.sprites; ++s) {
    const uint8_t* sprite = bank.bytes.data() + static_cast<size_t>(s) * kSpriteBytes;
    bool empty = true;
    for (int p = 0; p < kSpriteBytes; ++p) {
      ++summary.pixelsOfColour[sprite[p]];
      empty = empty && sprite[p] == 0;
    }
    if (empty) summary.emptySprites.push_back(s);
  }
  // Colour 0 counts like any other, so a bank of zeros uses one colour.
  summary.coloursUsed = static_cast<int>(
      std::count_if(summary.pixelsOfColour.begin(), summary.pixelsOfColour.end(), [](uint32_t n) { return n > 0; }));
  // max_element gives the first of equal maxima, so on a tie the lowest colour number wins: 256
  // pixels each of colours 3 and 9 give 3.
  summary.mostUsedColour = static_cast<int>(
      std::max_element(summary.pixelsOfColour.begin(), summary.pixelsOfColour.end()) - summary.pixelsOfColour.begin());
  return summary;
}

namespace {

// The separator goes before every number but the first; an empty list gives an empty string, which
// leaves "[]" in the JSON.
std::string List(const std::vector<int>& numbers, const char* separator) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) text += (i > 0 ? separator : "") + std::to_string(numbers[i]);
  return text;
}

// Only 1 takes the singular, so an empty file reads "0 bytes".
std::string Plural(uint64_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

// A 600-byte file is reported as "600 bytes, 2 sprites (0..1)", with 88 trailing bytes after
// sprite 1. A bank has at least one sprite, so the last number shown is never below 0.
std::string BankReportText(const std::string& name, const BankFile& bank, const BankSummary& summary) {
  std::string text = PrintableName(name) + ": " + Plural(bank.fileBytes, "byte", "bytes") + ", " +
                     Plural(bank.sprites, "sprite", "sprites") + " (0.." + std::to_string(bank.sprites - 1) + ")\n";
  // At most one of these two notes appears; a file between one sprite and a full bank gets
  // neither.
  if (bank.longerThanBank())
    text += "  longer than a bank: the editor loads the first 254 sprites and ignores the rest\n";
  else if (bank.fileBytes < kSpriteBytes)
    text += "  shorter than one sprite: sprite 0 holds its " + Plural(bank.fileBytes, "byte", "bytes") +
            " and zeros after them\n";
  text += "  trailing partial sprite: " +
          (bank.trailingBytes == 0 ? std::string("none")
                                   : Plural(bank.trailingBytes, "byte", "bytes") + " after sprite " +
                                         std::to_string(bank.sprites - 1) + ", outside the bank in use") +
          "\n";
  text += "  empty sprites: " +
          (summary.emptySprites.empty() ? std::string("none")
                                        : std::to_string(summary.emptySprites.size()) + " (" +
                                              List(summary.emptySprites, ", ") + ")") +
          "\n";
  text += "  colours used: " + std::to_string(summary.coloursUsed) + ", the most used " +
          std::to_string(summary.mostUsedColour) + " (" +
          Plural(summary.pixelsOfColour[summary.mostUsedColour], "pixel", "pixels") + " of " +
          std::to_string(bank.sprites * kSpriteBytes) + ")\n";
  return text;
}

std::string BankReportJson(const std::string& name, const BankFile& bank, const BankSummary& summary) {
  // A name that is not UTF-8 is shown with U+FFFD in "file" and given
  // exactly, byte for byte, in "file_base64".
  std::string file = "\"file\": " + JsonString(name);
  // The key is present only for such a name, so a reader should prefer it when it is there and use
  // "file" otherwise.
  if (!IsUtf8(name)) file += ", \"file_base64\": \"" + Base64(name) + "\"";
  // The object is one line with no newline at its end, unlike the text report; adding one is left
  // to the caller.
  return "{" + file + ", \"bytes\": " + std::to_string(bank.fileBytes) +
         ", \"sprites\": " + std::to_string(bank.sprites) + ", \"trailing_bytes\": " + std::to_string(bank.trailingBytes) +
         ", \"longer_than_bank\": " + (bank.longerThanBank() ? "true" : "false") + ", \"empty_sprites\": [" +
         List(summary.emptySprites, ", ") + "], \"colours_used\": " + std::to_string(summary.coloursUsed) +
         ", \"most_used_colour\": " + std::to_string(summary.mostUsedColour) +
         ", \"most_used_pixels\": " + std::to_string(summary.pixelsOfColour[summary.mostUsedColour]) + "}";
}

}  // namespace commands
