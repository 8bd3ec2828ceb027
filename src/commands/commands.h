// The command-line tools beside the editor: a bank out as an indexed PNG,
// a PNG in as a bank, what a bank holds, and the palette for other
// programs. None of them starts the editor or its window. Each returns the
// process's exit code (exit_codes.h): kCommandDone, kCommandFailed after one
// line on standard error (nothing is written then), kCommandBadUse.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace commands {

struct ExportOptions {
  std::vector<std::string> banks;
  std::string output;  // a PNG file, or a directory for one PNG a bank
  int columns = 16;
  std::optional<int> sprite;
  int scale = 1;
  std::string palette;
  std::optional<int> transparent;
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
  int transparent = 0;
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
