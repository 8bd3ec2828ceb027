/*
 * Turns a script into a list of steps and plays them back as the program's keyboard. Loading cuts
 * the input into lines, and each line is checked against the directive table and adds its steps;
 * the first bad line stops the parse with its number. Playback is driven by the program: when it
 * reads the shift flags or waits for input, the host takes one step, which presses keys, idles or
 * writes a screenshot. The host keeps its place in the list between calls and also records beeps
 * and the words of boxes.
 */
#include "script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <sstream>

#include "script/png_shot.h"
#include "platform/bios_keyboard.h"
#include "platform/code_page_437.h"
#include "platform/dac.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "exit_codes.h"

namespace script {

namespace bios = platform::bios;
using platform::PcKey;
using Kind = ScriptStep::Kind;

namespace {

constexpr int kMaxIdle = 100'000'000;
// A message quotes this much of a bad line at most: a line can be of any
// length.
constexpr size_t kMaxQuoted = 80;

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text.substr(0, kMaxQuoted));
  if (text.size() > kMaxQuoted) quoted += "...";
  quoted += '\'';
  return quoted;
}

// The character that starts `text`, quoted for the terminal: a character
// of UTF-8 as it is, a control character or a byte of no UTF-8 escaped
// (\xC3).
std::string QuotedCharacter(std::string_view text) {
  platform::cp437::Decoded d = platform::cp437::DecodeUtf8(text);
  // The control ranges below 0x20, at 0x7F and from 0x80 to 0x9F are escaped even when they are
  // valid UTF-8, so a message cannot send them to the terminal. The text must not be empty, as the
  // escape reads its first byte.
  bool printable = d.length > 0 && d.character >= 0x20 && d.character != 0x7F &&
                   !(d.character >= 0x80 && d.character < 0xA0);
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Appended piece by piece: GCC 12 wrongly warns (-Wrestrict) about
  // "'" + ... when optimising.
  std::string quoted = "'";
  if (printable) {
    quoted.append(text.substr(0, d.length));
  } else {
    auto byte = static_cast<unsigned char>(text.front());
    quoted += "\\x";
    quoted += kHex[byte >> 4];
    quoted += kHex[byte & 15];
  }
  quoted += '\'';
  return quoted;
}

// Modifiers that a keystroke directive brings down are lifted again after
// it, except those that a `hold` put down; the parser tracks which are held
// so that it knows.
struct HeldModifiers {
  // One flag for each PcKey, all clear at the start of a script.
  bool held[static_cast<int>(PcKey::Count)] = {};
  bool& operator[](PcKey k) { return held[static_cast<int>(k)]; }
};

// Expands one keystroke with modifiers into its steps.
void AddKeystroke(Script& script, HeldModifiers& held, const std::vector<PcKey>& modifiers, PcKey key) {
  // Only modifiers not yet held are passed on to go down. After `hold lshift`, `key lshift+right`
  // passes an empty list, so the held shift is not lifted after the keystroke.
  std::vector<PcKey> goingDown;
  for (PcKey m : modifiers)
    if (!held[m]) goingDown.push_back(m);
  if (modifiers.empty())
    script.steps.push_back({Kind::Keystroke, {key}, {}});
  else
    script.steps.AddKeystrokeWithModifiers(key, goingDown);
}

// Takes names off the front at each plus; what is left is the key. "ctrl+alt+f" gives ctrl and
// alt, then f. A lone "+" fails, because the empty name before it is no modifier.
bool ParseKeySpec(std::string_view spec, std::vector<PcKey>& modifiers, PcKey& key, std::string& message) {
  modifiers.clear();
  for (;;) {
    size_t plus = spec.find('+');
    if (plus == std::string_view::npos) break;
    std::string_view name = spec.substr(0, plus);
    PcKey m;
    if (!FindModifier(name, m)) {
      message = "unknown modifier " + Quoted(name);
      return false;
    }
    modifiers.push_back(m);
    spec.remove_prefix(plus + 1);
  }
  auto k = platform::KeyFromName(spec);
  // A modifier's own name is refused here as an unknown key, since a keystroke step cannot stand
  // for holding it.
  if (!k || !KeyTakes(*k)) {
    message = "unknown key " + Quoted(spec);
    return false;
  }
  key = *k;
  return true;
}

// The carriage return is taken off the end only, which lets lines ending in CR LF parse like the
// others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// After any directive but `type`, whose text is taken as typed, a word
// starting with '#' begins a comment that runs to the end of the line.
std::string_view WithoutComment(std::string_view rest) {
  for (size_t i = 0; i < rest.size(); ++i) {
    // A # inside a word stays: "a#b.png # first" becomes "a#b.png".
    if (rest[i] == '#' && (i == 0 || rest[i - 1] == ' ' || rest[i - 1] == '\t')) return Trim(rest.substr(0, i));
  }
  return rest;
}

