// The command that ends the editor, once the user confirms it.
#pragma once

namespace control {

void ExitEditor();

}  // namespace control
