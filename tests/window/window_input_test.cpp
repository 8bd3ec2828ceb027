// The window's keyboard, text, focus and close events, fed as SDL events
// without a display.
#include "window/window_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/key_positions.h"
#include "platform/bios_keyboard.h"

namespace {

namespace bios = platform::bios;
using platform::Keystroke;
using platform::PcKey;

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override { bios::Reset(); }
  void TearDown() override { bios::Reset(); }

  static SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, bool repeat, SDL_Keycode sym = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
  }
  void Down(SDL_Scancode code, bool repeat = false, SDL_Keycode sym = 0) {
    EXPECT_TRUE(input.Handle(KeyEvent(SDL_KEYDOWN, code, repeat, sym)));
  }
  void Up(SDL_Scancode code) { EXPECT_TRUE(input.Handle(KeyEvent(SDL_KEYUP, code, false))); }
  void Text(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    EXPECT_TRUE(input.Handle(e));
  }
  void Type(SDL_Scancode code, const char* utf8, SDL_Keycode sym = 0) {
    Down(code, false, sym);
    Text(utf8);
    Up(code);
  }
  static SDL_Event WindowEvent(Uint8 which) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
  }

  static std::vector<Keystroke> Buffer() {
    std::vector<Keystroke> strokes;
    Keystroke k;
    while (bios::PopKeystroke(k)) strokes.push_back(k);
    return strokes;
  }
  static uint8_t Modifiers() { return bios::PeekShiftFlags() & 0x0F; }

  window::WindowInput input;
};

using Strokes = std::vector<Keystroke>;

TEST_F(WindowInputTest, KeysAreTakenByPositionAndTheirTextGivesTheCharacter) {
  // The key at the Y position of a German keyboard types z; the scan code
  // stays that of Y.
  Type(SDL_SCANCODE_Y, "z");
  // Characters arrive as UTF-8 and become code page 437's.
  Type(SDL_SCANCODE_APOSTROPHE, "\xC3\xA4");  // ä
  Type(SDL_SCANCODE_SPACE, " ");
  // A key whose text never comes keeps the BIOS character.
  Down(SDL_SCANCODE_A);
  Up(SDL_SCANCODE_A);
  EXPECT_EQ(Buffer(), (Strokes{{21, 'z'}, {40, 132}, {57, ' '}, {30, 'a'}}));
}

// The host's Num Lock need not be the PC's: the text of keypad 5 must not
// turn the cursor code, which the BIOS read drops, into a digit.
TEST_F(WindowInputTest, TextNeitherRevealsADroppedKeystrokeNorMovesAGreyKey) {
  Type(SDL_SCANCODE_KP_5, "5");
  Type(SDL_SCANCODE_F11, "x");
  // Nor the grey slash, stored under scan code E0h, into another key.
  Type(SDL_SCANCODE_KP_DIVIDE, "\xC3\xB7");  // a division sign
  Type(SDL_SCANCODE_A, "q");
  EXPECT_EQ(Buffer(), (Strokes{{53, '/'}, {30, 'q'}}));
}

TEST_F(WindowInputTest, TextThatIsNotOneCharacterOfTheCodePageIsIgnored) {
  // A letter the code page lacks types nothing, as under a national driver;
  // text that is not one character leaves the key's own.
  Type(SDL_SCANCODE_E, "\xE2\x82\xAC");  // the euro sign, which code page 437 lacks
  Type(SDL_SCANCODE_R, "ab");
  Type(SDL_SCANCODE_T, "\xC3");  // cut short
  EXPECT_EQ(Buffer(), (Strokes{{19, 'r'}, {20, 't'}}));

  const struct {
    const char* text;
    int code;
  } cases[] = {{" ", 32},      {"~", 126},          {"\xC2\xA0", 0xA0},   {"\xC3\xBF", 0xFF},
               {"\x1F", -1},    {"", -1},            {"\xC4\x80", 0x100},  {"\xC3\x28", -1},
               {"\x7F", 127},   {"\xE2\x82\xAC", 0x20AC}, {"ab", -1},   {"\xE0\x80\x80", -1}};
  for (const auto& c : cases) EXPECT_EQ(window::SingleCharacter(c.text), c.code) << c.text;
}

