// Screenshots of the frame buffer as 8-bit indexed PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace script {

// Writes width x height colour indices with the 256-entry DAC palette
// (6-bit components). On failure returns false and sets `error`.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette6bit, std::string& error);

}  // namespace script
