#include "commands/animation_export.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "commands/colour_cycle.h"
#include "commands/gif_file.h"
#include "png/animated_png.h"

namespace commands {

namespace {

std::string Seconds(int frames, int numerator, int denominator) {
  const long long hundredths = (200LL * frames * numerator + denominator) / (2LL * denominator);
  std::string text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
                     std::to_string(hundredths % 10);
  return text + " s";
}

// --frames: sprite j % sprites shows from j / fps seconds, with the colours
// of the cycle's step at that time.
void PlanFrames(const ExportPicture& picture, int period, AnimationPlan& plan) {
  const int sprites = picture.layout.sprites;
  const int fps = picture.options->fps.value_or(kDefaultFramesPerSecond);
  int count = sprites;
  if (period > 1) {
    // The frames of one whole cycle: frames * kPassesPerSecond /
    // (kCycleStepTicks * fps) steps must be a multiple of the period.
    const long long cycleFrameTicks = static_cast<long long>(kCycleStepTicks) * fps * period;
    const long long framesOfCycle = cycleFrameTicks / std::gcd(cycleFrameTicks, static_cast<long long>(kPassesPerSecond));
    const long long together = std::lcm(static_cast<long long>(sprites), framesOfCycle);
    if (together <= kMostAnimationFrames) {
      count = static_cast<int>(together);
    } else {
      const long long loops = (cycleFrameTicks + static_cast<long long>(kPassesPerSecond) * sprites - 1) /
                              (static_cast<long long>(kPassesPerSecond) * sprites);
      count = static_cast<int>(loops * sprites);
      if (picture.notes)
        picture.notes->push_back("the sprites and the colour cycle come round together only after " +
                                 std::to_string(together) + " frames; the animation holds " + std::to_string(count) +
                                 " (" + Seconds(count, 1, fps) + "), and the cycle starts again with it");
    }
  }
  for (int j = 0; j < count; ++j) {
    const long long steps = static_cast<long long>(j) * kPassesPerSecond / (static_cast<long long>(kCycleStepTicks) * fps);
    plan.frames.push_back({j % sprites, static_cast<int>(steps % period)});
  }
  plan.frameSeconds = {1, fps};
}

}  // namespace

bool PlanAnimation(const ExportPicture& picture, AnimationPlan& plan, std::string& error) {
  if (picture.transparent && Cycles(static_cast<uint8_t>(*picture.transparent))) {
    error = "colour " + std::to_string(*picture.transparent) +
            " cycles, and an animation's see-through colour must not (--transparent 0..223 or 255)";
    return false;
  }
  plan = AnimationPlan{};
  plan.sheet = !picture.options->frames;
  const std::vector<uint8_t> sheet = SheetOfSprites(picture.sprites, picture.layout);
  const int period = CyclePeriod(sheet.data(), sheet.size());
  if (plan.sheet) {
    plan.width = picture.layout.width();
    plan.height = picture.layout.height();
    plan.pictures.push_back(sheet);
    for (int k = 0; k < period; ++k) plan.frames.push_back({0, k});
    const int g = std::gcd(kCycleStepTicks, kPassesPerSecond);
    plan.frameSeconds = {kCycleStepTicks / g, kPassesPerSecond / g};
    return true;
  }
  const SheetLayout one{1, 1, picture.layout.scale};
  plan.width = one.width();
  plan.height = one.height();
  for (int s = 0; s < picture.layout.sprites; ++s)
    plan.pictures.push_back(SheetOfSprites(picture.sprites + static_cast<size_t>(s) * kSpriteBytes, one));
  PlanFrames(picture, period, plan);
  return true;
}

Rectangle CyclingPart(const std::vector<uint8_t>& pixels, int width, int height) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Cycles(pixels[static_cast<size_t>(y) * width + x])) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return Rectangle{0, 0, width, height};
  return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

std::vector<uint16_t> Centiseconds(int frames, int numerator, int denominator) {
  auto start = [&](long long j) { return (200LL * j * numerator + denominator) / (2LL * denominator); };
  std::vector<uint16_t> delays;
  for (int j = 0; j < frames; ++j) delays.push_back(static_cast<uint16_t>(start(j + 1) - start(j)));
  return delays;
}

namespace {

// The frame's rectangle of a picture, its indices through `map`.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& pixels, int width, const Rectangle& r, const uint8_t* map) {
  std::vector<uint8_t> part;
  part.reserve(static_cast<size_t>(r.width) * r.height);
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) part.push_back(map[pixels[static_cast<size_t>(y) * width + x]]);
  return part;
}

