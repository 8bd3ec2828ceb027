// The formats export writes, and how the output's name picks one. Every
// format is a row of the table in export_formats.cpp: its name (given to
// --format, and the extension that picks it), another extension that picks
// it, which of export's options it takes, and the writer that makes its
// files of one bank. A new format is one row there and its writer in a file
// of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "commands/export_picture.h"

namespace commands {

struct ExportFormat {
  std::string_view name;   // --format NAME, and the extension ".NAME" that picks it
  std::string_view alias;  // another name and extension of it, or empty
  bool animates;           // takes --frames: the sprites as the frames of one animation
  bool timed;              // takes --fps without --frames: it keeps the sprites' durations
  bool scales;             // takes --scale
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

}  // namespace commands
