// The BIOS keyboard of the stand-in PC: the keystroke buffer that the
// keyboard interrupt fills, the shift-flag byte, and the read services.
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

namespace platform::bios {

// The BIOS buffer holds 15 keystrokes; a key pressed while it is full is
// dropped.
inline constexpr int kBufferSize = 15;

// --- The keyboard interrupt's side: what the front ends call. ---

// A key goes down: modifier keys set their bit, lock keys toggle theirs, and
// every key with a code puts its keystroke into the buffer, translated with
// the flags as they are now. Returns false when the buffer was full.
bool PressKey(PcKey key);
// A key goes up: modifier keys clear their bit (the bit of Ctrl or Alt stays
// while the other key of the pair is still down).
void ReleaseKey(PcKey key);
// Ctrl+Break: the BIOS puts an empty keystroke into the buffer and the DOS
// break flag is set.
void CtrlBreak();
// Acts on the signals that have arrived, at every keyboard, console and
// speaker call: SIGINT is Ctrl+Break, any other ending signal ends the
// program (runtime::CheckSignals).
void NoticeSignals();
// Puts a keystroke into the buffer as the handler stores it (StoredKeystroke).
bool PushKeystroke(Keystroke stroke);
bool BreakPending();
void ClearBreak();
// Sets the character of the keystroke most recently put into the buffer, if
// it is still there (the window learns a key's text after the key itself).
void SetLastCharacter(uint8_t ch);
// Takes back the keystroke most recently put into the buffer, if it is still
// there (a key whose text the PC's code page has no character for).
void DropLastKeystroke();

// --- The program's side. ---

// The shift-flag byte. Reading it lets the front end run first.
uint8_t ReadShiftFlags();
void WriteShiftFlags(uint8_t flags);
// The byte as it is, without running the front end (for front ends and tests).
uint8_t PeekShiftFlags();

// These see the buffer as function 0 does: the keystrokes it drops are
// removed from the head of the buffer unseen, and the rest come as it
// reports them (TranslateKey).
// Whether a keystroke is in the buffer, without taking it.
bool KeystrokeWaiting();
bool PeekKeystroke(Keystroke& stroke);
// Keyboard service function 0: waits for a keystroke and takes it.
Keystroke ReadKeystroke();
// Takes the keystroke at the head of the buffer, if any.
bool PopKeystroke(Keystroke& stroke);
// How many places of the buffer are taken, dropped keystrokes not yet
// removed included.
int BufferedKeystrokes();

// Power-on state: empty buffer, shift flags 0, no break.
void Reset();

}  // namespace platform::bios