// The rectangle each frame holds: the whole picture, except that the
// sheet's later frames change only where it cycles.
Rectangle FrameRectangle(const AnimationPlan& plan, size_t frame, const Rectangle& cycling) {
  return plan.sheet && frame > 0 ? cycling : Rectangle{0, 0, plan.width, plan.height};
}

std::array<uint8_t, kPaletteEntries> Identity() {
  std::array<uint8_t, kPaletteEntries> map;
  for (int i = 0; i < kPaletteEntries; ++i) map[i] = static_cast<uint8_t>(i);
  return map;
}

}  // namespace

// A GIF's frames keep the sheet's indices and bring their colours in a
// table of their own, so that each shows the palette of its step. The
// sheet's frames after the first hold only its cycling pixels: the others
// are see-through there, so that the frame before shows, unchanged.
bool WriteGif(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error) {
  AnimationPlan plan;
  if (!PlanAnimation(picture, plan, error)) return false;
  GifAnimation gif{plan.width, plan.height, {}};
  const Rectangle cycling = CyclingPart(plan.pictures.front(), plan.width, plan.height);
  const std::vector<uint16_t> delays =
      Centiseconds(static_cast<int>(plan.frames.size()), plan.frameSeconds.numerator, plan.frameSeconds.denominator);
  const std::array<uint8_t, kPaletteEntries> same = Identity();
  // The see-through index of the sheet's later frames: the one of
  // --transparent (which does not cycle), else any that does not cycle.
  const uint8_t unchanged = static_cast<uint8_t>(picture.transparent.value_or(0));
  std::array<uint8_t, kPaletteEntries> onlyCycling;
  for (int i = 0; i < kPaletteEntries; ++i) onlyCycling[i] = Cycles(static_cast<uint8_t>(i)) ? i : unchanged;
  for (size_t f = 0; f < plan.frames.size(); ++f) {
    const AnimationPlan::Frame& frame = plan.frames[f];
    const Rectangle r = FrameRectangle(plan, f, cycling);
    const bool later = plan.sheet && f > 0;
    GifFrame out;
    out.pixels = Cut(plan.pictures[frame.picture], plan.width, r, later ? onlyCycling.data() : same.data());
    out.x = r.x;
    out.y = r.y;
    out.width = r.width;
    out.height = r.height;
    out.palette = CycledPalette(*picture.palette, frame.steps);
    out.delay = delays[f];
    out.transparent = later ? std::optional<int>(unchanged) : picture.transparent;
    // Each sprite replaces the one before, see-through pixels too.
    out.clearAfter = !plan.sheet && picture.transparent.has_value();
    gif.frames.push_back(std::move(out));
  }
  files.push_back(ExportFile{picture.output, GifFile(gif)});
  return true;
}

// An APNG has one palette for all its frames, so each frame's pixels are
// the entries that hold, at the start, the colours its step shows.
bool WriteApng(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error) {
  AnimationPlan plan;
  if (!PlanAnimation(picture, plan, error)) return false;
  png::IndexedAnimation apng;
  apng.width = plan.width;
  apng.height = plan.height;
  apng.palette = picture.palette->data();
  apng.transparent = picture.transparent;
  const int g = std::gcd(plan.frameSeconds.numerator, plan.frameSeconds.denominator);
  apng.delayNumerator = static_cast<uint16_t>(plan.frameSeconds.numerator / g);
  apng.delayDenominator = static_cast<uint16_t>(plan.frameSeconds.denominator / g);
  if (plan.sheet) {
    // Its first frame is the sheet itself, which import reads back.
    apng.textKeyword = kSheetNoteKeyword;
    apng.text = SheetNote(picture.layout);
  }
  const Rectangle cycling = CyclingPart(plan.pictures.front(), plan.width, plan.height);
  for (size_t f = 0; f < plan.frames.size(); ++f) {
    const AnimationPlan::Frame& frame = plan.frames[f];
    std::array<uint8_t, kPaletteEntries> map;
    for (int i = 0; i < kPaletteEntries; ++i) map[i] = CycledSource(static_cast<uint8_t>(i), frame.steps);
    const Rectangle r = FrameRectangle(plan, f, cycling);
    apng.frames.push_back(
        png::AnimationFrame{Cut(plan.pictures[frame.picture], plan.width, r, map.data()), r.x, r.y, r.width, r.height});
  }
  ExportFile file{picture.output, {}};
  if (!png::EncodeIndexedApng(apng, file.bytes, error)) return false;
  files.push_back(std::move(file));
  return true;
}

}  // namespace commands
