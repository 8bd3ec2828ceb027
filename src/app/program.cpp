#include "app/program.h"

#include <cstdio>
#include <new>

#include "app/rescue.h"
#include "control/editor.h"
#include "disk/file_service_hooks.h"
#include "files/sprite_file.h"
#include "pickers/clipboard.h"
#include "platform/bios_keyboard.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/popups.h"
#include "screen/text.h"
#include "screen/video_surface.h"
#include "sprites/painting_tools.h"
#include "workspace/bank.h"
#include "workspace/bank_status.h"
#include "workspace/state.h"
#include "exit_codes.h"

namespace app {

void ResetMachine() {
  namespace p = platform;
  p::heap::Reset();
  p::runtime::Reset();
  p::video::Reset();
  p::bios::Reset();
  p::dos::ResetConsole();
  disk::ClearFaults();
  p::dos::CloseAllFiles();
  screen::ResetVideoSurface();
  screen::ResetText();
  screen::ResetPopups();
  workspace::ResetState();
  workspace::ResetBankStatus();
  workspace::ResetBank();
  sprites::ResetPaintingTools();
  pickers::ResetClipboard();
}

namespace {

int EndRun(const platform::runtime::ProgramEnd& end) {
  // The bank is kept before the exit handler runs, while the machine is
  // as the end found it; the line naming it comes after any report.
  std::string rescued;
  try {
    if (EndIsAStop(end.code)) rescued = RescueUnsavedBank();
  } catch (const std::bad_alloc&) {
    rescued = "sprite16: the unsaved bank is lost: no memory is left to write it";
  }
  int code = platform::runtime::Finish(end);
  if (!rescued.empty()) {
    std::fprintf(stderr, "%s\n", rescued.c_str());
    std::fflush(stderr);
  }
  return code;
}

}  // namespace

int RunProgram(platform::Host& host, const RunOptions& options) {
  if (options.heapLimit) platform::heap::SetBudget(*options.heapLimit);
  platform::SetHost(&host);
  int code = 0;
  try {
    screen::InitScreen();
    control::StartEditor();
    // The bank is in place under the about box, so that closing it shows
    // the bank; a message of the load comes first.
    if (!options.bankFile.empty()) files::LoadConfirmedSpriteFile(platform::dos::FileName::OfHost(options.bankFile));
    screen::AboutBox();
    control::MainLoop();
  } catch (const platform::runtime::ProgramEnd& end) {
    code = EndRun(end);
  } catch (const std::bad_alloc&) {
    // The program's own memory (not the PC's heap) ran out: a run-time
    // error as the heap's would be.
    namespace runtime = platform::runtime;
    code = EndRun(runtime::ProgramEnd{exit_codes::kHeapOverflow, runtime::RuntimeErrorText(exit_codes::kHeapOverflow)});
  }
  platform::SetHost(nullptr);
  return code;
}

}  // namespace app
