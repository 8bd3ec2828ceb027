// Keeping unsaved work when the program is stopped: a Ctrl+C or Ctrl+Break,
// a signal or a run-time error ends it at once, without the exit question.
#pragma once

#include <string>

namespace app {

inline constexpr int kFirstRescueNumber = 1;
inline constexpr int kLastRescueNumber = 99;

// "rescue01.dat" ... "rescue99.dat".
std::string RescueFileName(int number);

// True when a program that ends with this exit code was stopped rather than
// ended by the user's choice (the confirmed exit, or the end of the input a
// script gave).
bool EndIsAStop(int exitCode);

// When the bank differs from the file it was last loaded from or saved to
// (or, never stored, from the empty bank of start-up), writes it as a sprite
// file to the first free rescue file name of the current directory, never
// over an existing file. Gives the line for standard error that says where
// it went or that it could not be kept; empty when nothing needed keeping.
std::string RescueUnsavedBank();

}  // namespace app
