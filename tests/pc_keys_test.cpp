#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

constexpr uint8_t kShift = kLeftShiftBit;

std::string Show(std::optional<Keystroke> k) {
  if (!k) return "none";
  return std::to_string(k->scan) + "/" + std::to_string(k->ch);
}

std::string Show(uint8_t scan, uint8_t ch) {
  return std::to_string(scan) + "/" + std::to_string(ch);
}

struct StrokeCase {
  PcKey key;
  uint8_t flags;
  uint8_t scan;
  uint8_t ch;
};

TEST(TranslateKey, KnownKeystrokes) {
  using enum PcKey;
  const StrokeCase cases[] = {
      // Grey cursor block with Ctrl and Alt.
      {Left, kCtrlBit, 115, 0}, {Right, kCtrlBit, 116, 0},
      {Home, kCtrlBit, 119, 0}, {End, kCtrlBit, 117, 0},
      {PageUp, kCtrlBit, 132, 0}, {PageDown, kCtrlBit, 118, 0},
      {Up, kCtrlBit, 141, 0}, {Down, kCtrlBit, 145, 0},
      {Insert, kCtrlBit, 146, 0}, {Delete, kCtrlBit, 147, 0},
      {Home, kAltBit, 151, 0}, {Up, kAltBit, 152, 0},
      {PageUp, kAltBit, 153, 0}, {Left, kAltBit, 155, 0},
      {Right, kAltBit, 157, 0}, {End, kAltBit, 159, 0},
      {Down, kAltBit, 160, 0}, {PageDown, kAltBit, 161, 0},
      {Insert, kAltBit, 162, 0}, {Delete, kAltBit, 163, 0},
      {Up, 0, 72, 0}, {Up, kShift, 72, 0}, {Insert, 0, 82, 0},
      {Delete, kNumLockBit, 83, 0}, {Home, kNumLockBit | kShift, 71, 0},
      // Letters, digits and signs with Ctrl and Alt.
      {Q, kAltBit, 16, 0}, {C, kCtrlBit, 46, 3},
      {D1, kAltBit, 120, 0}, {D0, kAltBit, 129, 0},
      {Minus, kAltBit, 130, 0}, {Equals, kAltBit, 131, 0},
      {D2, kCtrlBit, 3, 0}, {D6, kCtrlBit, 7, 30}, {Minus, kCtrlBit, 12, 31},
      {LBracket, kCtrlBit, 26, 27}, {RBracket, kCtrlBit, 27, 29},
      {Backslash, kCtrlBit, 43, 28},
      {Semicolon, kAltBit, 39, 0}, {Quote, kAltBit, 40, 0},
      {Backquote, kAltBit, 41, 0}, {Comma, kAltBit, 51, 0},
      {Period, kAltBit, 52, 0}, {Slash, kAltBit, 53, 0},
      {LBracket, kAltBit, 26, 0}, {Backslash, kAltBit, 43, 0},
      {Oem102, 0, 86, '\\'}, {Oem102, kShift, 86, '|'},
      {Oem102, kAltBit, 86, 0},
      {D2, kShift, 3, '@'}, {Quote, kRightShiftBit, 40, '"'},
      {Backquote, 0, 41, '`'}, {Slash, kShift, 53, '?'},
      // Caps Lock leaves digits and signs alone.
      {D1, kCapsLockBit, 2, '1'}, {Semicolon, kCapsLockBit, 39, ';'},
      {Comma, kCapsLockBit | kShift, 51, '<'},
      // Function keys.
      {F11, 0, 133, 0}, {F12, 0, 134, 0},
      {F11, kShift, 135, 0}, {F12, kShift, 136, 0},
      {F11, kCtrlBit, 137, 0}, {F12, kCtrlBit, 138, 0},
      {F11, kAltBit, 139, 0}, {F12, kAltBit, 140, 0},
      // Control keys.
      {Esc, 0, 1, 27}, {Esc, kShift, 1, 27}, {Esc, kAltBit, 1, 0},
      {Backspace, 0, 14, 8}, {Backspace, kCtrlBit, 14, 127},
      {Backspace, kAltBit, 14, 0},
      {Tab, 0, 15, 9}, {Tab, kShift, 15, 0}, {Tab, kCtrlBit, 148, 0},
      {Tab, kAltBit, 165, 0},
      {Enter, 0, 28, 13}, {Enter, kCtrlBit, 28, 10}, {Enter, kAltBit, 28, 0},
      {KpEnter, 0, 28, 13}, {KpEnter, kCtrlBit, 28, 10},
      {KpEnter, kAltBit, 166, 0},
      {Space, 0, 57, 32}, {Space, kShift, 57, 32}, {Space, kCtrlBit, 57, 32},
      {Space, kAltBit, 57, 32},
      {PrintScreen, kCtrlBit, 114, 0},
      // Keypad operators, with and without Num Lock.
      {KpMinus, 0, 74, '-'}, {KpMinus, kCtrlBit, 142, 0},
      {KpMinus, kAltBit, 74, 0}, {KpMinus, kNumLockBit | kShift, 74, '-'},
      {KpPlus, 0, 78, '+'}, {KpPlus, kCtrlBit, 144, 0},
      {KpPlus, kAltBit, 78, 0},
      {KpStar, 0, 55, '*'}, {KpStar, kCtrlBit, 150, 0},
      {KpStar, kAltBit, 55, 0},
      {KpSlash, 0, 53, '/'}, {KpSlash, kNumLockBit, 53, '/'},
      {KpSlash, kCtrlBit, 149, 0}, {KpSlash, kAltBit, 164, 0},
      // Ctrl on the keypad ignores Num Lock.
      {Kp4, kCtrlBit | kNumLockBit, 115, 0}, {Kp9, kCtrlBit, 132, 0},
      // Alt wins over Ctrl, Ctrl over Shift.
      {A, kAltBit | kCtrlBit | kShift, 30, 0},
      {A, kCtrlBit | kShift | kCapsLockBit, 30, 1},
      {Tab, kCtrlBit | kShift, 148, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(KeyName(c.key)) + " flags " +
                 std::to_string(c.flags));
    EXPECT_EQ(Show(TranslateKey(c.key, c.flags)), Show(c.scan, c.ch));
  }
}

