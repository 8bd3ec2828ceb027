// Screenshots of the frame buffer as 8-bit indexed PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace script {

// Writes width x height colour indices with the 256-entry DAC palette
// (6-bit components). On failure returns false and sets `error`.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette6bit, std::string& error);

// Reads an 8-bit indexed PNG back (for tests and tools): its pixels and its
// palette as 8-bit components.
bool ReadIndexedPng(const std::string& path, std::string& pixels, std::string& palette8bit, int& width,
                    int& height, std::string& error);

}  // namespace script
