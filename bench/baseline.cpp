// sprite16_baseline: the plainest SDL2 program that shows a 320x200
// 256-colour picture, the yardstick for sprite16's whole-process figures.
//
// It keeps a 64,000-byte indexed frame buffer and a 256-entry palette, and
// on every display refresh (60 a second, paced by the clock, no vsync) it
// rotates a few palette entries, converts the whole frame through a lookup
// table into the window surface at three times the size and presents it with
// SDL_UpdateWindowSurface: SDL's software path, with no change tracking and
// no idling. It ends on the window's close button or Esc.
//
// With SPRITE16_TRACE_PRESENT=FILE it appends a line to FILE for every key
// press it takes from SDL and after every present, in the format
// bench/whole_process.py reads (see bench/README.md), so that the
// harness can check its pace and compare it with sprite16's.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kScale = 3;
constexpr int kRefreshRate = 60;

uint8_t frame[kWidth * kHeight];
SDL_Color palette[256];
uint32_t lookup[256];

// The trace file named by SPRITE16_TRACE_PRESENT, or null.
std::FILE* trace = nullptr;

void TraceLine(const char* what, const char* detail) {
  if (trace == nullptr) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  std::fprintf(trace, detail[0] != '\0' ? "%s %lld %s\n" : "%s %lld\n", what, ns, detail);
  // Flushed at once, so the harness sees every line even if it has to kill us.
  std::fflush(trace);
}

// Entries 0..223 a fixed ramp through hue and brightness; 224..255 four
// bands of eight that cycle, as a palette-animating program's would.
void MakePalette() {
  for (int i = 0; i < 224; ++i) {
    int band = i / 32, step = i % 32;
    palette[i] = {static_cast<Uint8>((band & 1) ? step * 8 : 255 - step * 4),
                  static_cast<Uint8>((band & 2) ? step * 8 : step * 2),
                  static_cast<Uint8>((band & 4) ? 255 - step * 8 : step * 6), 255};
  }
  for (int i = 224; i < 256; ++i) {
    Uint8 level = static_cast<Uint8>(64 + (i % 8) * 24);
    int band = (i - 224) / 8;
    palette[i] = {band == 0 || band == 3 ? level : Uint8{0}, band == 1 || band == 3 ? level : Uint8{0},
                  band == 2 ? level : Uint8{0}, 255};
  }
}

// Diagonal stripes of the fixed colours, with a border and four bars in the
// cycling ones.
void DrawPicture() {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t index = static_cast<uint8_t>(((x + y) / 4) % 224);
      if (x < 8 || x >= kWidth - 8 || y < 8 || y >= kHeight - 8) index = static_cast<uint8_t>(224 + (x + y) % 8);
      if (y >= 80 && y < 120 && x >= 40 && x < 280) index = static_cast<uint8_t>(224 + ((x - 40) / 60) * 8 + x % 8);
      frame[y * kWidth + x] = index;
    }
}

void RotatePalette(int low, int high) {
  SDL_Color kept = palette[high];
  for (int i = high; i > low; --i) palette[i] = palette[i - 1];
  palette[low] = kept;
}

// The whole frame, every time: each source row becomes three rows of
// three-pixel runs.
void Convert(SDL_Surface* target) {
  for (int i = 0; i < 256; ++i) lookup[i] = SDL_MapRGB(target->format, palette[i].r, palette[i].g, palette[i].b);
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  auto* pixels = static_cast<uint8_t*>(target->pixels);
  size_t rowBytes = static_cast<size_t>(kWidth * kScale) * sizeof(uint32_t);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* source = frame + y * kWidth;
    uint8_t* first = pixels + static_cast<size_t>(y * kScale) * target->pitch;
    auto* out = reinterpret_cast<uint32_t*>(first);
    for (int x = 0; x < kWidth; ++x) {
      uint32_t colour = lookup[source[x]];
      out[0] = out[1] = out[2] = colour;
      out += kScale;
    }
    for (int r = 1; r < kScale; ++r) std::memcpy(first + static_cast<size_t>(r) * target->pitch, first, rowBytes);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

// False once the window is closed or Esc pressed.
bool TakeEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return false;
    if (event.type == SDL_KEYDOWN) {
      TraceLine("key", SDL_GetScancodeName(event.key.keysym.scancode));
      if (event.key.keysym.sym == SDLK_ESCAPE) return false;
    }
  }
  return true;
}

}  // namespace

int main(int, char**) {
  if (const char* path = std::getenv("SPRITE16_TRACE_PRESENT"); path != nullptr && path[0] != '\0') {
    trace = std::fopen(path, "a");
    if (trace == nullptr) std::fprintf(stderr, "sprite16_baseline: cannot open trace file %s\n", path);
  }
  // Without this SDL 2 on X11 quietly backs the window surface with an
  // OpenGL texture (under Xvfb, Mesa's software rasteriser): not the
  // software path this program stands for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sprite16_baseline: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * kScale,
                                        kHeight * kScale, SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    std::fprintf(stderr, "sprite16_baseline: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  MakePalette();
  DrawPicture();

  // A surface of another depth gets the frame through a 32-bit one.
  SDL_Surface* staging = nullptr;
  const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
  const Uint64 period = ticksPerSecond / kRefreshRate;
  Uint64 deadline = SDL_GetPerformanceCounter();
  int code = 0;
  while (TakeEvents()) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
      std::fprintf(stderr, "sprite16_baseline: %s\n", SDL_GetError());
      code = 1;
      break;
    }
    for (int low = 224; low < 256; low += 8) RotatePalette(low, low + 7);
    if (surface->format->BytesPerPixel == 4) {
      Convert(surface);
    } else {
      if (staging == nullptr)
        staging = SDL_CreateRGBSurfaceWithFormat(0, kWidth * kScale, kHeight * kScale, 32, SDL_PIXELFORMAT_XRGB8888);
      Convert(staging);
      SDL_BlitSurface(staging, nullptr, surface, nullptr);
    }
    SDL_UpdateWindowSurface(window);
    TraceLine("present", "");

    // Sleep to the next refresh; after a stall, start the count afresh
    // rather than racing to catch up.
    deadline += period;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < deadline)
      SDL_Delay(static_cast<Uint32>((deadline - now) * 1000 / ticksPerSecond));
    else if (now - deadline > period)
      deadline = now;
  }
  if (staging != nullptr) SDL_FreeSurface(staging);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (trace != nullptr) std::fclose(trace);
  return code;
}
