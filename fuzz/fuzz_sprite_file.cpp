// The sprite file load on random file contents, driven through the whole
// editor by its keys: the input is the only .dat file in the directory;
// Alt+L opens the chooser, Enter picks the file, Y confirms the load, B
// answers the error box of a file too long for the bank (and does nothing
// when there is none), and Esc, Y end the program. The keys need no
// knowledge of the file code; where Alt+L is not bound yet the run just
// exits.
//
// At every step the bank is either as start-up left it or holds the file:
// its first bytes (up to 65,024) from slot 0 on, zeros after them, lastSlot
// the number of whole sprites less one (0 for a file shorter than one
// sprite, 253 for one longer than the bank), sprite 0 current.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "control/editor.h"
#include "support/checked_run.h"
#include "support/fail.h"
#include "support/scratch.h"
#include "workspace/bank.h"
#include "workspace/state.h"
#include "exit_codes.h"

namespace {

constexpr const char* kScript =
    "key alt+l\n"
    "key enter\n"
    "key y\n"
    "key b\n"
    "idle 3\n"
    "key esc\n"
    "key y\n";

bool BankIsEmpty() {
  static const uint8_t kZeros[workspace::kSlotsBytes] = {};
  return workspace::SpriteBank.lastSlot == 0 && std::memcmp(workspace::SpriteBank.slots, kZeros, workspace::kSlotsBytes) == 0;
}

bool BankHoldsFile(const uint8_t* data, size_t size) {
  size_t used = std::min<size_t>(size, workspace::kSlotsBytes);
  size_t whole = size / workspace::kSpriteBytes;
  uint8_t last = static_cast<uint8_t>(whole == 0 ? 0 : std::min<size_t>(whole - 1, workspace::kMaxLastSlot));
  const uint8_t* slots = workspace::SpriteBank.slots;
  if (workspace::SpriteBank.lastSlot != last || workspace::EditorState.currentSprite != 0) return false;
  if (used > 0 && std::memcmp(slots, data, used) != 0) return false;
  static const uint8_t kZeros[workspace::kSlotsBytes] = {};
  return std::memcmp(slots + used, kZeros, workspace::kSlotsBytes - used) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool loadSeen = false;
  fuzz::CheckedRunOptions options;
  options.prepare = [&] { fuzz::WriteScratchFile("fuzz.dat", {reinterpret_cast<const char*>(data), size}); };
  options.atStep = [&] {
    if (BankHoldsFile(data, size)) {
      loadSeen = true;
    } else if (!BankIsEmpty()) {
      fuzz::Fail("after a load of a file of %zu bytes the bank holds neither the file nor what it held (lastSlot %u)",
                 size, workspace::SpriteBank.lastSlot);
    }
  };
  fuzz::RunOutcome outcome = fuzz::RunCheckedScript(kScript, options);
  if (outcome.exitCode != exit_codes::kConfirmedExit)
    fuzz::Fail("the load run ended with exit code %d, not with the confirmed exit", outcome.exitCode);
  // A file of whole sprites must have loaded.
  if (size >= 256 && !loadSeen) fuzz::Fail("a file of %zu bytes was not loaded", size);
  return 0;
}
