#include "platform/dos_console.h"

#include <unistd.h>

#include "platform/bios_keyboard.h"
#include "platform/host.h"
#include "platform/runtime.h"

namespace platform::dos {

namespace {
constexpr uint8_t kCtrlC = 3;
// The scan code still owed after a character read gave 0.
bool pendingScan = false;
uint8_t pendingScanCode = 0;
std::string* stdoutSink = nullptr;

// The console's Ctrl+C and Ctrl+Break check, made on every console call.
void CheckBreak() {
  runtime::CheckSignals();
  if (bios::BreakPending()) {
    bios::ClearBreak();
    runtime::EndProgram(kBreakExitCode);
  }
  Keystroke next;
  if (bios::PeekKeystroke(next) && next.ch == kCtrlC) {
    bios::PopKeystroke(next);
    runtime::EndProgram(kBreakExitCode);
  }
}
}  // namespace

bool InputStatus() {
  if (Host* h = CurrentHost()) h->BeforePoll();
  CheckBreak();
  return pendingScan || bios::KeystrokeWaiting();
}

uint8_t ReadCharNoEcho() {
  CheckBreak();
  if (pendingScan) {
    pendingScan = false;
    return pendingScanCode;
  }
  for (;;) {
    while (!bios::KeystrokeWaiting()) {
      if (Host* h = CurrentHost()) h->WaitForInput();
      else runtime::EndProgram(runtime::kEndOfInputExitCode);
      CheckBreak();
    }
    CheckBreak();
    Keystroke stroke;
    if (!bios::PopKeystroke(stroke)) continue;
    if (stroke.ch == 0 && stroke.scan != 0) {
      pendingScan = true;
      pendingScanCode = stroke.scan;
    }
    return stroke.ch;
  }
}

void CaptureStdout(std::string* sink) { stdoutSink = sink; }

void WriteStdout(const char* bytes, int count) {
  if (stdoutSink != nullptr) {
    stdoutSink->append(bytes, static_cast<size_t>(count));
    return;
  }
  while (count > 0) {
    ssize_t n = ::write(STDOUT_FILENO, bytes, static_cast<size_t>(count));
    if (n <= 0) return;  // nothing to be done about a closed console
    bytes += n;
    count -= static_cast<int>(n);
  }
}

void ResetConsole() {
  pendingScan = false;
  pendingScanCode = 0;
}

}  // namespace platform::dos
