// The tools' subcommands on the program's command line.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "commands/commands.h"
#include "commands/help_format.h"

namespace commands {

class ToolCommands {
 public:
  // Adds export, import, info, palette and help to `cli`, and their usage
  // lines to `help`, the formatter of `cli`.
  ToolCommands(CLI::App& cli, HelpFormatter& help);
  // After the parse: the exit code of the subcommand that was given, none
  // when the command line starts the editor.
  std::optional<int> Run() const;
  // After the parse: true when a subcommand was given.
  bool Chosen() const;

 private:
  CLI::App& cli_;
  const HelpFormatter& helpFormat_;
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
