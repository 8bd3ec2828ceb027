// 8-bit indexed animated PNG (APNG) files made in memory: the default
// image is the first frame, and the frames after it follow in fcTL and
// fdAT chunks. Readers without APNG support show the first frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace png {

// One frame: the colour indices of a rectangle of the picture, drawn over
// what the frame before left (nothing is cleared in between), replacing its
// pixels, see-through ones too.
struct AnimationFrame {
  std::vector<uint8_t> pixels;  // width x height, row by row
  int x = 0, y = 0, width = 0, height = 0;
};

struct IndexedAnimation {
  int width = 0, height = 0;
  // 256 entries of 6-bit red, green and blue, as for IndexedPicture: one
  // palette for every frame.
  const uint8_t* palette = nullptr;
  std::optional<int> transparent;
  // Every frame shows for delayNumerator / delayDenominator seconds; the
  // animation loops for ever.
  uint16_t delayNumerator = 1, delayDenominator = 10;
  // A tEXt chunk of this keyword and `text` ahead of the pixels, when set.
  const char* textKeyword = nullptr;
  std::string text;
  // The first covers the whole picture.
  std::vector<AnimationFrame> frames;
};

// The APNG file of an animation of at least one frame. False with a
// one-line reason.
bool EncodeIndexedApng(const IndexedAnimation& animation, std::string& file, std::string& error);

}  // namespace png
