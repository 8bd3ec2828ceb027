// The PC speaker as the BIOS sounds it for a BEL written to the console.
//
// The teletype output of the video services (interrupt 10h, function 0Eh)
// answers BEL by calling the BIOS BEEP routine with timer 2's divisor 1331
// (1,193,180 Hz / 1331 = 896 Hz) and a length of 31 counts of 1/64 second;
// BEEP then keeps the speaker off for one more 1/64 second, the shortest gap
// between two beeps, and only then returns: the program waits the whole
// half second, with interrupts on, so keys typed meanwhile are kept in the
// keystroke buffer. (IBM Personal Computer AT and XT Model 286 Technical
// References, BIOS listings of 06/10/85: WRITE_TTY in VIDEO1, BEEP and
// WAITF in TEST4; Ralf Brown's Interrupt List, INT 10h AH=0Eh.)
#pragma once

namespace platform::bios {

inline constexpr int kBellHertz = 896;
inline constexpr int kBellMilliseconds = 484;     // 31/64 s
inline constexpr int kBellGapMilliseconds = 16;   // 1/64 s

// Sounds the bell through the host and holds the program until BEEP would
// have returned.
void Beep();

}  // namespace platform::bios
