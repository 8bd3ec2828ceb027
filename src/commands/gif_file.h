// Animated GIF files (GIF89a) made in memory: a global colour table, and
// each frame with its own colour table where its colours differ; the
// pixels LZW-compressed as the format asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/palette_files.h"

namespace commands {

struct GifFrame {
  std::vector<uint8_t> pixels;  // width x height colour indices, row by row
  int x = 0, y = 0, width = 0, height = 0;
  Palette6 palette{};           // its colours: the global table when they are the first frame's
  uint16_t delay = 0;           // hundredths of a second
  // The index that is see-through: what the frame before left shows there.
  std::optional<int> transparent;
  bool clearAfter = false;      // the frame's rectangle is cleared to see-through before the next
};

struct GifAnimation {
  int width = 0, height = 0;
  std::vector<GifFrame> frames;  // at least one; the first covers the whole picture
};

// The GIF file; one of several frames loops for ever.
std::string GifFile(const GifAnimation& animation);

// The LZW code stream of a frame's indices (of 8 bits, so codes start at 9
// bits), in the format's sub-blocks, after its minimum code size and up to
// the block terminator.
std::string GifImageData(const std::vector<uint8_t>& pixels);

}  // namespace commands