// Adds the steps of one line, or returns false with the message set. A `type` line that fails
// midway has already added the steps of its earlier characters, so the script is not to be used
// after false.
bool ParseLine(std::string_view line, Script& script, HeldModifiers& held, std::string& message) {
  std::string_view text = Trim(line);
  if (text.empty() || text.front() == '#') return true;
  size_t space = text.find_first_of(" \t");
  std::string_view word = text.substr(0, space);
  std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trim(text.substr(space));
  const Directive* directive = FindDirective(word);
  if (!directive) {
    message = "unknown directive " + Quoted(word);
    return false;
  }
  if (directive->kind != Directive::Kind::Type) rest = WithoutComment(rest);

  switch (directive->kind) {
    case Directive::Kind::Key: {
      std::vector<PcKey> modifiers;
      PcKey key;
      if (!ParseKeySpec(rest, modifiers, key, message)) return false;
      AddKeystroke(script, held, modifiers, key);
      break;
    }
    case Directive::Kind::Hold:
    case Directive::Kind::Release: {
      PcKey m;
      if (!FindModifier(rest, m)) {
        message = "unknown modifier " + Quoted(rest);
        return false;
      }
      const bool hold = directive->kind == Directive::Kind::Hold;
      // Noted while parsing, so that the keystrokes of later lines know which modifiers to leave
      // alone.
      held[m] = hold;
      script.steps.push_back({hold ? Kind::Press : Kind::Release, {m}, {}});
      break;
    }
    case Directive::Kind::Type: {
      // The text is the rest of the line after the one blank that ends the
      // word, as typed.
      std::string_view typed;
      // The text view points into line, so the pointer difference is the number of leading blanks.
      // In "  type  hi" that is 2 and space is 4, so the text starts at 7 and keeps its second
      // blank, which the trimmed rest has lost.
      if (space != std::string_view::npos) typed = line.substr(static_cast<size_t>(text.data() - line.data()) + space + 1);
      while (!typed.empty() && (typed.back() == '\r' || typed.back() == '\n')) typed.remove_suffix(1);
      for (size_t i = 0; i < typed.size(); ++i) {
        auto k = platform::KeyForChar(typed[i]);
        if (!k) {
          message = "no key types the character " + QuotedCharacter(typed.substr(i));
          return false;
        }
        std::vector<PcKey> modifiers;
        // A character that needs shift gets it as a modifier, so a shift already held by `hold`
        // stays down after it.
        if (k->shift) modifiers.push_back(PcKey::LShift);
        AddKeystroke(script, held, modifiers, k->key);
      }
      break;
    }
    case Directive::Kind::CtrlBreak:
      if (!rest.empty()) {
        message = "ctrlbreak takes nothing";
        return false;
      }
      script.steps.push_back({Kind::CtrlBreak, {}, {}});
      break;
    case Directive::Kind::Idle: {
      int n = 0;
      auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
      // The whole word must be a number: "10x" stops at the x, an empty word has no digits, and a
      // number too big for an int sets ec.
      if (ec != std::errc() || end != rest.data() + rest.size() || n < 0 || n > kMaxIdle) {
        message = "idle takes a number of steps from 0 to " + std::to_string(kMaxIdle);
        return false;
      }
      // An idle of 0 is valid but adds no step, as playing an idle step always takes at least one.
      if (n > 0) script.steps.push_back({Kind::Idle, {}, {}, n});
      break;
    }
    case Directive::Kind::Shot:
      if (rest.empty()) {
        message = "shot takes a file name";
        return false;
      }
      // The file is opened through a C string, which would end at the NUL and name another file.
      if (rest.find('\0') != std::string_view::npos) {
        message = "a file name cannot hold a NUL byte";
        return false;
      }
      script.steps.push_back({Kind::Shot, {}, std::string(rest)});
      break;
  }
  return true;
}

// Parses a script line by line, however the lines come.
class LineParser {
 public:
  // Starts from an empty step list. Only a reference is kept, so the script must outlive the
  // parser.
  explicit LineParser(Script& script) : script_(script) { script_.steps.clear(); }
  bool Take(std::string_view line, ScriptError& error) {
    // Blank and comment lines count too, so the number matches the one an editor shows.
    ++number_;
    std::string message;
    if (ParseLine(line, script_, held_, message)) return true;
    error.line = number_;
    error.message = message;
    return false;
  }

 private:
  Script& script_;
  HeldModifiers held_;
  int number_ = 0;
};

std::string TooLong(const std::string& name) {
  return "cannot read script " + name + ": longer than the " + std::to_string(kMaxScriptBytes) +
         " bytes a script may have";
}