TEST_F(WindowInputTest, WithCtrlOrAltTheBiosCharacterStays) {
  Down(SDL_SCANCODE_RCTRL);
  Type(SDL_SCANCODE_Y, "y", 'y');
  Up(SDL_SCANCODE_RCTRL);
  // X gives Alt+q the text q.
  Down(SDL_SCANCODE_LALT);
  Type(SDL_SCANCODE_Q, "q", 'q');
  Type(SDL_SCANCODE_W, "@", 'w');  // AltGr is the right Alt only
  Up(SDL_SCANCODE_LALT);
  Down(SDL_SCANCODE_LSHIFT);
  Type(SDL_SCANCODE_Y, "Z", 'z');
  Up(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(Buffer(), (Strokes{{21, 25}, {16, 0}, {17, 0}, {21, 'Z'}}));
}

// What X sends for AltGr (the right Alt, as SDL reports it whatever the
// layout) and a key: the key's first level as its key code and the text of
// its third level.
TEST_F(WindowInputTest, AltGrTypesTheCharacterTheLayoutGivesAndIsNotAltForThatKey) {
  struct Case {
    const char* layout;
    SDL_Scancode code;
    SDL_Keycode sym;
    bool shift;
    const char* text;
    Keystroke stroke;
  };
  const Case cases[] = {
      // German: @ on Q, \ on sharp s, { [ ] } on 7 8 9 0, ~ on +, | on <, µ on M.
      {"de", SDL_SCANCODE_Q, 'q', false, "@", {16, '@'}},
      {"de", SDL_SCANCODE_MINUS, 0xDF, false, "\\", {12, '\\'}},
      {"de", SDL_SCANCODE_7, '7', false, "{", {8, '{'}},
      {"de", SDL_SCANCODE_8, '8', false, "[", {9, '['}},
      {"de", SDL_SCANCODE_0, '0', false, "}", {11, '}'}},
      {"de", SDL_SCANCODE_RIGHTBRACKET, '+', false, "~", {27, '~'}},
      {"de", SDL_SCANCODE_NONUSBACKSLASH, '<', false, "|", {86, '|'}},
      {"de", SDL_SCANCODE_M, 'm', false, "\xC2\xB5", {50, 230}},
      // French: # on 3, @ on 0 (whose first level is à), { on 4, | on 6.
      {"fr", SDL_SCANCODE_3, '"', false, "#", {4, '#'}},
      {"fr", SDL_SCANCODE_0, 0xE0, false, "@", {11, '@'}},
      {"fr", SDL_SCANCODE_4, '\'', false, "{", {5, '{'}},
      {"fr", SDL_SCANCODE_6, '-', false, "|", {7, '|'}},
      // Where the layout gives a character the code page lacks, or none,
      // right Alt stays Alt: AltGr+E is the euro sign, AltGr+L is l with
      // stroke, AltGr+F1 gives no text.
      {"de", SDL_SCANCODE_E, 'e', false, "\xE2\x82\xAC", {18, 0}},
      {"de", SDL_SCANCODE_L, 'l', false, "\xC5\x82", {38, 0}},
      {"de", SDL_SCANCODE_F1, SDLK_F1, false, "", {104, 0}},
      // A right Alt that is Alt gives the key's own text, with Shift too
      // (where the layout puts z on the key of Y, Z).
      {"us", SDL_SCANCODE_L, 'l', false, "l", {38, 0}},
      {"us", SDL_SCANCODE_L, 'l', true, "L", {38, 0}},
      {"us", SDL_SCANCODE_1, '1', true, "!", {120, 0}},
      {"de", SDL_SCANCODE_Y, 'z', true, "Z", {21, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + SDL_GetScancodeName(c.code));
    bios::Reset();
    if (c.shift) Down(SDL_SCANCODE_LSHIFT);
    Down(SDL_SCANCODE_RALT);
    Type(c.code, c.text, c.sym);
    Up(SDL_SCANCODE_RALT);
    if (c.shift) Up(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(Buffer(), Strokes{c.stroke});
  }
}

// Text that comes with no key pressed since the last text: what X's input
// method composed, or xdotool type sent. It types its character once, as
// the PC's Alt+keypad entry does, with scan code 0.
TEST_F(WindowInputTest, TextAloneTypesItsCharacterOnce) {
  Text("\xC3\xA9");  // é
  Type(SDL_SCANCODE_A, "a", 'a');
  Text("\xC3\xA9");
  // After Alt+L, whose text X gives as l.
  Down(SDL_SCANCODE_LALT);
  Type(SDL_SCANCODE_L, "l", 'l');
  Up(SDL_SCANCODE_LALT);
  Text("\xC3\xB1");  // ñ
  // A modifier held meanwhile, or a key the PC lacks pressed before it.
  Down(SDL_SCANCODE_LSHIFT);
  Text("\xC3\x89");  // É
  Up(SDL_SCANCODE_LSHIFT);
  Down(SDL_SCANCODE_LGUI);
  Text("\xC2\xB5");  // µ
  // After a key that has no text, once it is released.
  Down(SDL_SCANCODE_RETURN, false, SDLK_RETURN);
  Up(SDL_SCANCODE_RETURN);
  Text("\xC3\xA9");
  // What the code page lacks, control characters and longer text type nothing.
  Text("\xE2\x82\xAC");
  Text("\x1B");
  Text("ab");
  EXPECT_EQ(Buffer(), (Strokes{{0, 130}, {30, 'a'}, {0, 130}, {38, 0}, {0, 164}, {0, 144}, {0, 230}, {28, 13}, {0, 130}}));

  // A key pressed into a full buffer keeps its text from becoming a
  // keystroke.
  for (int i = 0; i < bios::kBufferSize; ++i) Type(SDL_SCANCODE_A, "a", 'a');
  Down(SDL_SCANCODE_B, false, 'b');
  Keystroke taken;
  ASSERT_TRUE(bios::PopKeystroke(taken));
  Text("b");
  EXPECT_EQ(bios::BufferedKeystrokes(), bios::kBufferSize - 1);
}

// A dead key (´ on a German keyboard, at the place of =) types nothing; the
// next key's text carries its accent.
TEST_F(WindowInputTest, ADeadKeyTypesNothingAndTheNextKeyTheComposedLetter) {
  const SDL_Keycode dead = SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN);
  Down(SDL_SCANCODE_EQUALS, false, dead);
  Up(SDL_SCANCODE_EQUALS);
  Type(SDL_SCANCODE_E, "\xC3\xA9", 'e');
  // With Alt the dead key's place is Alt's key as ever.
  Down(SDL_SCANCODE_LALT);
  Down(SDL_SCANCODE_EQUALS, false, dead);
  Up(SDL_SCANCODE_EQUALS);
  Up(SDL_SCANCODE_LALT);
  EXPECT_EQ(Buffer(), (Strokes{{18, 130}, {131, 0}}));
  // ^ then space types the circumflex itself, where the code page has it.
  Down(SDL_SCANCODE_GRAVE, false, dead);
  Up(SDL_SCANCODE_GRAVE);
  Type(SDL_SCANCODE_SPACE, "^", ' ');
  Type(SDL_SCANCODE_A, "a", 'a');
  EXPECT_EQ(Buffer(), (Strokes{{57, '^'}, {30, 'a'}}));
  EXPECT_TRUE(window::LayoutOf(dead).dead);
  EXPECT_EQ(window::LayoutOf(SDLK_F1).character, -1);
  EXPECT_FALSE(window::LayoutOf(SDLK_F1).dead);
  EXPECT_EQ(window::LayoutOf(0xE0).character, 0xE0);
}

TEST_F(WindowInputTest, TextGoesOnlyToTheKeystrokeItsKeyJustPutIn) {
  // Another key came between the press and its text.
  Down(SDL_SCANCODE_A);
  Down(SDL_SCANCODE_F1);
  Text("x");
  // The program took the keystroke before the text came.
  Down(SDL_SCANCODE_B);
  Keystroke taken;
  ASSERT_TRUE(bios::PopKeystroke(taken));
  ASSERT_TRUE(bios::PopKeystroke(taken));
  ASSERT_TRUE(bios::PopKeystroke(taken));
  EXPECT_EQ(taken, (Keystroke{48, 'b'}));
  Text("x");
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);

  // Older keystrokes taken meanwhile leave it the last one.
  Down(SDL_SCANCODE_C);
  Down(SDL_SCANCODE_D);
  ASSERT_TRUE(bios::PopKeystroke(taken));
  Text("q");
  EXPECT_EQ(Buffer(), (Strokes{{32, 'q'}}));
}

TEST_F(WindowInputTest, AKeyPressedIntoAFullBufferLendsItsTextToNoOtherKeystroke) {
  for (int i = 0; i < bios::kBufferSize; ++i) Type(SDL_SCANCODE_A, "a");
  Type(SDL_SCANCODE_B, "x");
  Strokes strokes = Buffer();
  ASSERT_EQ(strokes.size(), size_t{bios::kBufferSize});
  EXPECT_EQ(strokes.back(), (Keystroke{30, 'a'}));
}

TEST_F(WindowInputTest, HeldKeysRepeatButModifiersAndLocksDoNot) {
  Down(SDL_SCANCODE_RIGHT);
  Down(SDL_SCANCODE_RIGHT, true);
  Down(SDL_SCANCODE_RIGHT, true);
  Up(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(Buffer(), (Strokes{{77, 0}, {77, 0}, {77, 0}}));

  // A repeat of Caps Lock would switch it back off.
  Down(SDL_SCANCODE_CAPSLOCK);
  Down(SDL_SCANCODE_CAPSLOCK, true);
  Up(SDL_SCANCODE_CAPSLOCK);
  EXPECT_NE(bios::PeekShiftFlags() & platform::kCapsLockBit, 0);
  Down(SDL_SCANCODE_LSHIFT);
  Down(SDL_SCANCODE_LSHIFT, true);
  EXPECT_EQ(Modifiers(), platform::kLeftShiftBit);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);
}

TEST_F(WindowInputTest, TheShiftsAreToldApartAndBothCtrlsAndAltsCount) {
  Down(SDL_SCANCODE_RSHIFT);
  EXPECT_EQ(Modifiers(), platform::kRightShiftBit);
  Down(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(Modifiers(), platform::kRightShiftBit | platform::kLeftShiftBit);
  Up(SDL_SCANCODE_RSHIFT);
  EXPECT_EQ(Modifiers(), platform::kLeftShiftBit);
  Up(SDL_SCANCODE_LSHIFT);

  Down(SDL_SCANCODE_LCTRL);
  Down(SDL_SCANCODE_RCTRL);
  Up(SDL_SCANCODE_LCTRL);
  EXPECT_EQ(Modifiers(), platform::kCtrlBit);  // the right one is still down
  Up(SDL_SCANCODE_RCTRL);
  Down(SDL_SCANCODE_RALT);
  EXPECT_EQ(Modifiers(), platform::kAltBit);
  Up(SDL_SCANCODE_RALT);
  EXPECT_EQ(Modifiers(), 0);
}

TEST_F(WindowInputTest, CtrlPauseIsCtrlBreakAndPauseAloneNothing) {
  Down(SDL_SCANCODE_PAUSE);
  Up(SDL_SCANCODE_PAUSE);
  EXPECT_FALSE(bios::BreakPending());
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);

  Down(SDL_SCANCODE_RCTRL);
  Down(SDL_SCANCODE_PAUSE);
  Down(SDL_SCANCODE_PAUSE, true);
  EXPECT_TRUE(bios::BreakPending());
  EXPECT_EQ(Buffer(), (Strokes{{0, 0}}));
}

TEST_F(WindowInputTest, LosingFocusLiftsEveryModifierButNotTheLocks) {
  Down(SDL_SCANCODE_NUMLOCKCLEAR);
  for (SDL_Scancode code : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL,
                            SDL_SCANCODE_LALT, SDL_SCANCODE_RALT})
    Down(code);
  ASSERT_EQ(Modifiers(), 0x0F);
  EXPECT_TRUE(input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  EXPECT_EQ(Modifiers(), 0);
  EXPECT_NE(bios::PeekShiftFlags() & platform::kNumLockBit, 0);
}

TEST_F(WindowInputTest, ClosingTheWindowPutsInAnEscKeystroke) {
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  EXPECT_TRUE(input.Handle(quit));
  EXPECT_EQ(Buffer(), (Strokes{{1, 27}}));
}

TEST_F(WindowInputTest, OtherEventsAreLeftToTheWindow) {
  EXPECT_FALSE(input.Handle(WindowEvent(SDL_WINDOWEVENT_EXPOSED)));
  EXPECT_FALSE(input.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)));
  SDL_Event motion;
  std::memset(&motion, 0, sizeof motion);
  motion.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(input.Handle(motion));
  // Keys a PC keyboard does not have do nothing.
  Down(SDL_SCANCODE_LGUI);
  Down(SDL_SCANCODE_APPLICATION);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);
}

