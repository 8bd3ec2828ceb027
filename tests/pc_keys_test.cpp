/*
 * Checks how a key and a byte of shift and lock bits become the keystroke a program reads, and how
 * keys map to bits, script names and characters. StoredKeystroke gives what the keyboard handler
 * puts in the buffer, and TranslateKey gives what function 0 returns of it, or nothing. The
 * expected scan codes and characters are mostly written out as literals or built from a few row
 * starts, so the tables under test are not checked against themselves. Loops from 0 to
 * PcKey::Count take in keys that the hand-written cases leave out. The tests share no state and
 * can run in any order.
 */
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

// The left Shift stands for Shift in the tables; rows that name kRightShiftBit check that the
// other one acts alike.
constexpr uint8_t kShift = kLeftShiftBit;

// Keystrokes are compared as text so that a failure prints both numbers and a missing keystroke
// has a value of its own: Ctrl+C shows as "46/3", no keystroke as "none".
std::string Show(std::optional<Keystroke> k) {
  if (!k) return "none";
  return std::to_string(k->scan) + "/" + std::to_string(k->ch);
}

// The parameters narrow to uint8_t, so sums of type int such as 59 + i can be passed without a
// cast.
std::string Show(uint8_t scan, uint8_t ch) {
  return std::to_string(scan) + "/" + std::to_string(ch);
}

std::string Show(Keystroke k) { return Show(k.scan, k.ch); }

struct StrokeCase {
  PcKey key;
  uint8_t flags;
  uint8_t scan;
  uint8_t ch;
};

TEST(TranslateKey, KnownKeystrokes) {
  using enum PcKey;
  // A character of 0 means that the scan code alone identifies the keystroke, as in 115/0 for
  // Ctrl+Left.
  const StrokeCase cases[] = {
      // Grey cursor block with Ctrl: the ones the 84-key keyboard had.
      {Left, kCtrlBit, 115, 0}, {Right, kCtrlBit, 116, 0},
      {Home, kCtrlBit, 119, 0}, {End, kCtrlBit, 117, 0},
      {PageUp, kCtrlBit, 132, 0}, {PageDown, kCtrlBit, 118, 0},
      {Up, 0, 72, 0}, {Up, kShift, 72, 0}, {Insert, 0, 82, 0},
      {Delete, kNumLockBit, 83, 0}, {Home, kNumLockBit | kShift, 71, 0},
      // Letters, digits and signs with Ctrl and Alt.
      {Q, kAltBit, 16, 0}, {C, kCtrlBit, 46, 3},
      {D1, kAltBit, 120, 0}, {D0, kAltBit, 129, 0},
      {Minus, kAltBit, 130, 0}, {Equals, kAltBit, 131, 0},
      {D2, kCtrlBit, 3, 0}, {D6, kCtrlBit, 7, 30}, {Minus, kCtrlBit, 12, 31},
      {LBracket, kCtrlBit, 26, 27}, {RBracket, kCtrlBit, 27, 29},
      {Backslash, kCtrlBit, 43, 28},
      {Oem102, 0, 86, '\\'}, {Oem102, kShift, 86, '|'},
      {D2, kShift, 3, '@'}, {Quote, kRightShiftBit, 40, '"'},
      {Backquote, 0, 41, '`'}, {Slash, kShift, 53, '?'},
      // Caps Lock leaves digits and signs alone.
      {D1, kCapsLockBit, 2, '1'}, {Semicolon, kCapsLockBit, 39, ';'},
      {Comma, kCapsLockBit | kShift, 51, '<'},
      // Control keys.
      {Esc, 0, 1, 27}, {Esc, kShift, 1, 27}, {Esc, kCtrlBit, 1, 27},
      {Backspace, 0, 14, 8}, {Backspace, kCtrlBit, 14, 127},
      {Tab, 0, 15, 9}, {Tab, kShift, 15, 0},
      {Enter, 0, 28, 13}, {Enter, kCtrlBit, 28, 10},
      {KpEnter, 0, 28, 13}, {KpEnter, kCtrlBit, 28, 10},
      {Space, 0, 57, 32}, {Space, kShift, 57, 32}, {Space, kCtrlBit, 57, 32},
      {Space, kAltBit, 57, 32},
      {PrintScreen, kCtrlBit, 114, 0},
      // Keypad operators, with and without Num Lock.
      {KpMinus, 0, 74, '-'}, {KpMinus, kNumLockBit | kShift, 74, '-'},
      {KpPlus, 0, 78, '+'}, {KpStar, 0, 55, '*'},
      {KpSlash, 0, 53, '/'}, {KpSlash, kNumLockBit, 53, '/'},
      // Ctrl on the keypad ignores Num Lock.
      {Kp4, kCtrlBit | kNumLockBit, 115, 0}, {Kp9, kCtrlBit, 132, 0},
      // Alt wins over Ctrl, Ctrl over Shift.
      {A, kAltBit | kCtrlBit | kShift, 30, 0},
      {A, kCtrlBit | kShift | kCapsLockBit, 30, 1},
      {Backspace, kCtrlBit | kShift, 14, 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(KeyName(c.key)) + " flags " +
                 std::to_string(c.flags));
    EXPECT_EQ(Show(TranslateKey(c.key, c.flags)), Show(c.scan, c.ch));
  }
}

