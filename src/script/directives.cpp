/*
 * Looks up directives and modifiers by exact name and writes the help text from the same tables.
 * Both searches walk their table in order and report an unknown name through the result, leaving
 * the error message to the caller.
 */
#include "script/directives.h"

#include "platform/video.h"

namespace script {

namespace {

// The column where --help's words for a directive start.
constexpr size_t kDoesColumn = 15;

void AddDirective(std::string& out, const Directive& d) {
  std::string form(2, ' ');
  form.append(d.name);
  if (!d.operand.empty()) form.append(1, ' ').append(d.operand);
  // Pads the form to the column, but would also cut a longer one. The longest now, such as "
  // release M", have 11 characters.
  form.resize(kDoesColumn, ' ');
  std::string does(d.does);
  // A shot is of the whole screen, so its size is the screen's.
  if (d.kind == Directive::Kind::Shot)
    does += " of " + std::to_string(platform::video::kScreenWidth) + "x" +
            std::to_string(platform::video::kScreenHeight);
  for (size_t start = 0;;) {
    size_t end = does.find('\n', start);
    // On the last line end is npos, and the huge count makes substr take all that is left.
    out += (start == 0 ? form : std::string(kDoesColumn, ' ')) + does.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

const Directive* FindDirective(std::string_view name) {
  for (const Directive& d : kDirectives)
    if (d.name == name) return &d;
  return nullptr;
}

// Leaves key untouched when the name is unknown, so it may be read only after true.
bool FindModifier(std::string_view name, platform::PcKey& key) {
  for (const Modifier& m : kModifiers) {
    if (m.name == name) {
      key = m.key;
      return true;
    }
  }
  return false;
}

bool KeyTakes(platform::PcKey key) { return platform::ModifierBit(key) == 0; }

std::string ScriptHelp() {
  std::string out = "Script directives, one a line:\n";
  for (const Directive& d : kDirectives) AddDirective(out, d);
  out += std::string(kLineRule) + "\n" + std::string(kStepRule) + "\nA script longer than " +
         std::to_string(kMaxScriptBytes >> 20) + " MiB is refused.\n";
  out += "\nModifiers (M), which hold and release take and key joins with +:\n";
  // The last modifier is told by its address, which needs the loop to go by reference.
  for (const Modifier& m : kModifiers) out += std::string(m.name) + (&m == std::end(kModifiers) - 1 ? "\n" : " ");
  out += "\nKey names (K), which key takes:\n" + platform::KeyNamesHelp(KeyTakes);
  return out;
}

}  // namespace script