// Compose (here on the right Alt, which SDL names by no character), then '
// and e: X gives the keys in between no text, and the last the composed
// character. Only that is typed, with the last key's scan code.
TEST_F(WindowInputTest, AComposeSequenceTypesOnlyItsCharacter) {
  const SDL_Keycode compose = SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_UNKNOWN);
  for (SDL_Scancode key : {SDL_SCANCODE_RALT, SDL_SCANCODE_APPLICATION}) {
    SCOPED_TRACE(SDL_GetScancodeName(key));
    Down(key, false, compose);
    Up(key);
    Down(SDL_SCANCODE_APOSTROPHE, false, '\'');
    Up(SDL_SCANCODE_APOSTROPHE);
    Type(SDL_SCANCODE_E, "\xC3\xA9", 'e');
    // After it keys type as ever, their text or not.
    Type(SDL_SCANCODE_B, "b", 'b');
    Down(SDL_SCANCODE_C, false, 'c');
    Up(SDL_SCANCODE_C);
    EXPECT_EQ(Buffer(), (Strokes{{18, 130}, {48, 'b'}, {46, 'c'}}));
  }
}

// --- The scancode table. ---

TEST(WindowKeysTest, EveryPcKeyHasAScancode) {
  bool reached[static_cast<int>(PcKey::Count)] = {};
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
    if (auto key = host::PcKeyAtUsbUsage(static_cast<SDL_Scancode>(code))) reached[static_cast<int>(*key)] = true;
  for (int k = 0; k < static_cast<int>(PcKey::Count); ++k)
    EXPECT_TRUE(reached[k]) << platform::KeyName(static_cast<PcKey>(k)) << " has no scancode";
}

