// A small program for the window tests, run in the window front end in
// place of the editor: it shows every colour, and on keys rotates DAC
// entries or draws into the frame buffer, writing a shot of what it holds
// after each change; it logs the key codes, keystrokes and shift flags it
// sees to "driver.log". Esc (or closing the window) ends it with code 0.
//
//   R  rotate the DAC entries 224..231 by one step
//   D  draw a box into the frame buffer
//   C  read the next keystroke with the BIOS read and log it whole
#include <cstdarg>
#include <cstdio>
#include <string>

#include "app/program.h"
#include "script/png_shot.h"
#include "window/window.h"
#include "keyboard/keyboard.h"
#include "platform/bios_keyboard.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/pc_keys.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/palette.h"

namespace {

namespace video = platform::video;

namespace scan = platform::scan;

FILE* logFile = nullptr;

__attribute__((format(printf, 1, 2))) void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(logFile, format, args);
  va_end(args);
  std::fputc('\n', logFile);
  std::fflush(logFile);
}

// shot-N.png, written under another name first so that a reader never sees
// half a file.
void Shot(int number) {
  std::string name = "shot-" + std::to_string(number) + ".png";
  std::string error;
  if (!script::WriteIndexedPng(name + ".tmp", video::frameBuffer, video::kScreenWidth, video::kScreenHeight,
                                 platform::dac::Entries(), error) ||
      std::rename((name + ".tmp").c_str(), name.c_str()) != 0)
    Log("shot failed: %s", error.c_str());
}

// Colour c fills a cell of 20 x 12 at column c % 16, row c / 16; the rows
// below the cells run through the colours once more.
void DrawEveryColour() {
  for (int y = 0; y < video::kScreenHeight; ++y)
    for (int x = 0; x < video::kScreenWidth; ++x)
      video::frameBuffer[y * video::kScreenWidth + x] =
          static_cast<uint8_t>(y < 192 ? (y / 12) * 16 + x / 20 : x * 255 / 319);
}

void DrawBox(int number) {
  int left = (30 + 37 * number) % 300;
  int top = (20 + 23 * number) % 180;
  auto colour = static_cast<uint8_t>(7 + 13 * number);
  for (int y = top; y < top + 9; ++y)
    for (int x = left; x < left + 9; ++x) video::frameBuffer[y * video::kScreenWidth + x] = colour;
}

int Run(platform::Host& host) {
  app::ResetMachine();
  platform::SetHost(&host);
  logFile = std::fopen("driver.log", "w");
  if (logFile == nullptr) return 2;
  int code = 0;
  try {
    video::SetMode(video::kModeGraphics);
    DrawEveryColour();
    int shots = 0;
    Shot(shots++);
    int lastFlags = -1;
    for (bool running = true; running;) {
      int flags = keyboard::ShiftFlags() & 0x0F;
      if (flags != lastFlags) Log("flags %d", flags);
      lastFlags = flags;
      keyboard::KeyCode key = keyboard::ReadKeyCode();
      if ((key & 0xFF) == 0) continue;
      Log("key %d", key);
      switch (key & 0xFF) {
        case scan::kEsc: running = false; break;
        case scan::kR:
          screen::RotatePalette(224, 231);
          Shot(shots++);
          break;
        case scan::kD:
          DrawBox(shots);
          Shot(shots++);
          break;
        case scan::kC: {
          platform::Keystroke stroke = platform::bios::ReadKeystroke();
          Log("stroke %d %d", stroke.scan, stroke.ch);
          break;
        }
        default: break;
      }
    }
    Log("bye");
  } catch (const platform::runtime::ProgramEnd& end) {
    code = platform::runtime::Finish(end);
  }
  platform::SetHost(nullptr);
  std::fclose(logFile);
  return code;
}

}  // namespace

int main() {
  platform::runtime::InstallSignalHandlers();
  window::WindowOptions options;
  options.scale = 2;
  return window::RunInWindowWith(options, Run);
}
