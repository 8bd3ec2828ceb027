// The command-line tools beside the editor: a bank out as an indexed PNG,
// a PNG in as a bank, what a bank holds, and the palette for other
// programs. None of them starts the editor or its window. Each returns the
// process's exit code (exit_codes.h): kCommandDone, kCommandFailed after one
// line on standard error (nothing is written then), kCommandBadUse.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/sprite_sheet.h"

namespace commands {

// The frames a second of export --frames, and the bound of --fps.
inline constexpr int kDefaultFramesPerSecond = 8;
inline constexpr int kMostFramesPerSecond = 50;

struct ExportOptions {
  std::vector<std::string> banks;
  std::string output;  // a file, or a directory for one file a bank
  std::string format;  // a name of export_formats.h; empty: by the output's extension
  int columns = kDefaultColumns;
  std::optional<int> sprite;
  int scale = 1;
  std::string palette;
  std::optional<int> transparent;
  bool frames = false;  // GIF and APNG: the sprites as the frames of one animation
  std::optional<int> fps;  // of those frames (and of the atlas's durations); default kDefaultFramesPerSecond
  bool force = false;
};
int RunExport(const ExportOptions& options);

struct ImportOptions {
  std::string input;
  std::string output;
  std::string palette;
  bool nearest = false;
  bool keepIndices = false;
  std::optional<int> sprites;
  std::optional<int> transparent;  // none: the sheet's record, else 0
  bool force = false;
};
int RunImport(const ImportOptions& options);

struct InfoOptions {
  std::vector<std::string> banks;
  bool json = false;
};
int RunInfo(const InfoOptions& options);

struct PaletteOptions {
  std::string input;  // empty: the editor's palette
  std::string output;
  std::string format;  // gpl, jasc, raw or png; empty: from the output's extension
  bool force = false;
};
int RunPalette(const PaletteOptions& options);

}  // namespace commands
