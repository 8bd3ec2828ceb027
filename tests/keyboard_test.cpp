// Key codes and the keyboard reads, from key presses on the stand-in
// keyboard through the BIOS translation to what the editor reads.
#include "keyboard/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "platform/bios_keyboard.h"
#include "platform/runtime.h"
#include "support/callback_host.h"

namespace {

namespace bios = platform::bios;
using platform::PcKey;
using testing_support::CallbackHost;

// Drives keys in at one end and checks what comes out at the other. Tests press keys through the
// bios calls, which fill a keystroke buffer and a set of held-modifier flags; the keyboard reads
// then draw on both. That state is shared by the whole program, so the fixture resets the machine
// around each test. Where a read has to wait, a CallbackHost supplies the next key press from
// inside the wait, and a read that ends the program is caught as an exception and turned into its
// exit code.
class KeyboardTest : public ::testing::Test {
 protected:
  // Several tests finish with modifiers still held or keystrokes unread, so the machine is reset
  // on both sides and no test depends on the order they run in.
  void SetUp() override { app::ResetMachine(); }
  void TearDown() override { app::ResetMachine(); }

  // The exit code with which `read` ends the program, or -1 if it returns.
  template <typename Read>
  static int EndCodeOf(Read read) {
    // The program's end arrives as a thrown ProgramEnd, so it can be caught here without ending
    // the test process. The -1 for a normal return stays distinct from the codes 0 and 255 that
    // the reads can end with.
    try {
      read();
    } catch (const platform::runtime::ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }
};

// Presses the modifiers, then the key, and leaves the modifiers held.
void PressWith(std::vector<PcKey> modifiers, PcKey key) {
  // The modifiers must go down first, because the scan code is settled when the key itself is
  // pressed: Left pressed under Ctrl gives 115.
  for (PcKey m : modifiers) bios::PressKey(m);
  bios::PressKey(key);
}

// A key code is the scan code plus one bit per modifier: 256 right shift, 512 left shift, 1024
// either Ctrl, 2048 either Alt. Up with both shifts is 72 + 512 + 256 = 840, and Ctrl with Left is
// 1024 + 115 = 1139.
TEST_F(KeyboardTest, KeyCodesCarryTheHeldModifiers) {
  struct Case {
    const char* what;
    std::vector<PcKey> modifiers;
    PcKey key;
    keyboard::KeyCode code;
  };
  using enum PcKey;
  const Case cases[] = {
      {"both shifts with up", {LShift, RShift}, Up, 840},
      {"left shift with up", {LShift}, Up, 584},
      {"ctrl with left", {LCtrl}, Left, 1139},
      {"ctrl with right", {RCtrl}, Right, 1140},
      {"alt with q", {LAlt}, Q, 2064},
      {"right alt with x", {RAlt}, X, 2093},
      {"alt and left shift with f", {LAlt, LShift}, F, 2593},
      {"left shift with space", {LShift}, Space, 569},
      {"right shift with y", {RShift}, Y, 256 + 21},
      {"ctrl with z", {LCtrl}, Z, 1024 + 44},
      {"plain esc", {}, Esc, 1},
      {"keypad minus", {}, KpMinus, 74},
      {"keypad 8 without num lock", {}, Kp8, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::ResetMachine();
    PressWith(c.modifiers, c.key);
    EXPECT_EQ(keyboard::ReadKeyCode(), c.code);
    for (PcKey m : c.modifiers) bios::ReleaseKey(m);
    // Zero here shows two things at once: the first read took the keystroke out of the buffer, and
    // the released modifiers left no bit behind.
    EXPECT_EQ(keyboard::ReadKeyCode(), 0);
  }
}

// With no keystroke buffered, ReadKeyCode returns at once with just the modifier bits, so a
// nonzero code does not by itself mean a key was pressed.
TEST_F(KeyboardTest, ModifiersAloneAreNoKey) {
  EXPECT_EQ(keyboard::ReadKeyCode(), 0);
  bios::PressKey(PcKey::LShift);
  EXPECT_EQ(keyboard::ReadKeyCode(), 512);
  bios::ReleaseKey(PcKey::LShift);
  bios::PressKey(PcKey::RAlt);
  EXPECT_EQ(keyboard::ReadKeyCode(), 2048);
  bios::PressKey(PcKey::LCtrl);
  EXPECT_EQ(keyboard::ReadKeyCode(), 2048 + 1024);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);
}

// Both Ctrl keys share the bit 1024, so releasing one must not clear it while the other is still
// held.
TEST_F(KeyboardTest, ReleasingOneOfAPairKeepsTheBitWhileTheOtherIsDown) {
  bios::PressKey(PcKey::LCtrl);
  bios::PressKey(PcKey::RCtrl);
  bios::ReleaseKey(PcKey::LCtrl);
  EXPECT_EQ(keyboard::ReadKeyCode(), 1024);
  bios::ReleaseKey(PcKey::RCtrl);
  EXPECT_EQ(keyboard::ReadKeyCode(), 0);
}

TEST_F(KeyboardTest, LockTogglesChangeNoBitOfTheKeyCode) {
  bios::PressKey(PcKey::CapsLock);
  bios::PressKey(PcKey::NumLock);
  bios::PressKey(PcKey::ScrollLock);
  EXPECT_EQ(keyboard::ReadKeyCode(), 0);
  bios::PressKey(PcKey::Q);
  EXPECT_EQ(keyboard::ReadKeyCode(), 16);
  bios::PressKey(PcKey::Kp8);
  EXPECT_EQ(keyboard::ReadKeyCode(), 72) << "Num Lock gives the digit, same scan code";
  bios::PressKey(PcKey::LAlt);
  bios::PressKey(PcKey::Q);
  EXPECT_EQ(keyboard::ReadKeyCode(), 2064);
}

// The two halves of a key code are fixed at different moments: the scan code at the press, the
// modifier bits at the read. Q pressed before Alt still reads as 2048 + 16, while 1 pressed under
// Alt keeps its scan code but loses the 2048 once Alt is up.
TEST_F(KeyboardTest, ModifiersAreThoseHeldAtTheReadNotAtThePress) {
  bios::PressKey(PcKey::Q);
  bios::PressKey(PcKey::LAlt);
  EXPECT_EQ(keyboard::ReadKeyCode(), 2048 + 16);
  bios::PressKey(PcKey::D1);  // with Alt: scan 120
  bios::ReleaseKey(PcKey::LAlt);
  EXPECT_EQ(keyboard::ReadKeyCode(), 120);
}

TEST_F(KeyboardTest, StartUpClearOfTheShiftFlagsSwitchesTheLocksOff) {
  bios::PressKey(PcKey::CapsLock);
  bios::PressKey(PcKey::LShift);
  keyboard::ClearShiftFlags();
  EXPECT_EQ(bios::PeekShiftFlags(), 0);
  bios::PressKey(PcKey::A);
  // The keystroke is popped directly because the effect of the locks is on its character, which a
  // key code does not carry.
  platform::Keystroke k;
  ASSERT_TRUE(bios::PopKeystroke(k));
  EXPECT_EQ(k.ch, 'a');
}

TEST_F(KeyboardTest, KeystrokeWithScanCodeZeroIsConsumedAsNoKey) {
  bios::PushKeystroke(platform::Keystroke{0, 0});
  EXPECT_EQ(keyboard::ReadKeyCode(), 0);
  // The 0 returned above looks the same as an empty buffer; the count is what shows the keystroke
  // was taken.
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);
}

TEST_F(KeyboardTest, TheBufferHoldsFifteenKeystrokesAndDropsTheSixteenth) {
  const PcKey keys[] = {PcKey::A, PcKey::S, PcKey::D, PcKey::F, PcKey::G, PcKey::H, PcKey::J, PcKey::K,
                        PcKey::L, PcKey::Z, PcKey::X, PcKey::V, PcKey::B, PcKey::N, PcKey::M};
  for (PcKey k : keys) EXPECT_TRUE(bios::PressKey(k));
  EXPECT_FALSE(bios::PressKey(PcKey::Q)) << "the sixteenth";
  EXPECT_EQ(bios::BufferedKeystrokes(), 15);
  // Keystrokes come back in the order pressed, each with its unmodified scan code, since no
  // modifier is held.
  for (PcKey k : keys) EXPECT_EQ(keyboard::ReadKeyCode(), platform::TranslateKey(k, 0)->scan);
  EXPECT_EQ(keyboard::ReadKeyCode(), 0) << "Q was dropped";
  EXPECT_TRUE(bios::PressKey(PcKey::Q));
  EXPECT_EQ(keyboard::ReadKeyCode(), 16);
}

// The enhanced keyboard's new keystrokes take their place in the buffer
// until a read removes them unseen.
TEST_F(KeyboardTest, KeystrokesFunctionZeroDropsFillTheBufferButAreNeverRead) {
  // These fill all places but one, so A takes the last and S is refused. The read then passes over
  // the whole run of F11s to reach A, scan code 30.
  for (int i = 0; i < bios::kBufferSize - 1; ++i) EXPECT_TRUE(bios::PressKey(PcKey::F11));
  EXPECT_TRUE(bios::PressKey(PcKey::A));
  EXPECT_FALSE(bios::PressKey(PcKey::S)) << "the buffer is full";
  EXPECT_EQ(keyboard::ReadKeyCode(), 30);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0);

