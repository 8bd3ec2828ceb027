#include "commands/colour_match.h"

#include "platform/dac.h"
#include "screen/palette.h"

namespace commands {

using platform::dac::Expand6To8;

ColourMatch::ColourMatch(const Palette6& palette) : palette_(palette) {
  for (int i = kPaletteEntries - 1; i >= 0; --i)
    exact_[Key(Expand6To8(palette[3 * i]), Expand6To8(palette[3 * i + 1]), Expand6To8(palette[3 * i + 2]))] =
        static_cast<uint8_t>(i);
}

std::optional<uint8_t> ColourMatch::Exact(uint8_t r, uint8_t g, uint8_t b) const {
  auto found = exact_.find(Key(r, g, b));
  if (found == exact_.end()) return std::nullopt;
  return found->second;
}

uint8_t ColourMatch::Nearest(uint8_t r, uint8_t g, uint8_t b) const {
  return screen::NearestEntry(palette_.data(), Nearest6BitStep(r), Nearest6BitStep(g), Nearest6BitStep(b));
}

}  // namespace commands
