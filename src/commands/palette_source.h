// The palette every tool works with: the one of --palette FILE, else the
// editor's own "mervos.pal" of the current directory (taken as the editor
// takes it), else the standard VGA palette the editor starts with.
#pragma once

#include <string>

#include "commands/palette_files.h"

namespace commands {

// `file` empty for the editor's choice. False with a one-line reason,
// which names the file.
bool ChoosePalette(const std::string& file, PaletteRead& palette, std::string& error);

// ChoosePalette for a command that works with the palette: a failure is
// reported as the command's, and a note goes to standard error when the
// file's components were rounded. False after the failure is reported.
bool TakePalette(const char* command, const std::string& file, PaletteRead& palette);

// "N of 768 components rounded to the nearest 6-bit step", for a palette
// read from a text form.
std::string RoundingReport(const PaletteRead& palette);

}  // namespace commands
