// Checks shared by the sprite-file and dialog tests: what the screen shows
// when a run stops inside a box, and the bank's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// True when the frame buffer shows the one-line box at row 90 with exactly
// this text, read off the screen (OneLineBoxText).
bool ShowsOneLineBox(std::string_view text);

// Slots 0..lastSlot filled with a pattern of `seed` that differs in every
// byte and every slot; every later slot left as it is.
void FillBank(uint8_t lastSlot, uint8_t seed);
// Bytes first .. first + count - 1 of the bank's slots block.
std::string BankBytes(size_t first, size_t count);
// The pattern FillBank writes, as file bytes.
std::string BankPattern(size_t bytes, uint8_t seed);

// The names in the current directory, sorted.
std::vector<std::string> DirectoryNames();

}  // namespace testing_support
