#include "commands/shown_name.h"

#include <cstdint>
#include <cstdio>

namespace commands {

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it does
// not start with a well-formed one; `code` receives its code point.
size_t Utf8Length(std::string_view text, uint32_t& code) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, lowest = 0x80, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, lowest = 0x800, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, lowest = 0x10000, code = lead & 0x07;
  else return 0;
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

std::string Escaped(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string PrintableName(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    uint32_t code = 0;
    size_t length = Utf8Length(name, code);
    if (length == 0) {
      shown += Escaped("\\x%02X", static_cast<uint8_t>(name[0]));
      length = 1;
    } else if (IsControl(code)) {
      for (size_t i = 0; i < length; ++i) shown += Escaped("\\x%02X", static_cast<uint8_t>(name[i]));
    } else if (code == '\\') {
      shown += "\\\\";
    } else {
      shown.append(name.substr(0, length));
    }
    name.remove_prefix(length);
  }
  return shown;
}

bool IsUtf8(std::string_view text) {
  uint32_t code = 0;
  for (size_t length; !text.empty(); text.remove_prefix(length))
    if ((length = Utf8Length(text, code)) == 0) return false;
  return true;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    uint32_t code = 0;
    size_t length = Utf8Length(text, code);
    if (length == 0) {
      out += "\\ufffd";
      length = 1;
    } else if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code < 0x20) {
      out += Escaped("\\u%04x", code);
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += left > 1 ? kDigits[group >> 6 & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace commands
