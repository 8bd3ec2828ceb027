// Which file the bank was last loaded from or saved to, and whether it holds
// work that is in no file: for the window's title and for keeping unsaved
// work when the program is stopped.
#pragma once

#include <string>

namespace workspace {

struct BankStatusT {
  std::string fileName;  // the last file loaded or saved; empty for a new bank
  bool changed = false;  // the bank differs from that file, as of the last key handled
};
extern BankStatusT BankStatus;

// Records that the bank as it is now is what the file `name` holds ("" for
// the empty bank at start-up).
void MarkBankStored(const std::string& name);
// True when the bank's file image (its slots 0..lastSlot) differs from the
// one last recorded.
bool BankDiffersFromStored();
// Brings BankStatus.changed up to date.
void NoteBankChanges();

void ResetBankStatus();

}  // namespace workspace
