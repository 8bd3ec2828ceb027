// Keeping unsaved work when the program is stopped: a Ctrl+C or Ctrl+Break,
// a signal or a run-time error ends it at once, without the exit question.
#pragma once

#include <string>
#include <vector>

namespace app {

inline constexpr int kFirstRescueNumber = 1;
inline constexpr int kLastRescueNumber = 99;

// "rescue01.dat" ... "rescue99.dat".
std::string RescueFileName(int number);

// True when a program that ends with this exit code was stopped rather than
// ended by the user's choice (the confirmed exit, or the end of the input a
// script gave).
bool EndIsAStop(int exitCode);

// Where a rescue goes when the current directory takes none: first the
// user's state directory (the journals', disk/save_journal.h), made
// open to the user only where it is missing; then a directory made for it
// alone, under a name no one can take first, in each of these ("$TMPDIR/"
// when it is set, then "/tmp/").
std::vector<std::string> TemporaryDirectories();
// How the name of such a directory begins; random letters and digits
// follow.
inline constexpr const char* kPrivateDirectoryPrefix = "sprite16-";

// One place a rescue is tried in. The places, in the order they are tried
// (the current directory, then those above), are made once here for both
// writers: the stop's and the crash's, which copies them at start-up.
struct RescuePlace {
  enum class Kind {
    Directory,      // `path` itself ("" or ending in '/')
    MadeIfMissing,  // `path`, made open to the user only where it is missing
    PrivateUnder,   // a new directory whose name begins with `path`
  };
  Kind kind;
  std::string path;
};
std::vector<RescuePlace> RescuePlaces();

// When the bank differs from the file it was last loaded from or saved to
// (or, never stored, from the empty bank of start-up), writes it as a sprite
// file to the first free rescue file name of the current directory, never
// over an existing file, or of the places above when it takes none. Gives
// the line for standard error that says where it went (the whole name
// when not in the current directory) or that it could not be kept; empty
// when nothing needed keeping.
std::string RescueUnsavedBank();

// The line when no place took the bank.
inline constexpr const char* kRescueLostLine =
    "sprite16: the unsaved bank is lost: neither the current directory, the state directory nor a temporary "
    "directory takes a rescue file";

}  // namespace app
