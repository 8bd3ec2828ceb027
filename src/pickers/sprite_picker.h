// The sprite picker: a strip of eleven neighbouring sprites, open for as long
// as Ctrl is held, in which Ctrl+Left and Ctrl+Right step the current sprite;
// and the keypad's sprite steps outside it.
#pragma once

namespace pickers {

// Runs the strip until Ctrl is released, then redraws the grid and the
// preview of the sprite that is current by then.
void SpritePicker();
// The eleven strip positions, the current sprite in the middle one.
void DrawSpriteStrip();

// Keypad minus and plus: the previous and next slot in use, wrapping at both
// ends; they redraw the preview, then the grid.
void PrevSprite();
void NextSprite();

}  // namespace pickers
