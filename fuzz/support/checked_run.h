// Runs the whole editor from a script, in this process, and checks that the
// program keeps its invariants: the state, the popup stack and the heap at
// every step of the script, the screen after every key the program was
// given, wherever a popup opens or closes, and at the last step:
//
//  - the current sprite lies within 0..lastSlot and lastSlot within 0..253,
//    the cursor within 0..15 and the clipboard index within 0..15, while the
//    editor's blocks exist;
//  - the popup stack holds exactly PopupCount nodes, each saved rectangle
//    inside the screen;
//  - nothing on the screen outside the editing area (grid and preview) and
//    outside the open popups' rectangles is ever drawn: it stays colour 0;
//  - a popup that has closed has put back, outside the editing area and the
//    popups open now, the pixels it saved when it opened;
//  - with no popup open, the editing area shows the current sprite exactly
//    (grid lines, cells, preview and its frame), the cursor's box aside, and
//    the heap holds what it held the first time no popup was open;
//  - the program never polls the keyboard endlessly without reading it.
//
// After the run: the exit code is one of the normal ends (0 when the script
// ran out, 1 after a confirmed exit, 255 after Ctrl+Break; 203 too when a
// heap limit was given), the text screen and its cursor are back, and after
// a confirmed exit every heap block has been given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "script/script.h"

namespace fuzz {

struct CheckedRunOptions {
  // A heap budget for the run. A popup that finds no room is drawn without
  // being saved and stays on the screen, so the screen checks are left out.
  std::optional<size_t> heapLimit;
  // Runs after the machine is reset and before start-up, in the scratch
  // directory (which RunCheckedScript empties first): puts the files in place.
  std::function<void()> prepare;
  // An extra check at every step, after the built-in ones (and once more at
  // the last).
  std::function<void()> atStep;
  // Runs the script a second time and requires the same outcome: a run must
  // leave nothing behind that changes the next one.
  bool twice = false;
};

struct RunOutcome {
  int exitCode = 0;
  // The screen, text screen, palette, standard output and the files left in
  // the scratch directory, hashed.
  uint64_t digest = 0;
};

// The script must parse (a parse error is a failure of the caller's
// decoding, reported as a finding).
RunOutcome RunCheckedScript(const std::string& scriptText, const CheckedRunOptions& options);
// The same for a script already parsed; `report` is printed with a finding.
RunOutcome RunCheckedSteps(const script::Script& script, const std::string& report,
                           const CheckedRunOptions& options);

}  // namespace fuzz
