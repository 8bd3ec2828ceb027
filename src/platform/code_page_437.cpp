/*
 * Converts text between single bytes and UTF-8, with Unicode code points as the step between. One
 * table serves both directions: it is indexed to decode a byte and searched to encode a character.
 * Going to UTF-8 succeeds for every byte; coming back can fail, which FromUtf8 reports while still
 * giving a complete string.
 */
#include "platform/code_page_437.h"

#include <algorithm>

namespace platform::cp437 {

namespace {

// Bytes 128 to 255.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// Three bytes are enough because the table holds 16-bit values. For example, 0x00C7 becomes C3 87
// and 0x2591 becomes E2 96 91.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t ToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kUpperHalf[byte - 0x80]; }

std::optional<uint8_t> FromUnicode(char32_t character) {
  if (character < 0x80) return static_cast<uint8_t>(character);
  // Compared at full width, so a character past U+FFFF is not cut down to a false match. 0x00E4 is
  // found at index 4 and gives byte 0x84.
  const char16_t* found = std::find(std::begin(kUpperHalf), std::end(kUpperHalf), character);
  if (found == std::end(kUpperHalf)) return std::nullopt;
  return static_cast<uint8_t>(0x80 + (found - std::begin(kUpperHalf)));
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) AppendUtf8(out, ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

Decoded DecodeUtf8(std::string_view s) {
  if (s.empty()) return {};
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  // Continuation bytes cannot lead, C0 and C1 could only begin overlong forms, and F5 upwards
  // would pass U+10FFFF; all get length 0.
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4  ? 4  : 0;
  // Also refuses a sequence cut off by the end of the text, before its missing bytes are read.
  if (length == 0 || length > s.size()) return {};
  for (size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return {};
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) || (lead == 0xF0 && byte(1) < 0x90) ||
      (lead == 0xF4 && byte(1) > 0x8F))
    return {};
  // Strips the length marker from the lead byte; each later byte then adds six bits. C3 87 gives 3
  // << 6 | 7 = 0xC7.
  char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (size_t i = 1; i < length; ++i) c = c << 6 | (byte(i) & 0x3F);
  return {c, length};
}

std::string FromUtf8(std::string_view utf8, bool& exact) {
  std::string out;
  exact = true;
  while (!utf8.empty()) {
    Decoded d = DecodeUtf8(utf8);
    std::optional<uint8_t> byte = d.length > 0 ? FromUnicode(d.character) : std::nullopt;
    out += byte ? static_cast<char>(*byte) : kStandIn;
    // Judged by the lookup and not by the output, so a real question mark in the text stays exact.
    exact = exact && byte.has_value();
    utf8.remove_prefix(std::max<size_t>(d.length, 1));
  }
  return out;
}

}  // namespace platform::cp437