// Reads `fd` to its end, parsing each line as it is complete. A file whose
// length is known is refused by it before it is read; anything else after
// one byte more than a script may have.
bool ReadAndParse(int fd, const std::string& name, Script& script, std::string& message) {
  struct stat status {};
  // The size is believed for regular files only; a pipe or terminal is measured by the loop below.
  // A file of exactly the limit passes.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > kMaxScriptBytes) {
    message = TooLong(name);
    return false;
  }
  LineParser parser(script);
  ScriptError error;
  std::string line;
  char buffer[1 << 16];
  uint64_t total = 0;
  bool parsed = true;
  while (parsed) {
    if (total > kMaxScriptBytes) {
      message = TooLong(name);
      return false;
    }
    // The total is at most the limit here, so at least one byte is asked for and a result of 0
    // really means the end. With the limit reached, that one byte tells a script that ends there
    // from one that is too long.
    ssize_t n = ::read(fd, buffer, static_cast<size_t>(std::min<uint64_t>(sizeof buffer, kMaxScriptBytes + 1 - total)));
    // A read interrupted by a signal has taken nothing and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      message = "cannot read script " + name + ": " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    std::string_view chunk(buffer, static_cast<size_t>(n));
    // A line may be split between two reads: line keeps "ke" from one chunk until "y f" and the
    // newline arrive in the next.
    for (size_t end; parsed && (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
      line.append(chunk.substr(0, end));
      parsed = parser.Take(line, error);
      line.clear();
    }
    line.append(chunk);
  }
  // The last line may lack its newline and still counts.
  if (parsed && !line.empty()) parsed = parser.Take(line, error);
  if (parsed) return true;
  message = name + ":" + std::to_string(error.line) + ": " + error.message;
  return false;
}

}  // namespace

// Unlike LoadScript, sets no limit on length and keeps the steps parsed before a bad line, so the
// script is to be used only after true.
bool ParseScript(std::istream& in, Script& script, ScriptError& error) {
  LineParser parser(script);
  std::string line;
  while (std::getline(in, line)) {
    if (!parser.Take(line, error)) return false;
  }
  return true;
}

bool LoadScript(const std::string& path, Script& script, std::string& message) {
  const std::string name = path == "-" ? "standard input" : path;
  int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool read = false;
  if (fd < 0) {
    message = "cannot open script " + path + ": " + std::strerror(errno);
  } else {
    try {
      read = ReadAndParse(fd, name, script, message);
    } catch (const std::bad_alloc&) {
      message = "cannot read script " + name + ": out of memory";
    }
    if (fd != STDIN_FILENO) ::close(fd);
  }
  // Nothing of a script that could not be read whole is kept.
  if (!read) script = Script{};
  return read;
}

ScriptHost::ScriptHost(Script script) : script_(std::move(script)) {}

// Plays one step, or ends the run when none is left. An idle step of N uses up N calls before the
// next step's turn.
void ScriptHost::TakeStep() {
  const StepList& steps = script_.steps;
  if (steps.AtEnd(next_)) platform::runtime::EndProgram(exit_codes::kEndOfInput);
  const StepList::Step step = steps.At(next_);
  // For an idle of 3, the first two calls return here with the count at 1 and 2; the third goes on
  // to clear it and move to the next step.
  if (step.kind == Kind::Idle && ++idleTaken_ < step.count) return;
  idleTaken_ = 0;
  next_ = steps.After(next_);
  switch (step.kind) {
    case Kind::Press:
      // The modifiers are a bit mask, bit i standing for ModifierKey(i), so one step can move
      // several keys.
      for (int i = 0; i < StepList::kModifierCount; ++i)
        if (step.modifiers & (1 << i)) bios::PressKey(StepList::ModifierKey(i));
      break;
    case Kind::Release:
      for (int i = 0; i < StepList::kModifierCount; ++i)
        if (step.modifiers & (1 << i)) bios::ReleaseKey(StepList::ModifierKey(i));
      break;
    case Kind::Keystroke:
      bios::PressKey(step.key);
      break;
    case Kind::CtrlBreak:
      bios::CtrlBreak();
      break;
    case Kind::Idle:
      break;
    case Kind::Shot: {
      std::string error;
      const std::string file(step.file);
      // Takes the screen and palette as they are at this moment. A failed write ends the program
      // with a message, so a missing picture does not go unnoticed.
      if (!WriteIndexedPng(file, platform::video::frameBuffer, platform::video::kScreenWidth,
                           platform::video::kScreenHeight, platform::dac::Entries(), error))
        throw platform::runtime::ProgramEnd{exit_codes::kBadUse, "sprite16: cannot write " + file + ": " + error};
      break;
    }
  }
}

// With a keystroke still waiting the script stands still, so that it does not run ahead of the
// program. WaitForInput steps without this check.
void ScriptHost::BeforeShiftRead() {
  if (!bios::KeystrokeWaiting()) TakeStep();
}

void ScriptHost::WaitForInput() { TakeStep(); }

void ScriptHost::SoundSpeaker(int, int) { ++beeps_; }

void ScriptHost::ScreenSays(std::string_view text) {
  // Keeps changes only: a text equal to the last is dropped, and so is an empty one before
  // anything was said. "A", "A", "", "" leaves "A" and "".
  if (said_.empty() ? !text.empty() : said_.back() != text) said_.emplace_back(text);
}

}  // namespace script
