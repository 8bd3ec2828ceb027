#include "host/key_input.h"

#include <optional>

#include "platform/bios_keyboard.h"
#include "platform/code_page_437.h"

namespace host {

namespace bios = platform::bios;
using platform::PcKey;

namespace {
constexpr PcKey kModifiers[] = {PcKey::LShift, PcKey::RShift, PcKey::LCtrl,
                                PcKey::RCtrl,  PcKey::LAlt,   PcKey::RAlt};
constexpr platform::Keystroke kEscStroke{1, 27};
constexpr uint8_t kCtrlAlt = platform::kCtrlBit | platform::kAltBit;

std::optional<uint8_t> CodePageByte(int character) {
  if (character < 32) return std::nullopt;
  return platform::cp437::FromUnicode(static_cast<char32_t>(character));
}

// A letter's capital, for the letters of ASCII and Latin-1 (the text of a
// key with Shift is the capital of its first level).
int Capital(int character) {
  if ((character >= 'a' && character <= 'z') || (character >= 0xE0 && character <= 0xFE && character != 0xF7))
    return character - 32;
  return character;
}
}  // namespace

void KeyInput::KeyDown(PcKey key, bool repeat, LayoutKey layout) {
  pending_ = Pending::None;
  bool modifierOrLock = platform::ModifierBit(key) != 0 || platform::LockBit(key) != 0;
  // A held modifier or lock key repeats on the host, not on a PC.
  if (repeat && modifierOrLock) return;
  if (key == PcKey::LAlt) leftAltDown_ = true;
  if (key == PcKey::RAlt) rightAltDown_ = true;
  uint8_t flags = bios::PeekShiftFlags();
  if (key == PcKey::Pause && (flags & platform::kCtrlBit) != 0) {
    if (!repeat) bios::CtrlBreak();
    pending_ = Pending::Claimed;
    return;
  }
  int before = bios::BufferedKeystrokes();
  bios::PressKey(key);
  int after = bios::BufferedKeystrokes();
  // A modifier types no text of its own: text after it is text alone. One
  // that is the host's Compose key starts a sequence.
  if (modifierOrLock) {
    if (layout.dead) composing_ = true;
    return;
  }
  lastKey_ = key;
  lastLayout_ = layout;
  flagsAtPress_ = flags;
  strokesAfterPress_ = after;
  if (after != before + 1) {
    pending_ = Pending::Claimed;
  } else if ((flags & kCtrlAlt) == 0) {
    auto stroke = platform::StoredKeystroke(key, flags);
    bool typesCharacter = stroke && stroke->ch >= 32 && stroke->ch != 127;
    if (layout.dead) {
      // A national driver's dead key waits for the next key.
      bios::DropLastKeystroke();
      composing_ = true;
      pending_ = Pending::Claimed;
    } else if (composing_ && typesCharacter) {
      // Inside a dead key's or Compose's sequence a key types only the text
      // the host gives it, if any: the sequence's last key gets the
      // composed character.
      bios::DropLastKeystroke();
      heldScan_ = stroke->scan;
      pending_ = Pending::HeldBack;
    } else {
      composing_ = false;
      pending_ = Pending::Character;
    }
  } else {
    composing_ = false;
    // With Ctrl or Alt the host's text is that of the plain key and the BIOS
    // keystroke stays, but for a character the right Alt (AltGr) gives.
    pending_ = rightAltDown_ && !leftAltDown_ ? Pending::AltGr : Pending::Claimed;
  }
}

void KeyInput::KeyUp(PcKey key) {
  // A key's text comes before its release: what comes after is text alone
  // (after Enter or an arrow, which have none).
  if (pending_ != Pending::None && key == lastKey_) pending_ = Pending::None;
  if (key == PcKey::LAlt) leftAltDown_ = false;
  if (key == PcKey::RAlt) rightAltDown_ = false;
  bios::ReleaseKey(key);
}

bool KeyInput::PressStrokeLast() const {
  // Nothing but the program took keystrokes since the press, from the head
  // of the buffer: while any are left, the press's keystroke is the last.
  int now = bios::BufferedKeystrokes();
  return now > 0 && now <= strokesAfterPress_;
}

bool KeyInput::OwnText(int character) const {
  if (character == lastLayout_.character || character == Capital(lastLayout_.character)) return true;
  auto plain = platform::TranslateKey(lastKey_, flagsAtPress_ & ~kCtrlAlt);
  return plain && plain->ch != 0 && character == plain->ch;
}

void KeyInput::Text(int character) {
  Pending pending = pending_;
  pending_ = Pending::None;
  // Text ends a sequence; a host that gives none for a key (-1) does not.
  if (character >= 0) composing_ = false;
  std::optional<uint8_t> byte = CodePageByte(character);
  switch (pending) {
    case Pending::HeldBack:
      if (byte) bios::PushKeystroke({heldScan_, *byte});
      return;
    case Pending::None:
      if (byte) bios::PushKeystroke({0, *byte});
      return;
    case Pending::Claimed: return;
    case Pending::Character:
      if (character < 32 || !PressStrokeLast()) return;
      // A national keyboard driver gives nothing for a letter its code page
      // lacks, rather than the US letter of that key.
      if (!byte) {
        bios::DropLastKeystroke();
        return;
      }
      bios::SetLastCharacter(*byte);
      return;
    case Pending::AltGr: {
      if (!byte || OwnText(character) || !PressStrokeLast()) return;
      auto plain = platform::StoredKeystroke(lastKey_, flagsAtPress_ & ~kCtrlAlt);
      if (!plain || plain->ch == 0) return;
      bios::DropLastKeystroke();
      bios::PushKeystroke({plain->scan, *byte});
      return;
    }
  }
}

void KeyInput::FocusLost() {
  pending_ = Pending::None;
  composing_ = false;
  leftAltDown_ = rightAltDown_ = false;
  for (PcKey key : kModifiers) bios::ReleaseKey(key);
}

void KeyInput::Quit() {
  pending_ = Pending::None;
  composing_ = false;
  bios::PushKeystroke(kEscStroke);
}

}  // namespace host