TEST(WindowKeysTest, ScancodesGiveTheKeyAtTheirPosition) {
  const struct {
    SDL_Scancode code;
    PcKey key;
    uint8_t scan;  // what the BIOS reports for it with no modifier (0: none)
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, PcKey::Esc, 1},        {SDL_SCANCODE_GRAVE, PcKey::Backquote, 41},
      {SDL_SCANCODE_APOSTROPHE, PcKey::Quote, 40}, {SDL_SCANCODE_NONUSBACKSLASH, PcKey::Oem102, 86},
      {SDL_SCANCODE_NONUSHASH, PcKey::Backslash, 43}, {SDL_SCANCODE_LSHIFT, PcKey::LShift, 0},
      {SDL_SCANCODE_RSHIFT, PcKey::RShift, 0},     {SDL_SCANCODE_RCTRL, PcKey::RCtrl, 0},
      {SDL_SCANCODE_RALT, PcKey::RAlt, 0},         {SDL_SCANCODE_F11, PcKey::F11, 0},
      {SDL_SCANCODE_F12, PcKey::F12, 0},         {SDL_SCANCODE_INSERT, PcKey::Insert, 82},
      {SDL_SCANCODE_HOME, PcKey::Home, 71},        {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown, 81},
      {SDL_SCANCODE_LEFT, PcKey::Left, 75},        {SDL_SCANCODE_KP_ENTER, PcKey::KpEnter, 28},
      {SDL_SCANCODE_KP_MINUS, PcKey::KpMinus, 74}, {SDL_SCANCODE_KP_PLUS, PcKey::KpPlus, 78},
      {SDL_SCANCODE_KP_0, PcKey::Kp0, 82},         {SDL_SCANCODE_KP_DIVIDE, PcKey::KpSlash, 53},
      {SDL_SCANCODE_NUMLOCKCLEAR, PcKey::NumLock, 0}, {SDL_SCANCODE_PAUSE, PcKey::Pause, 0},
      {SDL_SCANCODE_SLASH, PcKey::Slash, 53},
  };
  for (const auto& c : cases) {
    auto key = host::PcKeyAtUsbUsage(c.code);
    ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(*key, c.key) << SDL_GetScancodeName(c.code);
    auto stroke = platform::TranslateKey(*key, 0);
    EXPECT_EQ(stroke ? stroke->scan : 0, c.scan) << SDL_GetScancodeName(c.code);
  }
  for (SDL_Scancode code : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI, SDL_SCANCODE_APPLICATION,
                            SDL_SCANCODE_MUTE, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)})
    EXPECT_FALSE(host::PcKeyAtUsbUsage(code).has_value()) << int{code};
}

}  // namespace