TEST(TranslateKey, CombinationsWithoutKeystroke) {
  using enum PcKey;
  const std::pair<PcKey, uint8_t> cases[] = {
      {D1, kCtrlBit}, {D3, kCtrlBit}, {D0, kCtrlBit}, {Equals, kCtrlBit},
      {Semicolon, kCtrlBit}, {Quote, kCtrlBit}, {Comma, kCtrlBit},
      {Period, kCtrlBit}, {Slash, kCtrlBit}, {Backquote, kCtrlBit},
      {PrintScreen, 0}, {PrintScreen, kShift}, {PrintScreen, kAltBit},
      {ScrollLock, 0}, {ScrollLock, kCtrlBit}, {Pause, 0}, {Pause, kCtrlBit},
      {CapsLock, 0}, {NumLock, 0}, {NumLock, kShift},
      {LShift, 0}, {RShift, kShift}, {LCtrl, kCtrlBit}, {RCtrl, 0},
      {LAlt, kAltBit}, {RAlt, 0},
      // Alt with keypad digits is Alt+number entry.
      {Kp5, kAltBit}, {Kp0, kAltBit | kNumLockBit}, {KpPeriod, kAltBit},
  };
  for (auto [key, flags] : cases) {
    EXPECT_EQ(Show(TranslateKey(key, flags)), "none")
        << KeyName(key) << " flags " << int(flags);
  }
}

TEST(TranslateKey, FunctionKeysOneToTen) {
  for (int i = 0; i < 10; ++i) {
    auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + i);
    SCOPED_TRACE(KeyName(key));
    EXPECT_EQ(Show(TranslateKey(key, 0)), Show(59 + i, 0));
    EXPECT_EQ(Show(TranslateKey(key, kRightShiftBit)), Show(84 + i, 0));
    EXPECT_EQ(Show(TranslateKey(key, kCtrlBit)), Show(94 + i, 0));
    EXPECT_EQ(Show(TranslateKey(key, kAltBit)), Show(104 + i, 0));
  }
}

