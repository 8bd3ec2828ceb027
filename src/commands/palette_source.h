// The palette every tool works with: the one of --palette FILE, else the
// editor's own "mervos.pal" of the current directory (taken as the editor
// takes it), else the standard VGA palette the editor starts with.
#pragma once

#include <string>
#include <vector>

#include "commands/palette_files.h"

namespace commands {

// `file` empty for the editor's choice. False with a one-line reason,
// which names the file.
bool ChoosePalette(const std::string& file, PaletteRead& palette, std::string& error);

// ChoosePalette for a command that works with the palette: a failure is
// reported as the command's, and the lines of PaletteReport go to standard
// error. False after the failure is reported.
bool TakePalette(const char* command, const std::string& file, PaletteRead& palette);

// "N of 768 components rounded to the nearest 6-bit step", for a palette
// read from a text form.
std::string RoundingReport(const PaletteRead& palette);

// What is worth saying about a palette read from a file: how many entries
// it gave when it gave fewer than 256, and the rounding when there was
// some. Empty for a palette taken exactly.
std::vector<std::string> PaletteReport(const PaletteRead& palette);

}  // namespace commands