// The keystrokes of the enhanced keyboard that the 84-key keyboard's read
// (function 0) removes from the buffer and never returns, listed by hand from
// the standard function 00h table. Every other key in every state reads as
// the handler stored it.
TEST(TranslateKey, TheEnhancedKeyboardsNewKeystrokesAreNeverRead) {
  using enum PcKey;
  constexpr uint8_t kAnyShift = kLeftShiftBit | kRightShiftBit;
  // The lock bits are not part of the pair because they make no difference to whether these
  // keystrokes are dropped. Keypad 5 without Ctrl or Alt is the exception, and kp5Cursor below
  // covers it.
  std::set<std::pair<PcKey, int>> dropped;  // key and modifier bits
  // Alt outranks Ctrl and Shift, Ctrl outranks Shift.
  auto dropWith = [&](uint8_t modifier, std::initializer_list<PcKey> keys) {
    for (int mods = 0; mods < 16; ++mods) {
      // Skips the states in which another modifier decides. For kCtrlBit, states with Alt are
      // passed over and the rest need Ctrl, which leaves Ctrl with or without either Shift; for
      // kAltBit, the eight states with Alt remain.
      if ((mods & kAltBit) != 0 ? modifier != kAltBit : (mods & modifier) == 0) continue;
      for (PcKey key : keys) dropped.insert({key, mods});
    }
  };
  // These two keys are dropped in all 16 states, plain ones included, so they go round dropWith,
  // which needs a modifier.
  for (PcKey key : {F11, F12})
    for (int mods = 0; mods < 16; ++mods) dropped.insert({key, mods});
  // The keypad digits and period are absent here: with Alt they store nothing, so the loop below
  // meets them in its branch for keys without a stored keystroke.
  dropWith(kAltBit, {Esc, Backspace, LBracket, RBracket, Semicolon, Quote, Backquote, Backslash, Comma, Period,
                     Slash, Enter, Tab, Oem102, Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left,
                     Right, KpMinus, KpPlus, KpStar, KpSlash, KpEnter});
  dropWith(kCtrlBit, {Tab, Up, Down, Insert, Delete, Kp5, Kp8, Kp2, Kp0, KpPeriod, KpMinus, KpPlus, KpStar,
                      KpSlash});

  for (int k = 0; k < static_cast<int>(Count); ++k) {
    auto key = static_cast<PcKey>(k);
    for (int mods = 0; mods < 16; ++mods) {
      // The braces turn the constants into int, since a range-for over a braced list needs
      // elements of one type.
      for (int locks : {0, int{kNumLockBit}, int{kCapsLockBit}, int{kNumLockBit | kCapsLockBit}}) {
        auto flags = static_cast<uint8_t>(mods | locks);
        SCOPED_TRACE(std::string(KeyName(key)) + " flags " + std::to_string(flags));
        auto stored = StoredKeystroke(key, flags);
        auto read = TranslateKey(key, flags);
        // Keypad 5 gives its cursor code (none before) when Num Lock and
        // Shift agree.
        bool kp5Cursor = key == Kp5 && (mods & (kCtrlBit | kAltBit)) == 0 &&
                         ((mods & kAnyShift) != 0) == ((locks & kNumLockBit) != 0);
        // Both sides are checked here. "none" from TranslateKey alone would also fit a key that
        // never reached the buffer, so the handler must be seen to store the keystroke first.
        if (dropped.count({key, mods}) || kp5Cursor) {
          EXPECT_TRUE(stored) << "the handler stores it";
          EXPECT_EQ(Show(read), "none");
        } else if (!stored) {
          EXPECT_EQ(Show(read), "none");
        } else {
          // Stops the test before an empty result is dereferenced below.
          ASSERT_TRUE(read);
          // Only the grey keys' marks change.
          bool greyEnterOrSlash = stored->scan == 0xE0;
          // Scan code E0h is shared by the keypad's Enter and slash, and the character tells them
          // apart: E0h with '/' reads as 53, E0h with 13 or 10 reads as 28.
          EXPECT_EQ(read->scan, greyEnterOrSlash ? (stored->ch == '/' ? 53 : 28) : stored->scan);
          // In the character byte E0h is the mark of the grey cursor keys and reads as 0, so Up is
          // stored as 72/E0h and read as 72/0.
          EXPECT_EQ(read->ch, stored->ch == 0xE0 ? 0 : stored->ch);
          // F0h with a scan code marks a keystroke that function 0 drops, such as keypad 5's
          // 76/F0h, so it must not come out as a character.
          EXPECT_NE(read->ch, 0xF0);
        }
      }
    }
  }
}

