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
      out.append("\n").append(indent, ' ');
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
  // Each appended, not put before a temporary: GCC 12 warns (-Wrestrict, wrongly) of that.
  if (app->get_parent() == nullptr) return std::string("\nUsage:\n").append(Overview());
  for (const UsageForm& form : forms_)
    if (form.command == app->get_name()) return std::string("\n").append(Wrap("Usage: sprite16 ", 16, form.usage));
  return {};
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  std::string text = option->get_option_text();
  return text.empty() ? text : text.insert(0, 1, ' ');
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
  constexpr size_t kColumn = 30;
  std::string name = std::string("  ").append(make_option_name(option, positional)).append(make_option_opts(option));
  if (name.size() + 1 > kColumn) return name + "\n" + Wrap(std::string(kColumn, ' '), kColumn, make_option_desc(option));
  return Wrap(name + std::string(kColumn - name.size(), ' '), kColumn, make_option_desc(option));
}

// The program's own footer is laid out already; a command's is paragraphs,
// and a paragraph that starts with two spaces an item of a list: its first
// word and the spaces after it stand out, the rest of it indented to match.
std::string HelpFormatter::make_footer(const CLI::App* app) const {
  if (app->get_parent() == nullptr) return CLI::Formatter::make_footer(app);
  std::istringstream paragraphs(app->get_footer());
  std::string out, paragraph;
  while (std::getline(paragraphs, paragraph)) {
    if (!paragraph.starts_with("  ")) {
      out += Wrap("", 0, paragraph);
      continue;
    }
    const size_t word = paragraph.find(' ', 2);
    const size_t text = word == std::string::npos ? std::string::npos : paragraph.find_first_not_of(' ', word);
    // An item of one word, or a line of a command: as it is.
    if (text == std::string::npos || text == word + 1) {
      out += paragraph + "\n";
      continue;
    }
    out += Wrap(paragraph.substr(0, text), text, paragraph.substr(text));
  }
  return out;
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
