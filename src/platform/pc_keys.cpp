#include "platform/pc_keys.h"

#include <iterator>
#include <string>

namespace platform {

namespace {

// How the lock keys act on a key.
enum class Kind : uint8_t {
  Plain,   // the locks do not matter
  Letter,  // Caps Lock swaps the normal and shifted codes
  Pad,     // keypad digit or period: Num Lock picks the shifted (digit) code;
           // Alt is the BIOS's Alt+number entry and stores nothing
};

// A keystroke word: scan code in the high byte, character in the low byte.
// 0 means the BIOS stores nothing for that combination.
constexpr uint16_t KS(uint8_t scan, uint8_t ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}

// The marks of the enhanced keyboard's keystrokes. The grey keys store E0h
// as their character (the grey Enter and slash: as their scan code); the
// keystrokes the 84-key keyboard did not have but that got a scan code of
// 84h or below store F0h. The rest of its new keystrokes have scan codes
// above 84h.
constexpr uint8_t kGrey = 0xE0;
constexpr uint8_t kNew = 0xF0;
constexpr uint8_t kLastOldScan = 0x84;
// The main-block keys whose scan codes function 0 gives the grey Enter and
// slash.
constexpr uint8_t kEnterScan = 28;
constexpr uint8_t kSlashScan = 53;

struct Row {
  PcKey key;
  std::string_view name;
  Kind kind;
  uint16_t normal, shift, ctrl, alt;
};

using enum PcKey;
using enum Kind;

// One row per key, in PcKey order, as the keyboard handler of the enhanced
// (101/102-key) keyboard stores each keystroke in the buffer, marks included.
constexpr Row kRows[] = {
    {Esc, "esc", Plain, KS(1, 27), KS(1, 27), KS(1, 27), KS(1, kNew)},
    {F1, "f1", Plain, KS(59, 0), KS(84, 0), KS(94, 0), KS(104, 0)},
    {F2, "f2", Plain, KS(60, 0), KS(85, 0), KS(95, 0), KS(105, 0)},
    {F3, "f3", Plain, KS(61, 0), KS(86, 0), KS(96, 0), KS(106, 0)},
    {F4, "f4", Plain, KS(62, 0), KS(87, 0), KS(97, 0), KS(107, 0)},
    {F5, "f5", Plain, KS(63, 0), KS(88, 0), KS(98, 0), KS(108, 0)},
    {F6, "f6", Plain, KS(64, 0), KS(89, 0), KS(99, 0), KS(109, 0)},
    {F7, "f7", Plain, KS(65, 0), KS(90, 0), KS(100, 0), KS(110, 0)},
    {F8, "f8", Plain, KS(66, 0), KS(91, 0), KS(101, 0), KS(111, 0)},
    {F9, "f9", Plain, KS(67, 0), KS(92, 0), KS(102, 0), KS(112, 0)},
    {F10, "f10", Plain, KS(68, 0), KS(93, 0), KS(103, 0), KS(113, 0)},
    {F11, "f11", Plain, KS(133, 0), KS(135, 0), KS(137, 0), KS(139, 0)},
    {F12, "f12", Plain, KS(134, 0), KS(136, 0), KS(138, 0), KS(140, 0)},
    // Print Screen runs the print-screen service (Alt makes it SysReq);
    // only Ctrl+PrtSc stores a keystroke.
    {PrintScreen, "printscreen", Plain, 0, 0, KS(114, 0), 0},
    {ScrollLock, "scrolllock", Plain, 0, 0, 0, 0},
    {Pause, "pause", Plain, 0, 0, 0, 0},

    {Backquote, "backquote", Plain, KS(41, '`'), KS(41, '~'), 0, KS(41, kNew)},
    {D1, "1", Plain, KS(2, '1'), KS(2, '!'), 0, KS(120, 0)},
    {D2, "2", Plain, KS(3, '2'), KS(3, '@'), KS(3, 0), KS(121, 0)},
    {D3, "3", Plain, KS(4, '3'), KS(4, '#'), 0, KS(122, 0)},
    {D4, "4", Plain, KS(5, '4'), KS(5, '$'), 0, KS(123, 0)},
    {D5, "5", Plain, KS(6, '5'), KS(6, '%'), 0, KS(124, 0)},
    {D6, "6", Plain, KS(7, '6'), KS(7, '^'), KS(7, 30), KS(125, 0)},
    {D7, "7", Plain, KS(8, '7'), KS(8, '&'), 0, KS(126, 0)},
    {D8, "8", Plain, KS(9, '8'), KS(9, '*'), 0, KS(127, 0)},
    {D9, "9", Plain, KS(10, '9'), KS(10, '('), 0, KS(128, 0)},
    {D0, "0", Plain, KS(11, '0'), KS(11, ')'), 0, KS(129, 0)},
    {Minus, "minus", Plain, KS(12, '-'), KS(12, '_'), KS(12, 31), KS(130, 0)},
    {Equals, "equals", Plain, KS(13, '='), KS(13, '+'), 0, KS(131, 0)},
    {Backspace, "backspace", Plain, KS(14, 8), KS(14, 8), KS(14, 127),
     KS(14, kNew)},

    {Tab, "tab", Plain, KS(15, 9), KS(15, 0), KS(148, 0), KS(165, 0)},
    {Q, "q", Letter, KS(16, 'q'), KS(16, 'Q'), KS(16, 17), KS(16, 0)},
    {W, "w", Letter, KS(17, 'w'), KS(17, 'W'), KS(17, 23), KS(17, 0)},
    {E, "e", Letter, KS(18, 'e'), KS(18, 'E'), KS(18, 5), KS(18, 0)},
    {R, "r", Letter, KS(19, 'r'), KS(19, 'R'), KS(19, 18), KS(19, 0)},
    {T, "t", Letter, KS(20, 't'), KS(20, 'T'), KS(20, 20), KS(20, 0)},
    {Y, "y", Letter, KS(21, 'y'), KS(21, 'Y'), KS(21, 25), KS(21, 0)},
    {U, "u", Letter, KS(22, 'u'), KS(22, 'U'), KS(22, 21), KS(22, 0)},
    {I, "i", Letter, KS(23, 'i'), KS(23, 'I'), KS(23, 9), KS(23, 0)},
    {O, "o", Letter, KS(24, 'o'), KS(24, 'O'), KS(24, 15), KS(24, 0)},
    {P, "p", Letter, KS(25, 'p'), KS(25, 'P'), KS(25, 16), KS(25, 0)},
    {LBracket, "lbracket", Plain, KS(26, '['), KS(26, '{'), KS(26, 27),
     KS(26, kNew)},
    {RBracket, "rbracket", Plain, KS(27, ']'), KS(27, '}'), KS(27, 29),
     KS(27, kNew)},
    {Backslash, "backslash", Plain, KS(43, '\\'), KS(43, '|'), KS(43, 28),
     KS(43, kNew)},

    {CapsLock, "capslock", Plain, 0, 0, 0, 0},
    {A, "a", Letter, KS(30, 'a'), KS(30, 'A'), KS(30, 1), KS(30, 0)},
    {S, "s", Letter, KS(31, 's'), KS(31, 'S'), KS(31, 19), KS(31, 0)},
    {D, "d", Letter, KS(32, 'd'), KS(32, 'D'), KS(32, 4), KS(32, 0)},
    {F, "f", Letter, KS(33, 'f'), KS(33, 'F'), KS(33, 6), KS(33, 0)},
    {G, "g", Letter, KS(34, 'g'), KS(34, 'G'), KS(34, 7), KS(34, 0)},
    {H, "h", Letter, KS(35, 'h'), KS(35, 'H'), KS(35, 8), KS(35, 0)},
    {J, "j", Letter, KS(36, 'j'), KS(36, 'J'), KS(36, 10), KS(36, 0)},
    {K, "k", Letter, KS(37, 'k'), KS(37, 'K'), KS(37, 11), KS(37, 0)},
    {L, "l", Letter, KS(38, 'l'), KS(38, 'L'), KS(38, 12), KS(38, 0)},
    {Semicolon, "semicolon", Plain, KS(39, ';'), KS(39, ':'), 0, KS(39, kNew)},
    {Quote, "quote", Plain, KS(40, '\''), KS(40, '"'), 0, KS(40, kNew)},
    {Enter, "enter", Plain, KS(28, 13), KS(28, 13), KS(28, 10), KS(28, kNew)},

    {LShift, "lshift", Plain, 0, 0, 0, 0},
    {Oem102, "oem102", Plain, KS(86, '\\'), KS(86, '|'), 0, KS(86, kNew)},
    {Z, "z", Letter, KS(44, 'z'), KS(44, 'Z'), KS(44, 26), KS(44, 0)},
    {X, "x", Letter, KS(45, 'x'), KS(45, 'X'), KS(45, 24), KS(45, 0)},
    {C, "c", Letter, KS(46, 'c'), KS(46, 'C'), KS(46, 3), KS(46, 0)},
    {V, "v", Letter, KS(47, 'v'), KS(47, 'V'), KS(47, 22), KS(47, 0)},
    {B, "b", Letter, KS(48, 'b'), KS(48, 'B'), KS(48, 2), KS(48, 0)},
    {N, "n", Letter, KS(49, 'n'), KS(49, 'N'), KS(49, 14), KS(49, 0)},
    {M, "m", Letter, KS(50, 'm'), KS(50, 'M'), KS(50, 13), KS(50, 0)},
    {Comma, "comma", Plain, KS(51, ','), KS(51, '<'), 0, KS(51, kNew)},
    {Period, "period", Plain, KS(52, '.'), KS(52, '>'), 0, KS(52, kNew)},
    {Slash, "slash", Plain, KS(53, '/'), KS(53, '?'), 0, KS(53, kNew)},
    {RShift, "rshift", Plain, 0, 0, 0, 0},

    {LCtrl, "lctrl", Plain, 0, 0, 0, 0},
    {LAlt, "lalt", Plain, 0, 0, 0, 0},
    {Space, "space", Plain, KS(57, ' '), KS(57, ' '), KS(57, ' '), KS(57, ' ')},
    {RAlt, "ralt", Plain, 0, 0, 0, 0},
    {RCtrl, "rctrl", Plain, 0, 0, 0, 0},

    // Grey cursor block: Shift changes nothing, Alt has its own codes.
    {Insert, "ins", Plain, KS(82, kGrey), KS(82, kGrey), KS(146, kGrey), KS(162, 0)},
    {Delete, "del", Plain, KS(83, kGrey), KS(83, kGrey), KS(147, kGrey), KS(163, 0)},
    {Home, "home", Plain, KS(71, kGrey), KS(71, kGrey), KS(119, kGrey), KS(151, 0)},
    {End, "end", Plain, KS(79, kGrey), KS(79, kGrey), KS(117, kGrey), KS(159, 0)},
    {PageUp, "pgup", Plain, KS(73, kGrey), KS(73, kGrey), KS(132, kGrey), KS(153, 0)},
    {PageDown, "pgdn", Plain, KS(81, kGrey), KS(81, kGrey), KS(118, kGrey), KS(161, 0)},
    {Up, "up", Plain, KS(72, kGrey), KS(72, kGrey), KS(141, kGrey), KS(152, 0)},
    {Down, "down", Plain, KS(80, kGrey), KS(80, kGrey), KS(145, kGrey), KS(160, 0)},
    {Left, "left", Plain, KS(75, kGrey), KS(75, kGrey), KS(115, kGrey), KS(155, 0)},
    {Right, "right", Plain, KS(77, kGrey), KS(77, kGrey), KS(116, kGrey), KS(157, 0)},

    // Keypad. The grey Slash and Enter are stored under the scan code E0h;
    // only their Ctrl and Alt codes are their own.
    {NumLock, "numlock", Plain, 0, 0, 0, 0},
    {KpSlash, "kpslash", Plain, KS(kGrey, '/'), KS(kGrey, '/'), KS(149, 0), KS(164, 0)},
    {KpStar, "kpstar", Plain, KS(55, '*'), KS(55, '*'), KS(150, 0), KS(55, kNew)},
    {KpMinus, "kpminus", Plain, KS(74, '-'), KS(74, '-'), KS(142, 0), KS(74, kNew)},
    {KpPlus, "kpplus", Plain, KS(78, '+'), KS(78, '+'), KS(144, 0), KS(78, kNew)},
    {KpEnter, "kpenter", Plain, KS(kGrey, 13), KS(kGrey, 13), KS(kGrey, 10), KS(166, 0)},
    // Digit keys: normal is the cursor code, shift the digit.
    {KpPeriod, "kpperiod", Pad, KS(83, 0), KS(83, '.'), KS(147, 0), 0},
    {Kp0, "kp0", Pad, KS(82, 0), KS(82, '0'), KS(146, 0), 0},
    {Kp1, "kp1", Pad, KS(79, 0), KS(79, '1'), KS(117, 0), 0},
    {Kp2, "kp2", Pad, KS(80, 0), KS(80, '2'), KS(145, 0), 0},
    {Kp3, "kp3", Pad, KS(81, 0), KS(81, '3'), KS(118, 0), 0},
    {Kp4, "kp4", Pad, KS(75, 0), KS(75, '4'), KS(115, 0), 0},
    {Kp5, "kp5", Pad, KS(76, kNew), KS(76, '5'), KS(143, 0), 0},
    {Kp6, "kp6", Pad, KS(77, 0), KS(77, '6'), KS(116, 0), 0},
    {Kp7, "kp7", Pad, KS(71, 0), KS(71, '7'), KS(119, 0), 0},
    {Kp8, "kp8", Pad, KS(72, 0), KS(72, '8'), KS(141, 0), 0},
    {Kp9, "kp9", Pad, KS(73, 0), KS(73, '9'), KS(132, 0), 0},
};

constexpr bool RowsInKeyOrder() {
  if (std::size(kRows) != static_cast<size_t>(Count)) return false;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<size_t>(kRows[i].key) != i) return false;
  }
  return true;
}
static_assert(RowsInKeyOrder(), "kRows must list every PcKey in order");