// The handler marks the grey keys, and function 0 takes the marks off.
TEST(TranslateKey, GreyKeysAreStoredWithTheirMark) {
  using enum PcKey;
  // Kp8 is the contrast to Up: it is stored without the mark, yet both read as 72/0, so a program
  // using function 0 cannot tell them apart.
  const struct {
    PcKey key;
    uint8_t flags;
    Keystroke stored, read;
  } cases[] = {
      {Up, 0, {72, 0xE0}, {72, 0}},           {Home, kCtrlBit, {119, 0xE0}, {119, 0}},
      {PageUp, kCtrlBit, {132, 0xE0}, {132, 0}},  // 84h, the last old scan code
      {Kp8, 0, {72, 0}, {72, 0}},             {KpEnter, 0, {0xE0, 13}, {28, 13}},
      {KpEnter, kCtrlBit, {0xE0, 10}, {28, 10}}, {KpSlash, kShift, {0xE0, '/'}, {53, '/'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyName(c.key));
    EXPECT_EQ(Show(StoredKeystroke(c.key, c.flags)), Show(c.stored));
    EXPECT_EQ(Show(TranslateKey(c.key, c.flags)), Show(c.read));
  }
  // Alt+number entry stores scan code 0: E0h and F0h are then characters.
  EXPECT_EQ(Show(ReadByFunction0({0, 0xE0})), Show(0, 0xE0));
  // The same F0h that gets a keystroke dropped beside scan code 76 is kept beside scan code 0.
  EXPECT_EQ(Show(ReadByFunction0({0, 0xF0})), Show(0, 0xF0));
  // A keystroke of two zeros is still a keystroke and must not be taken for "none".
  EXPECT_EQ(Show(ReadByFunction0({0, 0})), Show(0, 0));
}

TEST(TranslateKey, CombinationsWithoutKeystroke) {
  using enum PcKey;
  // None of these pairs is in the dropped list of the exhaustive test above, so together the two
  // tests require that the handler stores nothing for them either.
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
    // Adding i relies on F1 to F10 standing in order in PcKey.
    auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + i);
    SCOPED_TRACE(KeyName(key));
    // Each modifier has its own run of ten scan codes: F3, with i = 2, gives 61 plain, 86 with
    // Shift, 96 with Ctrl and 106 with Alt.
    EXPECT_EQ(Show(TranslateKey(key, 0)), Show(59 + i, 0));
    EXPECT_EQ(Show(TranslateKey(key, kRightShiftBit)), Show(84 + i, 0));
    EXPECT_EQ(Show(TranslateKey(key, kCtrlBit)), Show(94 + i, 0));
    EXPECT_EQ(Show(TranslateKey(key, kAltBit)), Show(104 + i, 0));
  }
}

