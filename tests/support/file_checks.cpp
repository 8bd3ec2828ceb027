/*
 * Gives file and dialog tests known bank contents to start from and plain strings to compare
 * afterwards. BankPattern makes the bytes; FillBank copies them into the bank, and BankBytes reads
 * them back.
 */
#include "support/file_checks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "screen/popups.h"
#include "support/editor_setup.h"
#include "workspace/bank.h"

namespace testing_support {

bool ShowsOneLineBox(std::string_view text) { return OneLineBoxText(screen::kBoxRow) == text; }

std::string BankPattern(size_t bytes, uint8_t seed) {
  std::string s(bytes, '\0');
  // Values stay within 1..251, so no byte is zero. With seed 0, byte 0 is 1 and byte 256 is 1805 %
  // 251 + 1 = 49.
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + i / 256 * 13 + seed) % 251 + 1);
  return s;
}

void FillBank(uint8_t lastSlot, uint8_t seed) {
  workspace::SpriteBank.lastSlot = lastSlot;
  std::string pattern = BankPattern((size_t{lastSlot} + 1) * workspace::kSpriteBytes, seed);
  std::memcpy(workspace::SpriteBank.slots, pattern.data(), pattern.size());
}

std::string BankBytes(size_t first, size_t count) {
  return std::string(reinterpret_cast<const char*>(workspace::SpriteBank.slots) + first, count);
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
