// File names as the tools show them. A name on Linux is any bytes but '/'
// and NUL: control characters that would act on the terminal, and bytes
// that are not UTF-8, which JSON text cannot hold.
#pragma once

#include <string>
#include <string_view>

namespace commands {

// The name for a line of text, in UTF-8: each control character (C0, DEL,
// C1) as "\xNN" of its bytes, so that none acts on the terminal, and each
// byte that is no part of a UTF-8 character as the replacement character
// U+FFFD.
std::string PrintableName(std::string_view name);

// Whether `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// `text` as a JSON string: quote, backslash and C0 controls escaped, each
// byte that is no part of a UTF-8 character as U+FFFD, so that the result
// is always valid JSON text.
std::string JsonString(std::string_view text);

// `bytes` in the base64 of RFC 4648, with padding.
std::string Base64(std::string_view bytes);

}  // namespace commands