// The scan code of a letter follows its place in the three letter rows.
TEST(TranslateKey, LettersUnderShiftCapsCtrlAlt) {
  // Each row pairs its letters with the scan code of the first. The letter c is third in the last
  // row, so its scan code is 44 + 2 = 46.
  const std::pair<const char*, int> rows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  int seen = 0;
  for (auto [letters, firstScan] : rows) {
    for (int i = 0; letters[i]; ++i, ++seen) {
      char lower = letters[i];
      char upper = static_cast<char>(std::toupper(lower));
      // A letter key's script name is the lower-case letter itself, so the name lookup finds the
      // key without a table here.
      auto key = KeyFromName(std::string(1, lower));
      ASSERT_TRUE(key) << lower;
      uint8_t scan = static_cast<uint8_t>(firstScan + i);
      SCOPED_TRACE(lower);
      EXPECT_EQ(Show(TranslateKey(*key, 0)), Show(scan, lower));
      EXPECT_EQ(Show(TranslateKey(*key, kLeftShiftBit)), Show(scan, upper));
      EXPECT_EQ(Show(TranslateKey(*key, kRightShiftBit)), Show(scan, upper));
      EXPECT_EQ(Show(TranslateKey(*key, kCapsLockBit)), Show(scan, upper));
      // Caps Lock and Shift cancel out for letters and give the lower-case one again.
      EXPECT_EQ(Show(TranslateKey(*key, kCapsLockBit | kShift)),
                Show(scan, lower));
      EXPECT_EQ(Show(TranslateKey(*key, kNumLockBit)), Show(scan, lower));
      // Ctrl gives the letter's place in the alphabet: for c, 'c' - 'a' + 1 = 3.
      EXPECT_EQ(Show(TranslateKey(*key, kCtrlBit)),
                Show(scan, lower - 'a' + 1));
      // Alt leaves no character at all, whatever Caps Lock says.
      EXPECT_EQ(Show(TranslateKey(*key, kAltBit | kCapsLockBit)),
                Show(scan, 0));
    }
  }
  // The rows hold 10 + 9 + 7 letters; a letter lost from a string would otherwise go unnoticed.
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
    // The cursor key with the same meaning in the grey block; empty for keypad 5, which has none.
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
    // Keypad 5's cursor code is one function 0 never returns.
    std::string cursor = c.key == Kp5 ? "none" : Show(c.scan, 0);
    EXPECT_EQ(Show(TranslateKey(c.key, 0)), cursor);
    EXPECT_EQ(Show(TranslateKey(c.key, kCapsLockBit)), cursor);
    EXPECT_EQ(Show(TranslateKey(c.key, kNumLockBit)), Show(c.scan, c.digit));
    EXPECT_EQ(Show(TranslateKey(c.key, kRightShiftBit)),
              Show(c.scan, c.digit));
    EXPECT_EQ(Show(TranslateKey(c.key, kNumLockBit | kLeftShiftBit)), cursor);
    if (c.grey) {
      // The two agree only after function 0 has taken the marks off, which is why TranslateKey is
      // compared here and not StoredKeystroke.
      EXPECT_EQ(TranslateKey(c.key, 0), TranslateKey(*c.grey, 0));
      // Equal may also mean that both are empty: Ctrl with Kp8 or Up is stored but not returned.
      EXPECT_EQ(TranslateKey(c.key, kCtrlBit), TranslateKey(*c.grey, kCtrlBit));
    }
  }
  EXPECT_EQ(Show(StoredKeystroke(Kp5, 0)), Show(76, 0xF0));
  // This one carries no F0h mark. Its scan code 143 lies beyond 132, the last old one, and the
  // exhaustive test expects it to be dropped as well.
  EXPECT_EQ(Show(StoredKeystroke(Kp5, kCtrlBit)), Show(143, 0));
}

