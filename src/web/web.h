// The page front end: the program compiled to WebAssembly in a browser
// page, drawing into a canvas and taking the page's key events by position.
// The program's loops block; at its looks at the keyboard the front end
// gives the browser back its thread (Asyncify), as the window sleeps there.
#pragma once

#include "app/program.h"

namespace web {

// Runs the program in the page from power-on to its end (each file it
// writes stored by the page before it goes on) and tells the page how the
// program ended; gives the exit code.
int RunInPage(const app::RunOptions& run);

}  // namespace web
