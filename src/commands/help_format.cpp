#include "commands/help_format.h"

#include <sstream>

namespace commands {

namespace {

constexpr size_t kWidth = 80;

// The words of `text`, a bracketed group ("[--scale N]") as one.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  while (in >> word) {
    if (depth > 0) words.back() += " " + word;
    else words.push_back(word);
    for (char c : word) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
  }
  return words;
}

// `text` in lines of at most kWidth columns, the first after `first`, the
// rest indented by `indent` spaces.
std::string Wrap(const std::string& first, size_t indent, const std::string& text) {
  std::string out = first, line = first;
  bool lineEmpty = true;
  for (const std::string& word : Words(text)) {
    if (!lineEmpty && line.size() + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      line = std::string(indent, ' ');
      lineEmpty = true;
    }
    std::string piece = (lineEmpty ? "" : " ") + word;
    out += piece;
    line += piece;
    lineEmpty = false;
  }
  return out + "\n";
}

}  // namespace

std::string HelpFormatter::Overview() const {
  std::string out;
  for (const UsageForm& form : forms_) out += Wrap("  sprite16 ", 11, form.usage) + Wrap("      ", 6, form.summary);
  return out;
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string) const {
  if (app->get_parent() == nullptr) return "\nUsage:\n" + Overview();
  for (const UsageForm& form : forms_)
    if (form.command == app->get_name()) return "\n" + Wrap("Usage: sprite16 ", 16, form.usage);
  return {};
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  return option->get_option_text().empty() ? std::string() : " " + option->get_option_text();
}

std::string ExitCodesHelp(const std::string& title, std::span<const exit_codes::Meaning> meanings) {
  std::string out = title + ":\n";
  for (const exit_codes::Meaning& meaning : meanings) {
    std::string code = meaning.code;
    out += Wrap("  " + code + std::string(code.size() < 8 ? 8 - code.size() : 1, ' '), 10, meaning.text);
  }
  return out;
}

}  // namespace commands
