// Export's C header: the sprites as arrays of colour indices and the
// palette, for a program that draws them itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/export_picture.h"

namespace commands {

// A file's name made a C identifier: its name without directory and
// extension, each run of characters other than ASCII letters, digits and
// '_' (a dash, a space, each byte of a non-ASCII character) one '_', none
// at either end (a leading '_' is the implementation's); "bank_" before one
// that starts with a digit; "bank" for one left empty. The header's names
// all add a part after it (NAME_sprites), so that a name that is a C
// keyword ("int.h") still makes a valid one.
std::string CIdentifierOfFile(std::string_view file);

bool WriteCHeader(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);

}  // namespace commands