// F0h marks only the new keystrokes that function 0 could not tell by
// their scan code.
constexpr bool NewMarksUnderOldScanCodesOnly() {
  for (const Row& row : kRows) {
    for (uint16_t word : {row.normal, row.shift, row.ctrl, row.alt}) {
      if ((word & 0xFF) == kNew && (word >> 8) > kLastOldScan) return false;
    }
  }
  return true;
}
static_assert(NewMarksUnderOldScanCodesOnly());

constexpr uint8_t ScanOf(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr uint8_t PlainScan(PcKey key) { return ScanOf(kRows[static_cast<size_t>(key)].normal); }

constexpr bool NamedScanCodesMatchTheRows() {
  struct Named {
    PcKey key;
    uint8_t scan;
  };
  constexpr Named kNamed[] = {
      {Esc, scan::kEsc},     {Q, scan::kQ},               {W, scan::kW},           {E, scan::kE},
      {R, scan::kR},         {Y, scan::kY},               {U, scan::kU},           {I, scan::kI},
      {O, scan::kO},         {Enter, scan::kEnter},       {A, scan::kA},           {S, scan::kS},
      {D, scan::kD},         {F, scan::kF},               {J, scan::kJ},           {K, scan::kK},
      {L, scan::kL},         {Z, scan::kZ},               {X, scan::kX},           {C, scan::kC},
      {V, scan::kV},         {N, scan::kN},               {M, scan::kM},           {Slash, scan::kSlash},
      {Space, scan::kSpace}, {F2, scan::kF2},             {F5, scan::kF5},         {F6, scan::kF6},
      {Home, scan::kHome},   {Up, scan::kUp},             {PageUp, scan::kPageUp}, {KpMinus, scan::kKpMinus},
      {Left, scan::kLeft},   {Right, scan::kRight},       {KpPlus, scan::kKpPlus}, {End, scan::kEnd},
      {Down, scan::kDown},   {PageDown, scan::kPageDown}, {Insert, scan::kInsert},
  };
  for (const Named& n : kNamed)
    if (PlainScan(n.key) != n.scan) return false;
  return ScanOf(kRows[static_cast<size_t>(Left)].ctrl) == scan::kCtrlLeft &&
         ScanOf(kRows[static_cast<size_t>(Right)].ctrl) == scan::kCtrlRight;
}
static_assert(NamedScanCodesMatchTheRows(), "a scan code in pc_keys.h differs from the key table");

const Row* RowOf(PcKey key) {
  auto i = static_cast<size_t>(key);
  return i < std::size(kRows) ? &kRows[i] : nullptr;
}

}  // namespace

