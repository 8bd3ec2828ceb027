#include "platform/bios_keyboard.h"

#include "platform/host.h"
#include "platform/runtime.h"
#include "exit_codes.h"

namespace platform::bios {

namespace {
// A ring of kBufferSize keystrokes.
Keystroke ring[kBufferSize];
int head = 0;
int count = 0;
uint8_t shiftFlags = 0;
bool breakFlag = false;
// Which modifier keys are down, so that releasing one Ctrl or Alt keeps the
// bit while the other is still held.
bool modifierDown[static_cast<int>(PcKey::Count)] = {};

void PumpBeforeShiftRead() {
  if (Host* host = CurrentHost()) host->BeforeShiftRead();
  NoticeSignals();
}

// Function 0 and the status check (function 1) remove the enhanced
// keyboard's new keystrokes from the head of the buffer without reporting
// them, so the program never sees one.
void DropUnreadableAtHead() {
  while (count > 0 && !ReadByFunction0(ring[head])) {
    head = (head + 1) % kBufferSize;
    --count;
  }
}

void WaitUntilKeystroke() {
  for (;;) {
    NoticeSignals();
    DropUnreadableAtHead();
    if (count > 0) return;
    Host* host = CurrentHost();
    if (host == nullptr) runtime::EndProgram(exit_codes::kEndOfInput);
    host->WaitForInput();
  }
}

uint8_t HeldBits() {
  uint8_t bits = 0;
  for (int k = 0; k < static_cast<int>(PcKey::Count); ++k)
    if (modifierDown[k]) bits |= ModifierBit(static_cast<PcKey>(k));
  return bits;
}
}  // namespace

bool PushKeystroke(Keystroke stroke) {
  if (count == kBufferSize) return false;
  ring[(head + count) % kBufferSize] = stroke;
  ++count;
  return true;
}

bool PressKey(PcKey key) {
  if (uint8_t bit = ModifierBit(key)) {
    modifierDown[static_cast<int>(key)] = true;
    shiftFlags |= bit;
    return true;
  }
  if (uint8_t bit = LockBit(key)) shiftFlags ^= bit;
  auto stroke = StoredKeystroke(key, shiftFlags);
  if (!stroke) return true;
  return PushKeystroke(*stroke);
}

void ReleaseKey(PcKey key) {
  uint8_t bit = ModifierBit(key);
  if (bit == 0) return;
  modifierDown[static_cast<int>(key)] = false;
  // Keep the bit while the other key of the pair is down.
  shiftFlags = static_cast<uint8_t>((shiftFlags & ~bit) | (HeldBits() & bit));
}

void CtrlBreak() {
  PushKeystroke(Keystroke{0, 0});
  breakFlag = true;
}

void NoticeSignals() {
  if (runtime::TakeBreakSignal()) CtrlBreak();
  runtime::CheckSignals();
}

bool BreakPending() { return breakFlag; }
void ClearBreak() { breakFlag = false; }

void SetLastCharacter(uint8_t ch) {
  if (count == 0) return;
  Keystroke& last = ring[(head + count - 1) % kBufferSize];
  // Only a plain character is replaced: the enhanced keyboard's marks stay,
  // so a keystroke that function 0 drops stays dropped and a grey key grey.
  if (ReadByFunction0(last) == std::optional<Keystroke>(last)) last.ch = ch;
}

void DropLastKeystroke() {
  if (count > 0) --count;
}

uint8_t ReadShiftFlags() {
  PumpBeforeShiftRead();
  return shiftFlags;
}

void WriteShiftFlags(uint8_t flags) {
  shiftFlags = flags;
  // Writing the byte does not lift the keys; forget them so that the byte
  // stays as written until a key changes it.
  for (bool& down : modifierDown) down = false;
}

uint8_t PeekShiftFlags() { return shiftFlags; }

bool KeystrokeWaiting() {
  DropUnreadableAtHead();
  return count > 0;
}

bool PeekKeystroke(Keystroke& stroke) {
  DropUnreadableAtHead();
  if (count == 0) return false;
  stroke = *ReadByFunction0(ring[head]);
  return true;
}

bool PopKeystroke(Keystroke& stroke) {
  if (!PeekKeystroke(stroke)) return false;
  head = (head + 1) % kBufferSize;
  --count;
  return true;
}

Keystroke ReadKeystroke() {
  WaitUntilKeystroke();
  Keystroke stroke;
  PopKeystroke(stroke);
  return stroke;
}

int BufferedKeystrokes() { return count; }

void Reset() {
  head = 0;
  count = 0;
  shiftFlags = 0;
  breakFlag = false;
  for (bool& down : modifierDown) down = false;
}

}  // namespace platform::bios
