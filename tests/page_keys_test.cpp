// The page's keys: KeyboardEvent.code names, as browsers send them, give
// the PC key at that position.
#include "web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PcKey;

// Every name of the UI Events code list for a key of a US or ISO 102-key
// keyboard.
std::vector<std::string> PcKeyboardCodeNames() {
  // The 44 names spelled out here and the 58 built by the loops below make 102, one for each key
  // of the keyboard.
  std::vector<std::string> names = {
      "Escape", "PrintScreen", "ScrollLock", "Pause", "Backquote", "Minus", "Equal", "Backspace", "Tab",
      "BracketLeft", "BracketRight", "Backslash", "CapsLock", "Semicolon", "Quote", "Enter", "ShiftLeft",
      "IntlBackslash", "Comma", "Period", "Slash", "ShiftRight", "ControlLeft", "AltLeft", "Space", "AltRight",
      "ControlRight", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "ArrowUp", "ArrowDown", "ArrowLeft",
      "ArrowRight", "NumLock", "NumpadDivide", "NumpadMultiply", "NumpadSubtract", "NumpadAdd", "NumpadEnter",
      "NumpadDecimal"};
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) names.push_back(std::string("Digit") + c);
  for (char c = '0'; c <= '9'; ++c) names.push_back(std::string("Numpad") + c);
  for (int f = 1; f <= 12; ++f) names.push_back(std::string("F").append(std::to_string(f)));
  return names;
}

TEST(PageKeysTest, EveryPcKeyHasOneCodeNameAndEachNameItsOwnKey) {
  // PcKey values serve as indexes, so the enumerators must run from 0 to Count without a gap; a
  // gap would show as a count of 0.
  std::vector<int> reached(static_cast<int>(PcKey::Count), 0);
  for (const std::string& name : PcKeyboardCodeNames()) {
    auto key = web::PcKeyForCode(name);
    // This has to stop the test, since the next line dereferences the optional.
    ASSERT_TRUE(key.has_value()) << name;
    ++reached[static_cast<int>(*key)];
  }
  // A count of 0 is a PC key that no page key reaches, and 2 means two names share a key. As each
  // of the 102 names adds one, the check also ties Count to 102.
  for (int k = 0; k < static_cast<int>(PcKey::Count); ++k)
    EXPECT_EQ(reached[k], 1) << platform::KeyName(static_cast<PcKey>(k));
}

// The round trip goes from name to key to BIOS scan code. The key is compared as well as the code
// because codes repeat: Insert and Numpad0 both report 82, Slash and NumpadDivide both 53.
TEST(PageKeysTest, CodeNamesGiveTheKeyAtTheirPosition) {
  const struct {
    const char* code;
    PcKey key;
    uint8_t scan;  // what the BIOS read reports for it with no modifier (0: none)
  } cases[] = {
      {"Escape", PcKey::Esc, 1},           {"Backquote", PcKey::Backquote, 41},
      {"Quote", PcKey::Quote, 40},         {"IntlBackslash", PcKey::Oem102, 86},
      {"Backslash", PcKey::Backslash, 43}, {"Equal", PcKey::Equals, 13},
      {"KeyQ", PcKey::Q, 16},              {"KeyZ", PcKey::Z, 44},
      {"KeyM", PcKey::M, 50},              {"Digit0", PcKey::D0, 11},
      {"ShiftLeft", PcKey::LShift, 0},     {"ShiftRight", PcKey::RShift, 0},
      {"ControlRight", PcKey::RCtrl, 0},   {"AltRight", PcKey::RAlt, 0},
      {"F5", PcKey::F5, 63},               {"F12", PcKey::F12, 0},
      {"Insert", PcKey::Insert, 82},       {"Delete", PcKey::Delete, 83},
      {"PageUp", PcKey::PageUp, 73},       {"ArrowUp", PcKey::Up, 72},
      {"ArrowRight", PcKey::Right, 77},    {"NumpadEnter", PcKey::KpEnter, 28},
      {"NumpadSubtract", PcKey::KpMinus, 74}, {"NumpadAdd", PcKey::KpPlus, 78},
      {"Numpad0", PcKey::Kp0, 82},         {"NumpadDecimal", PcKey::KpPeriod, 83},
      {"NumpadDivide", PcKey::KpSlash, 53}, {"Slash", PcKey::Slash, 53},
      {"Pause", PcKey::Pause, 0},          {"NumLock", PcKey::NumLock, 0},
  };
  for (const auto& c : cases) {
    auto key = web::PcKeyForCode(c.code);
    ASSERT_TRUE(key.has_value()) << c.code;
    EXPECT_EQ(*key, c.key) << c.code;
    // The second argument is the shift state, none held here. Shift, F12 and Pause give no stroke,
    // which the next line counts as 0.
    auto stroke = platform::TranslateKey(*key, 0);
    EXPECT_EQ(stroke ? stroke->scan : 0, c.scan) << c.code;
  }
}

TEST(PageKeysTest, NamesOfKeysAPcLacksAndOtherTextGiveNone) {
  // Besides keys a PC lacks, the list has near misses: wrong case, a trailing space, a bare "Key"
  // or "Numpad", and F13, one past the last function key. The lookup must therefore match the
  // whole name exactly, not a prefix.
  for (const char* code : {"MetaLeft", "MetaRight", "ContextMenu", "IntlRo", "IntlYen", "Lang1", "AudioVolumeMute",
                           "Unidentified", "", "keya", "KeyA ", "Key", "F13", "Numpad", "ZZZ"})
    EXPECT_FALSE(web::PcKeyForCode(code).has_value()) << '"' << code << '"';
}

}  // namespace
