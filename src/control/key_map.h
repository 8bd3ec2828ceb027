// The command key map: one table of exact 16-bit key codes.
#pragma once

#include <span>

#include "keyboard/keyboard.h"

namespace control {

// A key code (modifier bits included) and its command, with what the
// command does in the words of the key table (docs/keys.tsv).
struct KeyBinding {
  keyboard::KeyCode code;
  void (*command)();
  const char* does;
};

// Every binding of the map, no two with the same code.
std::span<const KeyBinding> KeyBindings();

// Runs the command whose key code equals `code` (modifier bits included);
// a code that is not in the map does nothing.
void DispatchCommand(keyboard::KeyCode code);

}  // namespace control
