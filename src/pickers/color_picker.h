// The colour picker: a panel of all 256 colours across the bottom of the
// screen, open for as long as right Shift is held, in which the arrow keys
// move the frame of the current colour and Space takes the colour under the
// editing cursor.
#pragma once

#include <cstdint>

namespace pickers {

// The colour steps keep the colour within 0..kHighestStepColor; 255 is the
// tools' mark colour.
inline constexpr uint8_t kHighestStepColor = 254;

// Runs the panel until right Shift is released; the screen under it comes
// back when it closes.
void ColorPicker();

// The 5 horizontal and 64 vertical grid lines of the panel.
void DrawSwatchGrid();
// The 4x5 swatch of colour c, in colour c.
void DrawSwatch(uint8_t c);
// The frame around c's cell, drawn on the grid lines in `frameColour`; the
// cells of the last column have no right side (it would stand at column 320).
void FrameSwatch(uint8_t c, uint8_t frameColour);

// Each unframes the current colour, steps it and frames the new one.
void StepColorLeft();
void StepColorRight();
void StepColorUp();
void StepColorDown();

}  // namespace pickers
