// Export's formats for game engines: the sheet as a PNG beside a file that
// tells where each sprite is on it. A .json atlas in the json-array form
// that Aseprite writes (and the libraries that load Aseprite's atlases
// read), and a Tiled tileset (.tsx).
#pragma once

#include <string>
#include <vector>

#include "commands/export_picture.h"

namespace commands {

// The sheet's name beside an atlas or tileset: its name with the
// extension .png in place of its own.
std::string SheetBeside(const std::string& output);

bool WriteJsonAtlas(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);
bool WriteTiledTileset(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);

}  // namespace commands
