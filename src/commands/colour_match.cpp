/*
 * Builds a hash table from packed 24-bit colours to palette entries, which the constructors fill
 * and the lookups only read. An entry is filed under the colour it shows and, where a text palette
 * gave it, also under the colour written there, so that either finds it. Nearest passes the table
 * by and searches the 6-bit palette.
 */
#include "commands/colour_match.h"

#include "platform/dac.h"
#include "screen/palette.h"

namespace commands {

using platform::dac::Expand6To8;

ColourMatch::ColourMatch(const Palette6& palette) : ColourMatch(PaletteRead{palette}) {}

ColourMatch::ColourMatch(const PaletteRead& palette) : palette_(palette.entries) {
  const Palette6& p = palette.entries;
  const bool written = palette.format != PaletteFormat::Raw;
  for (int i = kPaletteEntries - 1; i >= 0; --i) {
    shown_[i] = Key(Expand6To8(p[3 * i]), Expand6To8(p[3 * i + 1]), Expand6To8(p[3 * i + 2]));
    Add(i, shown_[i]);
    if (written && i < palette.given) {
      const uint8_t* w = &palette.written[3 * i];
      written_[i] = Key(w[0], w[1], w[2]);
      Add(i, *written_[i]);
    }
  }
}

// Called from the highest entry down, so that each colour keeps its lowest.
// An entry that gives one colour twice (shown and written) counts once.
void ColourMatch::Add(int index, uint32_t key) {
  auto [found, fresh] = exact_.try_emplace(key, Entries{static_cast<uint8_t>(index), 1});
  // Both calls for one entry come in a row, so comparing with the last index stored is enough to
  // skip a repeat. Black at entries 16 and 0: {16, 1} becomes {0, 2}.
  if (!fresh && found->second.lowest != index) {
    found->second.lowest = static_cast<uint8_t>(index);
    ++found->second.count;
  }
}

std::optional<uint8_t> ColourMatch::Exact(uint8_t r, uint8_t g, uint8_t b) const {
  auto found = exact_.find(Key(r, g, b));
  if (found == exact_.end()) return std::nullopt;
  return found->second.lowest;
}

int ColourMatch::Sharing(uint8_t r, uint8_t g, uint8_t b) const {
  auto found = exact_.find(Key(r, g, b));
  return found == exact_.end() ? 0 : found->second.count;
}

bool ColourMatch::Shows(uint8_t index, uint8_t r, uint8_t g, uint8_t b) const {
  const uint32_t key = Key(r, g, b);
  // An empty written_ equals no key.
  return shown_[index] == key || written_[index] == key;
}

uint8_t ColourMatch::Nearest(uint8_t r, uint8_t g, uint8_t b) const {
  return screen::NearestEntry(palette_.data(), Nearest6BitStep(r), Nearest6BitStep(g), Nearest6BitStep(b));
}

}  // namespace commands