// The scan code of a letter follows its place in the three letter rows.
TEST(TranslateKey, LettersUnderShiftCapsCtrlAlt) {
  const std::pair<const char*, int> rows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  int seen = 0;
  for (auto [letters, firstScan] : rows) {
    for (int i = 0; letters[i]; ++i, ++seen) {
      char lower = letters[i];
      char upper = static_cast<char>(std::toupper(lower));
      auto key = KeyFromName(std::string(1, lower));
      ASSERT_TRUE(key) << lower;
      uint8_t scan = static_cast<uint8_t>(firstScan + i);
      SCOPED_TRACE(lower);
      EXPECT_EQ(Show(TranslateKey(*key, 0)), Show(scan, lower));
      EXPECT_EQ(Show(TranslateKey(*key, kLeftShiftBit)), Show(scan, upper));
      EXPECT_EQ(Show(TranslateKey(*key, kRightShiftBit)), Show(scan, upper));
      EXPECT_EQ(Show(TranslateKey(*key, kCapsLockBit)), Show(scan, upper));
      EXPECT_EQ(Show(TranslateKey(*key, kCapsLockBit | kShift)),
                Show(scan, lower));
      EXPECT_EQ(Show(TranslateKey(*key, kNumLockBit)), Show(scan, lower));
      EXPECT_EQ(Show(TranslateKey(*key, kCtrlBit)),
                Show(scan, lower - 'a' + 1));
      EXPECT_EQ(Show(TranslateKey(*key, kAltBit | kCapsLockBit)),
                Show(scan, 0));
    }
  }
  EXPECT_EQ(seen, 26);
}

// Keypad digits: Num Lock xor Shift gives the digit, otherwise the cursor
// code, which equals the grey key's.
TEST(TranslateKey, KeypadFollowsNumLockAndShift) {
  using enum PcKey;
  struct PadCase {
    PcKey key;
    uint8_t scan;
    char digit;
    std::optional<PcKey> grey;
  };
  const PadCase cases[] = {
      {Kp7, 71, '7', Home}, {Kp8, 72, '8', Up},    {Kp9, 73, '9', PageUp},
      {Kp4, 75, '4', Left}, {Kp5, 76, '5', {}},    {Kp6, 77, '6', Right},
      {Kp1, 79, '1', End},  {Kp2, 80, '2', Down},  {Kp3, 81, '3', PageDown},
      {Kp0, 82, '0', Insert}, {KpPeriod, 83, '.', Delete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyName(c.key));
    EXPECT_EQ(Show(TranslateKey(c.key, 0)), Show(c.scan, 0));
    EXPECT_EQ(Show(TranslateKey(c.key, kCapsLockBit)), Show(c.scan, 0));
    EXPECT_EQ(Show(TranslateKey(c.key, kNumLockBit)), Show(c.scan, c.digit));
    EXPECT_EQ(Show(TranslateKey(c.key, kRightShiftBit)),
              Show(c.scan, c.digit));
    EXPECT_EQ(Show(TranslateKey(c.key, kNumLockBit | kLeftShiftBit)),
              Show(c.scan, 0));
    if (c.grey) {
      EXPECT_EQ(TranslateKey(c.key, 0), TranslateKey(*c.grey, 0));
      EXPECT_EQ(TranslateKey(c.key, kCtrlBit), TranslateKey(*c.grey, kCtrlBit));
    }
  }
  EXPECT_EQ(Show(TranslateKey(Kp5, kCtrlBit)), Show(143, 0));
}

TEST(KeyBits, ModifierAndLockBits) {
  using enum PcKey;
  for (int i = 0; i < static_cast<int>(Count); ++i) {
    auto key = static_cast<PcKey>(i);
    uint8_t mod = 0, lock = 0;
    switch (key) {
      case LShift: mod = 0x02; break;
      case RShift: mod = 0x01; break;
      case LCtrl: case RCtrl: mod = 0x04; break;
      case LAlt: case RAlt: mod = 0x08; break;
      case CapsLock: lock = 0x40; break;
      case NumLock: lock = 0x20; break;
      case ScrollLock: lock = 0x10; break;
      case Insert: lock = 0x80; break;
      default: break;
    }
    EXPECT_EQ(ModifierBit(key), mod) << KeyName(key);
    EXPECT_EQ(LockBit(key), lock) << KeyName(key);
    // Modifier keys never store a keystroke themselves.
    if (mod) {
      EXPECT_FALSE(TranslateKey(key, 0)) << KeyName(key);
    }
  }
}

TEST(KeyNames, EveryKeyHasAUniqueLowerCaseNameThatRoundTrips) {
  std::set<std::string_view> names;
  for (int i = 0; i < static_cast<int>(PcKey::Count); ++i) {
    auto key = static_cast<PcKey>(i);
    std::string_view name = KeyName(key);
    ASSERT_FALSE(name.empty()) << "key " << i;
    for (char ch : name) {
      EXPECT_TRUE(std::islower(ch) || std::isdigit(ch)) << name;
    }
    EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
    auto back = KeyFromName(name);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(*back, key) << name;
  }
}