std::optional<Keystroke> StoredKeystroke(PcKey key, uint8_t flags) {
  const Row* row = RowOf(key);
  if (!row) return std::nullopt;
  uint16_t word;
  if (flags & kAltBit) {
    word = row->alt;
  } else if (flags & kCtrlBit) {
    word = row->ctrl;
  } else {
    bool shifted = (flags & (kLeftShiftBit | kRightShiftBit)) != 0;
    if (row->kind == Letter && (flags & kCapsLockBit)) shifted = !shifted;
    if (row->kind == Pad && (flags & kNumLockBit)) shifted = !shifted;
    word = shifted ? row->shift : row->normal;
  }
  if (word == 0) return std::nullopt;
  return Keystroke{static_cast<uint8_t>(word >> 8),
                   static_cast<uint8_t>(word & 0xFF)};
}

std::optional<Keystroke> ReadByFunction0(Keystroke stored) {
  // A scan code of 0 is Alt+number entry (or Ctrl+Break): any character,
  // E0h and F0h included, is the character typed.
  if (stored.scan == 0) return stored;
  if (stored.scan == kGrey) {
    return Keystroke{stored.ch == '/' ? kSlashScan : kEnterScan, stored.ch};
  }
  if (stored.scan > kLastOldScan || stored.ch == kNew) return std::nullopt;
  if (stored.ch == kGrey) stored.ch = 0;
  return stored;
}

