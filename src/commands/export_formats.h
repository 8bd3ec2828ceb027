// The formats export writes, and how the output's name picks one. Every
// format is a row of the table in export_formats.cpp: its name (given to
// --format, and the extension that picks it), another extension that picks
// it, and the writer that makes its files of one bank. A new format is one
// row there and its writer in a file of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

struct ExportFormat {
  std::string_view name;   // --format NAME, and the extension ".NAME" that picks it
  std::string_view alias;  // another name and extension of it, or empty
  ExportWriter write;
};

// The table, in the order the messages name the formats.
std::span<const ExportFormat> ExportFormats();

// The format of --format NAME (name or alias, any case), or none.
const ExportFormat* ExportFormatNamed(std::string_view name);
// The format that the extension of `file` picks (any case), or none.
const ExportFormat* ExportFormatOfFile(std::string_view file);
// "png, gif, ...": every name and alias, for the messages.
std::string ExportFormatNames();

// The sheet's PNG of a picture, with the note that reads it back as the
// bank: the png format's file, and the image beside an atlas or tileset.
bool SheetPng(const ExportPicture& picture, std::string& png, std::string& error);

}  // namespace commands
