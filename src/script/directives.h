// The script language: one directive a line. The parser knows the
// directives and the modifiers by these tables, and --help (ScriptHelp) is
// written from them, so what it lists is what a script takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc_keys.h"

namespace script {

// The longest script read: far more than any run needs, and still a few
// hundred megabytes of steps at most.
inline constexpr uint64_t kMaxScriptBytes = uint64_t{64} << 20;

struct Directive {
  enum class Kind { Key, Hold, Release, Type, CtrlBreak, Idle, Shot };
  Kind kind;
  std::string_view name;
  std::string_view operand;  // as --help writes it; empty when it takes nothing
  std::string_view does;     // --help's words; a '\n' starts an indented line
};

inline constexpr Directive kDirectives[] = {
    {Directive::Kind::Key, "key", "K", "one keystroke; K is a key name, optionally after modifiers\njoined with + (alt+f, lshift+right)"},
    {Directive::Kind::Hold, "hold", "M", "modifier M goes down and stays down"},
    {Directive::Kind::Release, "release", "M", "modifier M goes up"},
    {Directive::Kind::Type, "type", "TEXT", "the rest of the line, one keystroke per character (US keyboard)"},
    {Directive::Kind::CtrlBreak, "ctrlbreak", "", "Ctrl+Break"},
    {Directive::Kind::Idle, "idle", "N", "N steps with no change"},
    {Directive::Kind::Shot, "shot", "FILE", "the screen as an 8-bit indexed PNG"},
};

// The modifiers that hold, release and key's '+' take, and the key each
// brings down.
struct Modifier {
  std::string_view name;
  platform::PcKey key;
};

inline constexpr Modifier kModifiers[] = {
    {"lshift", platform::PcKey::LShift},
    {"rshift", platform::PcKey::RShift},
    {"ctrl", platform::PcKey::LCtrl},
    {"alt", platform::PcKey::LAlt},
};

// The rules of every line: comments, and when a step is taken.
inline constexpr std::string_view kLineRule =
    "Blank lines and lines starting with # are ignored; after any directive but type,\n"
    "a word starting with # begins a comment (type types the whole rest of its line).";
inline constexpr std::string_view kStepRule =
    "A step is taken whenever the program reads the shift flags, or waits for a\n"
    "key, while no keystroke is waiting (a wait takes steps until one is); when no\n"
    "step is left then, the run ends with exit code 0.";

// The directive called `name`; nullptr when there is none.
const Directive* FindDirective(std::string_view name);

// The modifier called `name`; false when there is none.
bool FindModifier(std::string_view name, platform::PcKey& key);

// Whether `key K` takes the key: every key but the modifier keys, which
// are held by hold or '+'.
bool KeyTakes(platform::PcKey key);

// The language for --help: the directives, the rules, the modifiers and
// the key names.
std::string ScriptHelp();

}  // namespace script
