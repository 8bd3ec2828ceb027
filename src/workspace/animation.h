// The animation that runs on every pass of every loop: the cursor blink and
// the cycling colours. Each dialog's loop ticks it too, so the colours go on
// cycling while a picker is open.
#pragma once

namespace workspace {

// Steps the blink counter and colour every 101 calls and rotates the four
// cycling colour ranges every 256 calls.
void TickAnimation();

}  // namespace workspace
