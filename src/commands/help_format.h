// The program's --help and `sprite16 help` as a person would write them:
// one usage line for each form of the command line (each subcommand once),
// each option with the word for its value (N, FILE, BYTES) and nothing of
// the parser's own types and checks.
#pragma once

#include <CLI/CLI.hpp>

#include <span>
#include <string>
#include <vector>

#include "exit_codes.h"

namespace commands {

struct UsageForm {
  std::string command;  // the subcommand, or empty for a form of the editor
  std::string usage;    // what follows "sprite16 "
  std::string summary;  // the line under it in the overview
};

class HelpFormatter : public CLI::Formatter {
 public:
  void AddForm(UsageForm form) { forms_.push_back(std::move(form)); }
  // Every form with its summary, as the program's --help and `sprite16 help` list them.
  std::string Overview() const;
  std::string make_usage(const CLI::App* app, std::string name) const override;
  // The overview names every subcommand already.
  std::string make_subcommands(const CLI::App*, CLI::AppFormatMode) const override { return {}; }
  std::string make_option_opts(const CLI::Option* option) const override;
  // An option's description and a command's footer wrapped to 80 columns.
  std::string make_option(const CLI::Option* option, bool positional) const override;
  std::string make_footer(const CLI::App* app) const override;

 private:
  std::vector<UsageForm> forms_;
};

// A table of exit codes under its title, wrapped to 80 columns.
std::string ExitCodesHelp(const std::string& title, std::span<const exit_codes::Meaning> meanings);

}  // namespace commands
