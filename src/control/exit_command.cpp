/*
 * Once the user confirms, releases the editor's memory and graphics mode before ending the
 * program; a refusal just returns.
 */
#include "control/exit_command.h"

#include "control/editor_memory.h"
#include "platform/runtime.h"
#include "screen/popups.h"
#include "exit_codes.h"

namespace control {

void ExitEditor() {
  if (!screen::ConfirmBox(screen::kBoxRow, "EXIT SPRITE EDITER - ARE YOU SURE?")) return;
  ShutDownEditor();
  platform::runtime::EndProgram(exit_codes::kConfirmedExit);
}

}  // namespace control
