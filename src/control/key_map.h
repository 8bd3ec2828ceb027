// The command key map: one table of exact 16-bit key codes.
#pragma once

#include "keyboard/keyboard.h"

namespace control {

// Runs the command whose key code equals `code` (modifier bits included);
// a code that is not in the map does nothing.
void DispatchCommand(keyboard::KeyCode code);

}  // namespace control
