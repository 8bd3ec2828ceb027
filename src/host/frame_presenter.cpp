#include "host/frame_presenter.h"

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstring>

#include "platform/dac.h"

namespace host {

namespace {

using platform::dac::Expand6To8;

// Changed rows whose spans come this close, column-wise, go into one
// rectangle: converting a few unchanged pixels costs less than another
// rectangle to copy to the screen.
constexpr int kJoinGap = 16;

// Whether `n` bytes at `a` and `b` are the same. Emscripten's memcmp goes
// four bytes a step, which made the frame's compares the most of the page's
// idle work; eight words at a time with one test for all of them are about
// seven times faster there. The C library's own memcmp is faster still.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
#if defined(__EMSCRIPTEN__)
  constexpr size_t kWords = 8;
  constexpr size_t kStep = kWords * sizeof(uint64_t);
  size_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    uint64_t x[kWords];
    uint64_t y[kWords];
    std::memcpy(x, a + i, kStep);
    std::memcpy(y, b + i, kStep);
    uint64_t differ = 0;
    for (size_t k = 0; k < kWords; ++k) differ |= x[k] ^ y[k];
    if (differ != 0) return false;
  }
  return std::memcmp(a + i, b + i, n - i) == 0;
#else
  return std::memcmp(a, b, n) == 0;
#endif
}

void RebuildLookup(PresenterState& state, MapColor map, const void* context, bool all) {
  for (int i = 0; i < kPaletteEntries; ++i) {
    if (!all && !state.colorChanged[i]) continue;
    const uint8_t* rgb = state.palette + 3 * i;
    state.lookup[i] = map(context, Expand6To8(rgb[0]), Expand6To8(rgb[1]), Expand6To8(rgb[2]));
  }
}

bool ColorDiffers(const uint8_t* palette6, const PresenterState& state, int i) {
  return std::memcmp(palette6 + 3 * i, state.palette + 3 * i, 3) != 0;
}

// Marks the entries whose colour differs from the presented palette. Gives
// whether there is one, and whether a presented pixel shows one.
void MarkChangedColors(PresenterState& state, const uint8_t* palette6, bool& any, bool& shown) {
  any = false;
  shown = false;
  if (SameBytes(palette6, state.palette, sizeof state.palette)) return;
  for (int i = 0; i < kPaletteEntries; ++i) {
    bool changed = ColorDiffers(palette6, state, i);
    state.colorChanged[i] = changed;
    any = any || changed;
    shown = shown || (changed && state.colorMayShow[i]);
  }
}

// Takes the rectangles' pixels into the presented frame; their colours may
// show from now on.
void RecordRects(PresenterState& state, const uint8_t* frame, const ChangedRects& changed) {
  for (int i = 0; i < changed.count; ++i) {
    const FrameRect& r = changed.rects[i];
    for (int y = r.y; y < r.y + r.h; ++y) {
      const uint8_t* row = frame + y * kFrameWidth + r.x;
      std::memcpy(state.frame + y * kFrameWidth + r.x, row, static_cast<size_t>(r.w));
      for (int x = 0; x < r.w; ++x) state.colorMayShow[row[x]] = true;
    }
  }
}

// Finds each row's first and last changed column.
void FindChangedSpans(PresenterState& state, const uint8_t* frame, bool colorsChanged) {
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint8_t* now = frame + y * kFrameWidth;
    const uint8_t* was = state.frame + y * kFrameWidth;
    int first = -1;
    int last = -1;
    if (!colorsChanged) {
      if (!SameBytes(now, was, kFrameWidth)) {
        first = 0;
        while (now[first] == was[first]) ++first;
        last = kFrameWidth - 1;
        while (now[last] == was[last]) --last;
      }
    } else {
      for (int x = 0; x < kFrameWidth; ++x) {
        if (now[x] != was[x] || state.colorChanged[now[x]]) {
          if (first < 0) first = x;
          last = x;
        }
      }
    }
    state.rowFirst[y] = static_cast<int16_t>(first);
    state.rowLast[y] = static_cast<int16_t>(last);
  }
}

// The colours that the presented frame shows, found afresh.
void FindShownColors(PresenterState& state) {
  std::fill(std::begin(state.colorMayShow), std::end(state.colorMayShow), false);
  for (uint8_t index : state.frame) state.colorMayShow[index] = true;
}

// Groups the changed rows into a few rectangles: a row joins the rectangle
// above it when it follows it directly and its span is near; once the list
// is full the last rectangle grows to take in whatever comes.
void GroupSpans(const PresenterState& state, ChangedRects& changed) {
  changed.count = 0;
  for (int y = 0; y < kFrameHeight; ++y) {
    int first = state.rowFirst[y];
    if (first < 0) continue;
    int last = state.rowLast[y];
    if (changed.count > 0) {
      FrameRect& r = changed.rects[changed.count - 1];
      bool follows = y == r.y + r.h;
      bool near = first <= r.x + r.w - 1 + kJoinGap && last >= r.x - kJoinGap;
      if ((follows && near) || changed.count == kMaxChangedRects) {
        int left = std::min(r.x, first);
        int right = std::max(r.x + r.w - 1, last);
        r.x = left;
        r.w = right - left + 1;
        r.h = y - r.y + 1;
        continue;
      }
    }
    changed.rects[changed.count++] = FrameRect{first, y, last - first + 1, 1};
  }
}