TEST(KeyNames, ScriptNamesMapToTheirKeys) {
  using enum PcKey;
  const std::pair<const char*, PcKey> cases[] = {
      {"a", A}, {"z", Z}, {"m", M}, {"0", D0}, {"1", D1}, {"9", D9},
      {"esc", Esc}, {"enter", Enter}, {"space", Space},
      {"backspace", Backspace}, {"tab", Tab}, {"up", Up}, {"down", Down},
      {"left", Left}, {"right", Right}, {"home", Home}, {"end", End},
      {"pgup", PageUp}, {"pgdn", PageDown}, {"ins", Insert}, {"del", Delete},
      {"f1", F1}, {"f10", F10}, {"f11", F11}, {"f12", F12},
      {"kpminus", KpMinus}, {"kpplus", KpPlus}, {"slash", Slash},
      {"kpslash", KpSlash}, {"kp0", Kp0}, {"kp9", Kp9},
      {"kpperiod", KpPeriod}, {"kpenter", KpEnter}, {"oem102", Oem102},
      {"backquote", Backquote}, {"quote", Quote}, {"lctrl", LCtrl},
      {"ralt", RAlt}, {"printscreen", PrintScreen},
  };
  for (auto [name, key] : cases) {
    auto found = KeyFromName(name);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(*found, key) << name;
  }
  for (const char* bad : {"", "A", "F1", "Esc", "f13", "kp10", "page up",
                          " a", "a "}) {
    EXPECT_FALSE(KeyFromName(bad)) << '"' << bad << '"';
  }
}

TEST(KeyNames, HelpListsEveryNameWithinSeventySixColumns) {
  std::string help(AllKeyNamesHelp());
  std::set<std::string> words;
  std::istringstream lines(help);
  std::string line;
  int lineCount = 0;
  while (std::getline(lines, line)) {
    ++lineCount;
    EXPECT_LE(line.size(), 76u) << line;
    std::istringstream ws(line);
    for (std::string w; ws >> w;) words.insert(w);
  }
  EXPECT_GT(lineCount, 1);
  for (int i = 0; i < static_cast<int>(PcKey::Count); ++i) {
    auto name = std::string(KeyName(static_cast<PcKey>(i)));
    EXPECT_TRUE(words.count(name)) << name;
  }
}

// Typing each printable character with the key KeyForChar names must give
// that character back, and the letters and signs must use the main block.
TEST(KeyForChar, EveryPrintableCharacterTypesItself) {
  for (int c = 32; c <= 126; ++c) {
    SCOPED_TRACE(c);
    auto typed = KeyForChar(static_cast<char>(c));
    ASSERT_TRUE(typed);
    EXPECT_LT(typed->key, PcKey::NumLock) << KeyName(typed->key);
    EXPECT_NE(typed->key, PcKey::Oem102);
    auto stroke = TranslateKey(typed->key, typed->shift ? kShift : 0);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->ch, c);
    // Shift only where it is needed.
    if (typed->shift) {
      EXPECT_NE(Show(TranslateKey(typed->key, 0)), Show(stroke));
    }
  }
  using enum PcKey;
  const std::tuple<char, PcKey, bool> cases[] = {
      {' ', Space, false}, {'A', A, true}, {'a', A, false},
      {'7', D7, false}, {'&', D7, true}, {'-', Minus, false},
      {'+', Equals, true}, {'*', D8, true}, {'/', Slash, false},
      {'\\', Backslash, false}, {'|', Backslash, true}, {'~', Backquote, true},
      {'"', Quote, true}, {'.', Period, false},
  };
  for (auto [c, key, shift] : cases) {
    auto typed = KeyForChar(c);
    ASSERT_TRUE(typed) << c;
    EXPECT_EQ(KeyName(typed->key), KeyName(key)) << c;
    EXPECT_EQ(typed->shift, shift) << c;
  }
  for (char c : {'\0', '\t', '\n', '\r', '\x1b', '\x7f'}) {
    EXPECT_FALSE(KeyForChar(c)) << int(c);
  }
  EXPECT_FALSE(KeyForChar(static_cast<char>(0xE9)));
}

}  // namespace
}  // namespace platform
