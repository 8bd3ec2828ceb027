// Every exit code of sprite16: the editor's, whichever front end runs it,
// and the bank commands'. It includes nothing, so that every layer may name
// them. `sprite16 --help` prints the two tables below; the man page's EXIT
// STATUS and README.md list the same codes with the same words.
#pragma once

namespace exit_codes {

// The editor.
inline constexpr int kEndOfInput = 0;     // the front end has no more input (a script ran out of steps)
inline constexpr int kConfirmedExit = 1;  // the exit question answered Y
inline constexpr int kBadUse = 2;         // a bad command line or script, nothing run; a shot not written
inline constexpr int kNoWindow = 3;       // no window could be opened
// The run-time errors, with the stand-in PC's numbers. A disk write error
// is never raised: a failed save is a box in the editor.
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kHeapOverflow = 203;
inline constexpr int kBreak = 255;  // Ctrl+C, Ctrl+Break
// A signal that ends the program ends it with this plus the signal's number.
inline constexpr int kSignalBase = 128;
// The display went away under the window: the code of SIGHUP (1), which
// ends a program whose terminal went away.
inline constexpr int kDisplayLost = kSignalBase + 1;

// The bank commands (export, import, info, palette, help).
inline constexpr int kCommandDone = 0;
inline constexpr int kCommandFailed = 1;  // a file could not be read, taken or written
inline constexpr int kCommandBadUse = kBadUse;

struct Meaning {
  const char* code;
  const char* text;
};

inline constexpr Meaning kEditorMeanings[] = {
    {"0", "a script ran out of steps"},
    {"1", "a confirmed exit"},
    {"2", "a bad command line, or a script that cannot be read or has a bad line (nothing has run then), "
          "or a shot that cannot be written"},
    {"3", "no window could be opened, as without a display (--headless --script FILE runs without one)"},
    {"100", "run-time error: disk read error"},
    {"203", "run-time error: heap overflow"},
    {"255", "Ctrl+C or Ctrl+Break"},
    {"128 + N", "ended by signal N (SIGTERM, SIGHUP, and every other signal that would end it and can be caught), "
                "or 129 when the display was lost"},
};

inline constexpr Meaning kCommandMeanings[] = {
    {"0", "done"},
    {"1", "a file could not be read, taken or written (one line says why; nothing is written then)"},
    {"2", "bad use"},
};

}  // namespace exit_codes
