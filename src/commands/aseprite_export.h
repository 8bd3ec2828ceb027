// The export's Aseprite format (.aseprite, .ase): a row of the table of
// export_formats.cpp.
#pragma once

#include <string>
#include <vector>

#include "commands/export_picture.h"

namespace commands {

// The bank as an indexed Aseprite file, one 16x16 frame a sprite
// (AsepriteOfSprites), each lasting 1000/--fps ms; --columns is the
// sheet's and does not apply.
bool WriteAseprite(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);

}  // namespace commands
