/*
 * Advances two independent counters on each call; each one's return to 0 triggers its own colour
 * change.
 */
#include "workspace/animation.h"

#include <cstdint>
#include <limits>

#include "common/steps.h"
#include "screen/palette.h"
#include "workspace/state.h"

namespace workspace {

static_assert(kTicksPerCycleStep == std::numeric_limits<decltype(EditorState.cycleCounter)>::max() + 1,
              "a step each time the cycle counter wraps");

void TickAnimation() {
  common::StepUp(EditorState.blinkCounter, 0, kBlinkInterval);
  ++EditorState.cycleCounter;
  if (EditorState.blinkCounter == 0) common::StepUp(EditorState.blinkColor, kFirstBlinkColor, kLastBlinkColor);
  // The uint8_t counter wraps from 255 to 0, so after a reset the first rotation comes on call
  // 256.
  if (EditorState.cycleCounter == 0)
    for (const CycleRange& range : kCycleRanges) screen::RotatePalette(range.low, range.high);
}

}  // namespace workspace
