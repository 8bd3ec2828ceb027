/*
 * Maps a format's name or an output file's extension to the row of a constant table that holds its
 * options and writer. A file name is cut down to its extension, which then goes through the same
 * lookup as a --format name, so both accept the same words. Callers get pointers into the table,
 * valid for the whole run, or null when nothing matches.
 */
#include "commands/export_formats.h"

#include <cctype>

#include "commands/animation_export.h"
#include "commands/aseprite_export.h"
#include "commands/atlas_export.h"
#include "commands/header_export.h"
#include "commands/png_import.h"

namespace commands {

namespace {

bool WriteSheetPng(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error) {
  // The bytes are made in a local file first, so a failure leaves `files` as it was.
  ExportFile file{picture.output, {}};
  if (!SheetPng(picture, file.bytes, error)) return false;
  files.push_back(std::move(file));
  return true;
}

// One row a format: {name, alias, animates, timed, scales, writer}.
constexpr ExportFormat kFormats[] = {
    {"png", "", false, false, true, WriteSheetPng},
    {"gif", "", true, false, true, WriteGif},
    {"apng", "", true, false, true, WriteApng},
    {"aseprite", "ase", false, true, false, WriteAseprite},
    {"json", "", false, true, true, WriteJsonAtlas},
    {"tsx", "", false, false, true, WriteTiledTileset},
    {"h", "", false, false, true, WriteCHeader},
};

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

const ExportFormat* ExportFormatNamed(std::string_view name) {
  for (const ExportFormat& format : kFormats)
    if (SameWord(name, format.name) || (!format.alias.empty() && SameWord(name, format.alias))) return &format;
  return nullptr;
}

const ExportFormat* ExportFormatOfFile(std::string_view file) {
  const size_t slash = file.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  // A leading dot belongs to the name, so ".png" picks nothing. "sheet." looks up an empty word,
  // which matches no row because empty aliases are skipped there.
  if (dot == std::string_view::npos || dot == 0) return nullptr;
  return ExportFormatNamed(base.substr(dot + 1));
}

std::string ExportFormatNames() {
  std::string names;
  for (const ExportFormat& format : kFormats) {
    for (std::string_view name : {format.name, format.alias}) {
      if (name.empty()) continue;
      if (!names.empty()) names += ", ";
      names += name;
    }
  }
  return names;
}

}  // namespace commands
