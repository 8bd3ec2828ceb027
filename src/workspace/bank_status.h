// Which file the bank was last loaded from or saved to, and whether it holds
// work that is in no file: for the window's title and for keeping unsaved
// work when the program is stopped.
#pragma once

#include "platform/dos_names.h"

namespace workspace {

struct BankStatusT {
  // The last file loaded or saved; empty for a new bank. Its host() is the
  // file's own name on the host, for a front end to show or look up.
  platform::dos::FileName fileName;
  bool changed = false;  // the bank differs from that file, as of the last key handled
};
extern BankStatusT BankStatus;

// Records that the bank as it is now is what the file `name` holds ("" for
// the empty bank at start-up).
void MarkBankStored(const platform::dos::FileName& name);
// True when the bank's file image (its slots 0..lastSlot) differs from the
// one last recorded.
bool BankDiffersFromStored();
// Brings BankStatus.changed up to date.
void NoteBankChanges();

void ResetBankStatus();

}  // namespace workspace