  bios::PressKey(PcKey::F12);
  EXPECT_EQ(keyboard::KeyWaiting(), 0);
  EXPECT_EQ(bios::BufferedKeystrokes(), 0) << "the status check removed it";
  bios::PressKey(PcKey::F12);
  bios::PressKey(PcKey::Up);
  bios::PressKey(PcKey::Kp5);
  bios::PressKey(PcKey::B);
  // F12 and keypad 5 are skipped without a trace, so three reads give Up's 0 and 72, then 'b'.
  EXPECT_EQ(keyboard::ReadChar(), 0);
  EXPECT_EQ(keyboard::ReadChar(), 72);
  EXPECT_EQ(keyboard::ReadChar(), 'b');
}

TEST_F(KeyboardTest, ReadCharGivesCharactersAndZeroThenScanCodeForOtherKeys) {
  bios::PressKey(PcKey::Up);
  bios::PressKey(PcKey::A);
  bios::PressKey(PcKey::Backspace);
  bios::PressKey(PcKey::Enter);
  bios::PressKey(PcKey::Esc);
  bios::PressKey(PcKey::F5);
  std::vector<int> got;
  // Six keys make exactly eight values, since Up and F5 take two reads each, so no read here has
  // to wait.
  for (int i = 0; i < 8; ++i) got.push_back(keyboard::ReadChar());
  EXPECT_EQ(got, (std::vector<int>{0, 72, 'a', 8, 13, 27, 0, 63}));
}

