// docs/keys.tsv, the key table that the README, the man page and the page
// show, against the key map: every key a row names is bound to what the row
// says, and every key the map binds is named by some row.
//
// A row's keys are names joined by ", ": a letter or F-key, Home, End,
// Page Up, Page Down, Insert, Space, Esc, /, "arrows" (the four),
// "keypad minus" (a bare word after it is on the keypad too), each maybe
// after "Alt+". In a row of as many keys as its text has parts between
// ", ", key i does part i; otherwise each key does the whole text. A row
// "left Shift held", "right Shift held" or "Ctrl held" is a modifier the
// main loop polls, outside the map.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "control/key_map.h"
#include "keyboard/keyboard.h"
#include "platform/pc_keys.h"

namespace {

using control::KeyBinding;
using keyboard::KeyCode;

struct Row {
  std::string keys, does;
};

std::vector<Row> KeyTable() {
  std::ifstream in(std::string(SPRITE16_SOURCE_DIR) + "/docs/keys.tsv");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      ADD_FAILURE() << "docs/keys.tsv: no tab in \"" << line << "\"";
      continue;
    }
    rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return rows;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    size_t at = text.find(", ", from);
    parts.push_back(text.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 2;
  }
}

// A row's names of keys; a bare word after "keypad ..." is on the keypad.
std::vector<std::string> KeyNames(const Row& row) {
  std::vector<std::string> names = Split(row.keys);
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i - 1].starts_with("keypad ") && names[i].find(' ') == std::string::npos)
      names[i] = "keypad " + names[i];
  return names;
}

// The key code the key map sees for `scriptName` pressed with `flags` held.
std::optional<KeyCode> CodeOf(const std::string& scriptName, uint8_t flags) {
  std::optional<platform::PcKey> key = platform::KeyFromName(scriptName);
  if (!key) return std::nullopt;
  std::optional<platform::Keystroke> stroke = platform::TranslateKey(*key, flags);
  if (!stroke) return std::nullopt;
  return static_cast<KeyCode>((flags & 0x0F) << 8 | stroke->scan);
}

// The key codes of one name of a row; none when the name is not one.
std::vector<KeyCode> CodesOfName(std::string name) {
  static const std::map<std::string, std::vector<std::string>> kNames = {
      {"arrows", {"up", "down", "left", "right"}},
      {"Home", {"home"}},
      {"End", {"end"}},
      {"Page Up", {"pgup"}},
      {"Page Down", {"pgdn"}},
      {"Insert", {"ins"}},
      {"Space", {"space"}},
      {"Esc", {"esc"}},
      {"/", {"slash"}},
      {"keypad minus", {"kpminus"}},
      {"keypad plus", {"kpplus"}},
  };
  uint8_t flags = 0;
  if (name.starts_with("Alt+")) {
    flags = platform::kAltBit;
    name = name.substr(4);
  }
  std::vector<std::string> scriptNames;
  if (auto it = kNames.find(name); it != kNames.end()) {
    scriptNames = it->second;
  } else {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    scriptNames = {lower};
  }
  std::vector<KeyCode> codes;
  for (const std::string& s : scriptNames)
    if (std::optional<KeyCode> code = CodeOf(s, flags)) codes.push_back(*code);
  return codes;
}

const KeyBinding* Binding(KeyCode code) {
  for (const KeyBinding& b : control::KeyBindings())
    if (b.code == code) return &b;
  return nullptr;
}

TEST(KeyMapDocs, EveryRowsKeysAreBoundToWhatTheRowSays) {
  std::vector<Row> rows = KeyTable();
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) {
    if (row.keys.ends_with(" held")) continue;
    std::vector<std::string> names = KeyNames(row);
    std::vector<std::string> parts = Split(row.does);
    bool paired = names.size() > 1 && parts.size() == names.size();
    for (size_t i = 0; i < names.size(); ++i) {
      std::vector<KeyCode> codes = CodesOfName(names[i]);
      EXPECT_FALSE(codes.empty()) << "row \"" << row.keys << "\": \"" << names[i] << "\" is no key";
      const std::string& does = paired ? parts[i] : row.does;
      for (KeyCode code : codes) {
        const KeyBinding* b = Binding(code);
        if (b == nullptr) {
          ADD_FAILURE() << "row \"" << row.keys << "\": " << names[i] << " (code " << code << ") is not in the key map";
          continue;
        }
        EXPECT_EQ(std::string(b->does), does) << "row \"" << row.keys << "\": " << names[i] << " (code " << code << ")";
      }
    }
  }
}

TEST(KeyMapDocs, EveryKeyTheMapBindsIsInTheTable) {
  std::vector<Row> rows = KeyTable();
  std::set<KeyCode> named;
  bool ctrlHeld = false, leftShiftHeld = false;
  for (const Row& row : rows) {
    ctrlHeld = ctrlHeld || row.keys == "Ctrl held";
    leftShiftHeld = leftShiftHeld || row.keys == "left Shift held";
    if (row.keys.ends_with(" held")) continue;
    for (const std::string& name : KeyNames(row))
      for (KeyCode code : CodesOfName(name)) named.insert(code);
  }
  const KeyCode leftShift = keyboard::kLeftShift;
  for (const KeyBinding& b : control::KeyBindings()) {
    if (named.count(b.code) != 0) continue;
    // Painting while moving: the map binds each key of the cursor with left
    // Shift held to the same command as the key alone.
    if (leftShiftHeld && (b.code & leftShift) != 0) {
      const KeyBinding* alone = Binding(static_cast<KeyCode>(b.code & ~leftShift));
      EXPECT_TRUE(alone != nullptr && alone->command == b.command)
          << "left Shift + code " << (b.code & ~leftShift) << " does not do what the key does alone";
      continue;
    }
    // Ctrl with Left or Right: while Ctrl is held the sprite strip takes
    // them ("Ctrl held"); they reach the map's colour steps only when Ctrl
    // goes down after the main loop's poll of that pass.
    if (ctrlHeld && (b.code == CodeOf("left", platform::kCtrlBit) || b.code == CodeOf("right", platform::kCtrlBit)))
      continue;
    ADD_FAILURE() << "the key map binds code " << b.code << " (\"" << b.does << "\"), which docs/keys.tsv names nowhere";
  }
}

TEST(KeyMapDocs, NoTwoBindingsShareACode) {
  std::set<KeyCode> seen;
  for (const KeyBinding& b : control::KeyBindings()) EXPECT_TRUE(seen.insert(b.code).second) << "code " << b.code;
}

}  // namespace
