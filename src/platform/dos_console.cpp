#include "platform/dos_console.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/bios_keyboard.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "exit_codes.h"

namespace platform::dos {

namespace {
constexpr uint8_t kCtrlC = 3;
constexpr char kBel = 7;
// The scan code still owed after a character read gave 0.
bool pendingScan = false;
uint8_t pendingScanCode = 0;
std::string* stdoutSink = nullptr;

// The console's Ctrl+C and Ctrl+Break check, made on every console call.
void CheckBreak() {
  bios::NoticeSignals();
  if (bios::BreakPending()) {
    bios::ClearBreak();
    runtime::EndProgram(exit_codes::kBreak);
  }
  Keystroke next;
  if (bios::PeekKeystroke(next) && next.ch == kCtrlC) {
    bios::PopKeystroke(next);
    runtime::EndProgram(exit_codes::kBreak);
  }
}

void WriteToTerminal(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(STDOUT_FILENO, bytes, count);
    if (n <= 0) return;  // nothing to be done about a closed console
    bytes += n;
    count -= static_cast<size_t>(n);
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
      else runtime::EndProgram(exit_codes::kEndOfInput);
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

// The console is the stand-in PC's screen: its teletype output sounds the
// speaker for BEL, which reaches the terminal only where the host says that
// standard output is the console; other bytes go to the terminal the
// program was started from, if any.
void WriteStdout(const char* bytes, int count) {
  std::string_view text(bytes, static_cast<size_t>(std::max(count, 0)));
  if (stdoutSink != nullptr) stdoutSink->append(text);
  Host* host = CurrentHost();
  bool bellOut = host != nullptr && host->BellOnStdout();
  while (!text.empty()) {
    size_t bel = text.find(kBel);
    size_t shown = bel == std::string_view::npos ? text.size() : bel + (bellOut ? 1 : 0);
    if (stdoutSink == nullptr) WriteToTerminal(text.data(), shown);
    if (bel == std::string_view::npos) break;
    bios::Beep();
    text.remove_prefix(bel + 1);
  }
}

void ResetConsole() {
  pendingScan = false;
  pendingScanCode = 0;
}

}  // namespace platform::dos
