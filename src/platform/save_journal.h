// The journal of an in-place write: a write over the file itself (a file
// with more than one name, one in a directory that takes no new name) is
// first recorded whole, new contents and old, with the file's identity, in
// a journal file that is made durable before the file is touched and
// removed once the file is. A program killed in the middle leaves the
// journal, and the next sprite16 finishes the write from it.
//
// The journal goes to the file's own directory when that can hold one (it
// can take a new name and remove it again), otherwise to the state
// directory of the user's (JournalDirectory). Where neither can take it (a
// full disk, no such directory may be made) the write goes ahead without.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace platform::dos {

// $XDG_STATE_HOME/sprite16/, or ~/.local/state/sprite16/ without it; empty
// when there is no home to put it in.
std::string JournalDirectory();

// Records the write of `size` bytes from `bytes` over the open file `file`,
// whose final name is `target` and whose contents are `old` now. Gives the
// journal's name; empty when no journal could be written.
std::string BeginJournal(const std::string& target, Handle file, const std::vector<uint8_t>& old,
                         const void* bytes, uint32_t size);
// The write is complete and durable (or undone): forgets its journal.
void EndJournal(const std::string& journal);

// Finishes every write cut short that a journal of this user's in
// `directory` (as for CreateUnnamed) records, and says so on standard error
// in a line each. A journal whose file has changed since, or is gone, is
// kept and named, never applied; one whose write is going on now (its file
// is locked) is left alone. With `only`, just the journals of that file.
void FinishCutShortWrites(const std::string& directory, const FileIdentity* only = nullptr);
// The same for the current directory and the journal directory (at a
// start), and for the directory of `name` and the journal directory,
// journals of that file only (before it is loaded or saved).
void FinishCutShortWritesAtStart();
void FinishCutShortWritesOf(const FileName& name);
// Before `target` is written: the leftover temporary files of its directory
// removed (RemoveLeftoverTemporaries) and the cut-short writes of the file
// finished (FinishCutShortWritesOf), with one look at the directory.
void TidyBeforeWriting(const std::string& target);

}  // namespace platform::dos