std::optional<Keystroke> TranslateKey(PcKey key, uint8_t flags) {
  auto stored = StoredKeystroke(key, flags);
  if (!stored) return std::nullopt;
  return ReadByFunction0(*stored);
}

uint8_t ModifierBit(PcKey key) {
  switch (key) {
    case LShift: return kLeftShiftBit;
    case RShift: return kRightShiftBit;
    case LCtrl:
    case RCtrl: return kCtrlBit;
    case LAlt:
    case RAlt: return kAltBit;
    default: return 0;
  }
}

uint8_t LockBit(PcKey key) {
  switch (key) {
    case CapsLock: return kCapsLockBit;
    case NumLock: return kNumLockBit;
    case ScrollLock: return kScrollLockBit;
    case Insert: return kInsertBit;
    default: return 0;
  }
}

std::optional<PcKey> KeyFromName(std::string_view name) {
  for (const Row& row : kRows) {
    if (row.name == name) return row.key;
  }
  return std::nullopt;
}

std::string_view KeyName(PcKey key) {
  const Row* row = RowOf(key);
  return row ? row->name : std::string_view();
}

std::optional<TypedKey> KeyForChar(char c) {
  if (c < 32 || c > 126) return std::nullopt;
  auto ch = static_cast<uint8_t>(c);
  // The first key in table order wins: Backslash comes before Oem102, and
  // the main block before the keypad.
  for (const Row& row : kRows) {
    if ((row.normal & 0xFF) == ch && row.normal != 0) {
      return TypedKey{row.key, false};
    }
    if ((row.shift & 0xFF) == ch && row.shift != 0) {
      return TypedKey{row.key, true};
    }
  }
  return std::nullopt;
}

std::string KeyNamesHelp(bool (*include)(PcKey)) {
  constexpr size_t kWidth = 76;
  std::string out;
  size_t lineStart = 0;
  for (const Row& row : kRows) {
    if (!include(row.key)) continue;
    if (out.size() > lineStart) {
      if (out.size() - lineStart + 1 + row.name.size() > kWidth) {
        out += '\n';
        lineStart = out.size();
      } else {
        out += ' ';
      }
    }
    out += row.name;
  }
  out += '\n';
  return out;
}

std::string_view AllKeyNamesHelp() {
  static const std::string kText = KeyNamesHelp([](PcKey) { return true; });
  return kText;
}

}  // namespace platform
