// What a format's writer is given and gives back (the formats' table is
// export_formats.h), and the sheet's PNG that several formats write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/palette_files.h"
#include "commands/sprite_sheet.h"

namespace commands {

// What every format is given: one bank's sprites (all of them, or the one
// of --sprite), laid out as the sheet would be, its palette and the
// command's options.
struct ExportPicture {
  const uint8_t* sprites = nullptr;  // layout.sprites * 256 colour indices, sprite by sprite
  SheetLayout layout;                // the sprites, --columns (1 for --sprite) and --scale
  const Palette6* palette = nullptr;
  std::optional<int> transparent;      // --transparent
  const ExportOptions* options = nullptr;  // the rest (--frames, --fps, ...)
  std::string bank;                    // the bank's name, as given
  std::string output;                  // the file to write: -o, or DIR/BANK.EXTENSION
  // Lines worth telling the user, which export prints after the bank's name.
  std::vector<std::string>* notes = nullptr;
};

// One file of a format's output; a format may make several (an atlas and
// the sheet beside it).
struct ExportFile {
  std::string name;
  std::string bytes;
};

// Appends the files of one bank to `files`, `picture.output` first. False
// with a one-line reason, and then nothing of them is written.
using ExportWriter = bool (*)(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error);

// The sheet's PNG of a picture, with the note that reads it back as the
// bank: the png format's file, and the image beside an atlas or tileset.
bool SheetPng(const ExportPicture& picture, std::string& png, std::string& error);

}  // namespace commands
