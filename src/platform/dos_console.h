// The DOS console of the stand-in PC: its keyboard input services, which
// notice Ctrl+C and Ctrl+Break, and standard output, whose BEL beeps.
#pragma once

#include <cstdint>
#include <string>

namespace platform::dos {

// Console input status (function 0Bh): true when a keystroke waits. Notices
// Ctrl+C and Ctrl+Break, which end the program with exit code 255.
bool InputStatus();
// Character input without echo (function 08h): waits for a key and gives its
// character; a key without one arrives as 0 and then its scan code. Notices
// Ctrl+C and Ctrl+Break.
uint8_t ReadCharNoEcho();
// Writes bytes to standard output, the console: a BEL sounds the speaker
// (platform/speaker.h) and holds the program as the BIOS beep did, and
// reaches the terminal only where the host's standard output is the
// console (Host::BellOnStdout).
void WriteStdout(const char* bytes, int count);
// While a sink is set, what the program writes to standard output goes
// there instead of the terminal, BELs included (for tests); a BEL still
// beeps.
void CaptureStdout(std::string* sink);

void ResetConsole();

}  // namespace platform::dos
