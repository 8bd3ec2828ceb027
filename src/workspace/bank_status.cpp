#include "workspace/bank_status.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "workspace/bank.h"

namespace workspace {

BankStatusT BankStatus;

namespace {

// The file image last recorded. Kept in the program's own memory, not in
// the heap of the PC the editor runs on, whose size the editor's blocks
// were laid out for.
std::vector<uint8_t> Stored;

}  // namespace

void MarkBankStored(const platform::dos::FileName& name) {
  BankStatus.fileName = name;
  BankStatus.changed = false;
  Stored.assign(workspace::SpriteBank.slots, workspace::SpriteBank.slots + workspace::BankImageBytes());
}

bool BankDiffersFromStored() {
  // Until start-up records the empty bank there is no work to lose.
  if (workspace::SpriteBank.slots == nullptr || Stored.empty()) return false;
  return Stored.size() != workspace::BankImageBytes() ||
         std::memcmp(Stored.data(), workspace::SpriteBank.slots, Stored.size()) != 0;
}

void NoteBankChanges() { BankStatus.changed = BankDiffersFromStored(); }

void ResetBankStatus() {
  BankStatus = BankStatusT{};
  Stored.clear();
}

}  // namespace workspace
