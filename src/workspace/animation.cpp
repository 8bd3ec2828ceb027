#include "workspace/animation.h"

#include <cstdint>

#include "common/steps.h"
#include "screen/palette.h"
#include "workspace/state.h"

namespace workspace {

namespace {

// The four ranges that cycle; entry 255 never does.
constexpr uint8_t CycleRanges[4][2] = {{224, 231}, {232, 239}, {240, 247}, {248, 254}};

}  // namespace

void TickAnimation() {
  common::StepUp(EditorState.blinkCounter, 0, BlinkInterval);
  ++EditorState.cycleCounter;
  if (EditorState.blinkCounter == 0) common::StepUp(EditorState.blinkColor, FirstBlinkColor, LastBlinkColor);
  if (EditorState.cycleCounter == 0)
    for (const auto& range : CycleRanges) screen::RotatePalette(range[0], range[1]);
}

}  // namespace workspace