// Between the two reads of a non-character key, the second half still counts as a waiting key,
// though nothing new was pressed.
TEST_F(KeyboardTest, KeyWaitingSeesTheScanCodeOwedAfterAZero) {
  bios::PressKey(PcKey::Down);
  EXPECT_EQ(keyboard::ReadChar(), 0);
  EXPECT_NE(keyboard::KeyWaiting(), 0);
  EXPECT_EQ(keyboard::ReadChar(), 80);
  EXPECT_EQ(keyboard::KeyWaiting(), 0);
}

// The shift press makes no keystroke, so the read waits a second time; B then arrives with shift
// held and comes out as a capital.
TEST_F(KeyboardTest, ReadCharWaitsThroughTheFrontEnd) {
  CallbackHost host;
  host.actions.push_back([] { bios::PressKey(PcKey::LShift); });
  host.actions.push_back([] { bios::PressKey(PcKey::B); });
  EXPECT_EQ(keyboard::ReadChar(), 'B');
  EXPECT_EQ(host.waits, 2);
}

// The console's reads notice Ctrl+C and Ctrl+Break, there before the read
// or arriving while it waits, and end the program with 255.
TEST_F(KeyboardTest, CtrlCAndCtrlBreakNoticedByTheConsoleReadsEndWith255) {
  struct Case {
    const char* what;
    void (*breakIn)();
    bool whileWaiting;  // the break comes at the read's first wait
    void (*read)();
  };
  auto ctrlC = [] { PressWith({PcKey::LCtrl}, PcKey::C); };
  auto rightCtrlC = [] { PressWith({PcKey::RCtrl}, PcKey::C); };
  auto ctrlBreak = [] { bios::CtrlBreak(); };
  auto keyWaiting = [] { keyboard::KeyWaiting(); };
  auto readKeyCode = [] { keyboard::ReadKeyCode(); };
  auto readChar = [] { keyboard::ReadChar(); };
  const Case cases[] = {
      {"ctrl+c, then KeyWaiting", ctrlC, false, keyWaiting},
      {"ctrl+c, then ReadChar", ctrlC, false, readChar},
      {"right ctrl+c arriving while ReadChar waits", rightCtrlC, true, readChar},
      {"ctrl+break, then KeyWaiting", ctrlBreak, false, keyWaiting},
      {"ctrl+break, then ReadKeyCode", ctrlBreak, false, readKeyCode},
      {"ctrl+break, then ReadChar", ctrlBreak, false, readChar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::ResetMachine();
    CallbackHost host;  // a read that waits with nothing to come ends with 0
    // A break meant for the wait is queued on the host; otherwise it happens before the read
    // starts.
    if (c.whileWaiting)
      host.actions.push_back(c.breakIn);
    else
      c.breakIn();
    EXPECT_EQ(EndCodeOf(c.read), 255);
  }
}

// ReadScanCode hands Ctrl+C over as an ordinary key, scan code 46, and removes it, so the
// KeyWaiting that follows finds nothing to end the program for.
TEST_F(KeyboardTest, TheBiosReadDoesNotNoticeCtrlC) {
  PressWith({PcKey::LCtrl}, PcKey::C);
  EXPECT_EQ(keyboard::ReadScanCode(), 46);
  bios::ReleaseKey(PcKey::LCtrl);
  EXPECT_EQ(keyboard::KeyWaiting(), 0) << "the Ctrl+C is gone";
}

TEST_F(KeyboardTest, ReadScanCodeWaitsForAKeystrokeNotForModifiers) {
  CallbackHost host;
  host.actions.push_back([] { bios::PressKey(PcKey::LAlt); });
  host.actions.push_back([] { bios::PressKey(PcKey::W); });
  // Alt is still held, yet the result is a bare 17: unlike ReadKeyCode, this read adds no modifier
  // bits.
  EXPECT_EQ(keyboard::ReadScanCode(), 17);
  EXPECT_EQ(host.waits, 2);
}

TEST_F(KeyboardTest, WaitKeyReturnsAtOnceWhileAModifierIsHeldAndTakesNothing) {
  CallbackHost host;
  bios::PressKey(PcKey::RShift);
  keyboard::WaitKey();
  // A single look at the shift flags is enough to return.
  EXPECT_EQ(host.shiftReads, 1);
  bios::PressKey(PcKey::Q);
  EXPECT_EQ(bios::BufferedKeystrokes(), 1) << "a key pressed afterwards stays for the next read";
}

TEST_F(KeyboardTest, WaitKeyTakesOneKeystrokeAndGoesOnPastScanCodeZero) {
  CallbackHost host;
  host.onShiftRead = [&] {
    // The keys arrive during the fourth look at the flags. That pass uses up the empty keystroke,
    // the fifth takes Z and ends the wait, and X, scan code 45, is left for the next read.
    if (host.shiftReads == 4) {
      bios::PushKeystroke(platform::Keystroke{0, 0});
      bios::PressKey(PcKey::Z);
      bios::PressKey(PcKey::X);
    }
  };
  keyboard::WaitKey();
  EXPECT_EQ(host.shiftReads, 5) << "the empty keystroke does not end the wait";
  EXPECT_EQ(bios::BufferedKeystrokes(), 1);
  EXPECT_EQ(keyboard::ReadKeyCode(), 45);
}

}  // namespace
