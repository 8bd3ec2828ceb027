// In-place saves journaled and cut short as a kill leaves them, for the
// tests of the journal's replay and of the trust put in a journal.
#pragma once

#include <cstddef>
#include <string>

#include "support/file_checks.h"
#include "support/script_run.h"

namespace testing_support {

// A bank's contents before the save, and those the save writes.
inline const std::string kOld = BankPattern(5120, 1);
inline const std::string kNew = BankPattern(2048, 2);

// Journals the write of `after` over `bank` (which holds `before`), as an
// in-place save does, and gives the journal's name.
std::string JournalTheSave(const std::string& bank = "bank.dat", const std::string& before = kOld,
                           const std::string& after = kNew);

// What a kill can leave of `bank`: the first `written` bytes of kNew over
// the old contents, cut to kNew's length or not yet.
void WritePartly(const std::string& bank, size_t written, bool truncated = false);

// bank.dat holding `contents`, with a second name other.dat (so that a
// save writes it in place). Call it inside ASSERT_NO_FATAL_FAILURE.
void BankWithSecondName(const ScratchDirectory& dir, const std::string& contents = kOld);

// bank.dat holding kOld, with a second name other.dat, and its save of
// kNew journaled (the journal's name in `journal`) and cut short after
// `written` bytes. Call it inside ASSERT_NO_FATAL_FAILURE.
void CutShortSaveOfBank(const ScratchDirectory& dir, size_t written, std::string& journal, bool truncated = false);

}  // namespace testing_support
