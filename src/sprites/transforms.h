// The one-key transforms of the current sprite: four scrolls by one pixel
// with wrap-around and two mirrors. They ask nothing and take no undo copy:
// an undo brings back the copy from before the last change that saved one,
// and with it every transform made since.
#pragma once

namespace sprites {

void ScrollUp();     // the top row comes back at the bottom
void ScrollDown();   // the bottom row comes back at the top
void ScrollLeft();   // the left column comes back at the right
void ScrollRight();  // the right column comes back at the left
void MirrorLeftRight();
void MirrorTopBottom();

}  // namespace sprites
