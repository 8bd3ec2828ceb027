/*
 * Advances the blink and colour-cycle counters in EditorState by one step a call; colours move
 * only on a call that brings a counter back to 0.
 */
#include "workspace/animation.h"

#include <cstdint>

#include "common/steps.h"
#include "screen/palette.h"
#include "workspace/state.h"

namespace workspace {

namespace {

// The four ranges that cycle; entry 255 never does.
constexpr uint8_t kCycleRanges[4][2] = {{224, 231}, {232, 239}, {240, 247}, {248, 254}};

}  // namespace

void TickAnimation() {
  common::StepUp(EditorState.blinkCounter, 0, kBlinkInterval);
  ++EditorState.cycleCounter;
  // Tested after the step above, so the colour changes once per round.
  if (EditorState.blinkCounter == 0) common::StepUp(EditorState.blinkColor, kFirstBlinkColor, kLastBlinkColor);
  if (EditorState.cycleCounter == 0)
    for (const auto& range : kCycleRanges) screen::RotatePalette(range[0], range[1]);
}

}  // namespace workspace
