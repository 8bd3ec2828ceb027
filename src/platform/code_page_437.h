// Code page 437, the character set of a US VGA: the bytes of the stand-in
// PC's text and file names. The host's names are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp437 {

// What a name shows for a host character that the code page does not have
// (or a byte that is no UTF-8).
inline constexpr char kStandIn = '?';

// The Unicode character of a byte. Bytes below 128 are ASCII (a file name
// holds no control character that the PC would show as a picture).
char32_t ToUnicode(uint8_t byte);
// The byte of a Unicode character; none when the code page lacks it.
std::optional<uint8_t> FromUnicode(char32_t character);

std::string ToUtf8(std::string_view bytes);
// UTF-8 text in the code page, kStandIn for what it lacks; `exact` tells
// whether ToUtf8 gives `utf8` back.
std::string FromUtf8(std::string_view utf8, bool& exact);

// The character at the start of `utf8` and its length in bytes; length 0
// for a byte that does not start a well-formed UTF-8 sequence.
struct Decoded {
  char32_t character = 0;
  size_t length = 0;
};
Decoded DecodeUtf8(std::string_view utf8);

}  // namespace platform::cp437
