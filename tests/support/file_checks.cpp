#include "support/file_checks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/video.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "workspace/bank.h"

namespace testing_support {

namespace video = platform::video;

bool ShowsOneLineBox(std::string_view text) {
  std::vector<uint8_t> before(video::frameBuffer, video::frameBuffer + video::kFrameBytes);
  uint8_t* surface = screen::DrawSurface;
  uint16_t colour = screen::DrawColor;
  screen::DrawSurface = video::frameBuffer;
  auto n = static_cast<uint16_t>(text.size());
  screen::BevelFrame(static_cast<uint16_t>(154 - 3 * n), 90, static_cast<uint16_t>(6 * n + 13), 13);
  screen::DrawColor = 15;
  screen::DrawTextShadowed(static_cast<uint16_t>(161 - 3 * n), 94, text);
  bool same = std::equal(before.begin(), before.end(), video::frameBuffer);
  std::memcpy(video::frameBuffer, before.data(), before.size());
  screen::DrawSurface = surface;
  screen::DrawColor = colour;
  return same;
}

std::string BankPattern(size_t bytes, uint8_t seed) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 7 + i / 256 * 13 + seed) % 251 + 1);
  return s;
}

void FillBank(uint8_t lastSlot, uint8_t seed) {
  sprites::SpriteBank.lastSlot = lastSlot;
  std::string pattern = BankPattern((size_t{lastSlot} + 1) * sprites::SpriteBytes, seed);
  std::memcpy(sprites::SpriteBank.slots, pattern.data(), pattern.size());
}

std::string BankBytes(size_t first, size_t count) {
  return std::string(reinterpret_cast<const char*>(sprites::SpriteBank.slots) + first, count);
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