template <int Bytes>
inline void Store(uint8_t* p, uint32_t value) {
  if constexpr (Bytes == 4) {
    std::memcpy(p, &value, 4);
  } else if constexpr (Bytes == 2) {
    uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(p, &v, 2);
  } else if constexpr (Bytes == 1) {
    *p = static_cast<uint8_t>(value);
  } else {
    // Three-byte pixels, low byte first as a little-endian machine keeps them.
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
  }
}

// Converts columns first..last of frame row y: each frame pixel becomes a
// scale x scale block, clipped to the target; the first target row is
// converted and the others copied from it.
template <int Bytes>
void ConvertSpan(const PresenterState& state, const uint8_t* frame, const PixelTarget& t, int y, int first,
                 int last) {
  const int s = t.scale;
  int tx0 = std::max(0, t.originX + first * s);
  int tx1 = std::min(t.width, t.originX + (last + 1) * s);
  int ty0 = std::max(0, t.originY + y * s);
  int ty1 = std::min(t.height, t.originY + (y + 1) * s);
  if (tx0 >= tx1 || ty0 >= ty1) return;
  const uint8_t* row = frame + y * kFrameWidth;
  uint8_t* out = t.pixels + static_cast<std::ptrdiff_t>(ty0) * t.pitch;
  int offset = tx0 - t.originX;
  int sx = offset / s;
  int phase = offset % s;
  uint32_t value = state.lookup[row[sx]];
  for (int tx = tx0; tx < tx1; ++tx) {
    Store<Bytes>(out + tx * Bytes, value);
    if (++phase == s) {
      phase = 0;
      if (++sx < kFrameWidth) value = state.lookup[row[sx]];
    }
  }
  size_t bytes = static_cast<size_t>(tx1 - tx0) * Bytes;
  for (int ty = ty0 + 1; ty < ty1; ++ty)
    std::memcpy(t.pixels + static_cast<std::ptrdiff_t>(ty) * t.pitch + tx0 * Bytes, out + tx0 * Bytes, bytes);
}

template <int Bytes>
void ConvertRects(const PresenterState& state, const uint8_t* frame, const PixelTarget& t,
                  const ChangedRects& changed) {
  for (int i = 0; i < changed.count; ++i) {
    const FrameRect& r = changed.rects[i];
    for (int y = r.y; y < r.y + r.h; ++y) ConvertSpan<Bytes>(state, frame, t, y, r.x, r.x + r.w - 1);
  }
}

}  // namespace

void InvalidatePresenter(PresenterState& state) { state.valid = false; }

void PresentChanges(PresenterState& state, const uint8_t* frame, const uint8_t* palette6, MapColor map,
                    const void* mapContext, const PixelTarget& target, ChangedRects& changed) {
  bool whole = !state.valid;
  bool lookedAtEveryPixel = false;
  if (whole) {
    std::memcpy(state.palette, palette6, sizeof state.palette);
    RebuildLookup(state, map, mapContext, true);
    for (int y = 0; y < kFrameHeight; ++y) {
      state.rowFirst[y] = 0;
      state.rowLast[y] = kFrameWidth - 1;
    }
    state.valid = true;
  } else {
    bool colorsChanged = false;
    bool shownColorsChanged = false;
    MarkChangedColors(state, palette6, colorsChanged, shownColorsChanged);
    if (colorsChanged) {
      std::memcpy(state.palette, palette6, sizeof state.palette);
      RebuildLookup(state, map, mapContext, false);
    }
    // A changed colour that no presented pixel shows changes no pixel that
    // keeps its index; a pixel that takes it has a new index anyway.
    FindChangedSpans(state, frame, shownColorsChanged);
    lookedAtEveryPixel = shownColorsChanged;
  }
  GroupSpans(state, changed);

  switch (target.bytesPerPixel) {
    case 1: ConvertRects<1>(state, frame, target, changed); break;
    case 2: ConvertRects<2>(state, frame, target, changed); break;
    case 3: ConvertRects<3>(state, frame, target, changed); break;
    default: ConvertRects<4>(state, frame, target, changed); break;
  }
  if (whole) {
    std::memcpy(state.frame, frame, sizeof state.frame);
    FindShownColors(state);
  } else {
    RecordRects(state, frame, changed);
  }
  // Colours that may show changed, yet no pixel did: some of them no longer
  // show. Forget those, so that their next change costs no look at the pixels.
  if (lookedAtEveryPixel && changed.count == 0) FindShownColors(state);
}

bool ShowsChanges(const PresenterState& state, const uint8_t* frame, const uint8_t* palette6) {
  if (!state.valid || !SameBytes(frame, state.frame, sizeof state.frame)) return true;
  if (SameBytes(palette6, state.palette, sizeof state.palette)) return false;
  for (int i = 0; i < kPaletteEntries; ++i)
    if (state.colorMayShow[i] && ColorDiffers(palette6, state, i)) return true;
  return false;
}

bool TargetRectOf(const PixelTarget& target, const FrameRect& rect, TargetRect& out) {
  int x0 = std::max(0, target.originX + rect.x * target.scale);
  int y0 = std::max(0, target.originY + rect.y * target.scale);
  int x1 = std::min(target.width, target.originX + (rect.x + rect.w) * target.scale);
  int y1 = std::min(target.height, target.originY + (rect.y + rect.h) * target.scale);
  if (x0 >= x1 || y0 >= y1) return false;
  out = TargetRect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

FrameLayout FitFrame(int width, int height) {
  FrameLayout layout;
  layout.scale = std::max(1, std::min(width / kFrameWidth, height / kFrameHeight));
  layout.originX = (width - kFrameWidth * layout.scale) / 2;
  layout.originY = (height - kFrameHeight * layout.scale) / 2;
  return layout;
}

}  // namespace host
