#include "app/rescue.h"

#include <cstdio>

#include "control/editor.h"
#include "files/sprite_file.h"
#include "platform/file_replace.h"
#include "platform/runtime.h"
#include "workspace/bank_status.h"
#include "exit_codes.h"

namespace app {

namespace dos = platform::dos;

std::string RescueFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "rescue%02d.dat", number);
  return name;
}

bool EndIsAStop(int exitCode) {
  return exitCode != exit_codes::kEndOfInput && exitCode != exit_codes::kConfirmedExit;
}

std::string RescueUnsavedBank() {
  if (!workspace::BankDiffersFromStored()) return {};
  files::SpriteFile image = files::SpriteFileOfBank();
  for (int number = kFirstRescueNumber; number <= kLastRescueNumber; ++number) {
    std::string name = RescueFileName(number);
    switch (dos::WriteNewFile(dos::FileName(name), image.bytes, image.size)) {
      case dos::NewFileResult::Written: return "sprite16: the unsaved bank is in " + name;
      case dos::NewFileResult::NameTaken: continue;
      case dos::NewFileResult::Failed: return "sprite16: the unsaved bank is lost: cannot write " + name;
    }
  }
  return "sprite16: the unsaved bank is lost: " + RescueFileName(kFirstRescueNumber) + " to " +
         RescueFileName(kLastRescueNumber) + " are all taken";
}

}  // namespace app