TEST(KeyBits, ModifierAndLockBits) {
  using enum PcKey;
  for (int i = 0; i < static_cast<int>(Count); ++i) {
    auto key = static_cast<PcKey>(i);
    // Zero is the expectation for each key the switch does not name, so a stray bit on an ordinary
    // key fails too.
    uint8_t mod = 0, lock = 0;
    switch (key) {
      case LShift: mod = 0x02; break;
      case RShift: mod = 0x01; break;
      // Left and right Ctrl share a bit, as do the two Alts, so the flags cannot tell the sides
      // apart; the two Shifts have separate bits.
      case LCtrl: case RCtrl: mod = 0x04; break;
      case LAlt: case RAlt: mod = 0x08; break;
      case CapsLock: lock = 0x40; break;
      case NumLock: lock = 0x20; break;
      case ScrollLock: lock = 0x10; break;
      // Insert has a lock bit and still gives a keystroke, 82/0, unlike Caps Lock, Num Lock and
      // Scroll Lock.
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
    // With only lower-case letters and digits a name holds no blank, which the help test needs to
    // split its lines into names.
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
  // The spellings are pinned here, because the round trip above would still pass if a name were
  // changed consistently.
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
  // The match is exact: case counts, blanks are not trimmed, and "f13" or "kp10" must not pass on
  // the strength of a shorter name at its start.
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
  // More than one line shows that the list really is wrapped.
  EXPECT_GT(lineCount, 1);
  for (int i = 0; i < static_cast<int>(PcKey::Count); ++i) {
    auto name = std::string(KeyName(static_cast<PcKey>(i)));
    // Whole words are looked up, so "f10" in the help does not stand in for a missing "f1".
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
    // This relies on PcKey listing the main block before NumLock. A digit typed on the keypad
    // would come out as a cursor code with Num Lock off.
    EXPECT_LT(typed->key, PcKey::NumLock) << KeyName(typed->key);
    // Oem102 types the same backslash and bar as the Backslash key, so it has to be ruled out by
    // name.
    EXPECT_NE(typed->key, PcKey::Oem102);
    auto stroke = TranslateKey(typed->key, typed->shift ? kShift : 0);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->ch, c);
    // Shift only where it is needed.
    if (typed->shift) {
      // Space reads as 57/32 with and without Shift, so an answer asking for Shift there would
      // fail.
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
    // Comparing names makes a failure print the keys in words.
    EXPECT_EQ(KeyName(typed->key), KeyName(key)) << c;
    EXPECT_EQ(typed->shift, shift) << c;
  }
  // Tab, Enter and Esc do produce some of these characters, but KeyForChar answers for printable
  // ones only.
  for (char c : {'\0', '\t', '\n', '\r', '\x1b', '\x7f'}) {
    EXPECT_FALSE(KeyForChar(c)) << int(c);
  }
  // Where char is signed this value is negative, so a check against the upper limit alone would
  // let it through.
  EXPECT_FALSE(KeyForChar(static_cast<char>(0xE9)));
}

}  // namespace
}  // namespace platform
