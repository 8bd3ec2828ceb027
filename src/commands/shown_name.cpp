/*
 * Makes arbitrary bytes fit for a terminal line, for JSON or for base64. The text functions walk
 * the input one UTF-8 character at a time; a decoded length of 0 marks a byte that belongs to no
 * character, and they either replace that one byte and go on or, in IsUtf8, stop.
 */
#include "commands/shown_name.h"

#include <cstdint>
#include <cstdio>

#include "platform/code_page_437.h"

namespace commands {

namespace {

using platform::cp437::DecodeUtf8;
constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string Escaped(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    platform::cp437::Decoded d = DecodeUtf8(name);
    if (d.length == 0) {
      shown += kReplacement;
      // Without a length of 1 the loop would never move past the bad byte.
      d.length = 1;
    } else if (IsControl(d.character)) {
      // Escapes the character's bytes, not its number: U+0085 is stored as C2 85 and shows as
      // "\xC2\x85".
      for (size_t i = 0; i < d.length; ++i) shown += Escaped("\\x%02X", static_cast<uint8_t>(name[i]));
    } else {
      shown.append(name.substr(0, d.length));
    }
    name.remove_prefix(d.length);
  }
  return shown;
}

bool IsUtf8(std::string_view text) {
  for (size_t length; !text.empty(); text.remove_prefix(length))
    if ((length = DecodeUtf8(text).length) == 0) return false;
  return true;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    platform::cp437::Decoded d = DecodeUtf8(text);
    if (d.length == 0) {
      out += kReplacement;
      d.length = 1;
    } else if (d.character == '"' || d.character == '\\') {
      out += '\\';
      out += static_cast<char>(d.character);
    } else if (d.character < 0x20) {
      out += Escaped("\\u%04x", static_cast<unsigned>(d.character));
    } else {
      out.append(text.substr(0, d.length));
    }
    text.remove_prefix(d.length);
  }
  return out + "\"";
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended over the rest
    // of the group.
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    // Missing bytes count as zero bits and their digits become '=': the single byte "M" (77) gives
    // 19 and 16, so "TQ==".
    out += left > 1 ? kDigits[group >> 6 & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace commands
