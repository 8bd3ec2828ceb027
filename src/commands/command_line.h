// The tools' subcommands on the program's command line.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "commands/commands.h"

namespace commands {

class ToolCommands {
 public:
  // Adds export, import, info, palette and help to `cli`.
  explicit ToolCommands(CLI::App& cli);
  // After the parse: the exit code of the subcommand that was given, none
  // when the command line starts the editor.
  std::optional<int> Run() const;
  // The usage lines of the subcommands, for the program's --help.
  static std::string Usage();

 private:
  CLI::App& cli_;
  CLI::App* export_;
  CLI::App* import_;
  CLI::App* info_;
  CLI::App* palette_;
  CLI::App* help_;
  ExportOptions exportOptions_;
  ImportOptions importOptions_;
  InfoOptions infoOptions_;
  PaletteOptions paletteOptions_;
  std::string helpTopic_;
};

}  // namespace commands
