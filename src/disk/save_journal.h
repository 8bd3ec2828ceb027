// The journal of an in-place write: a write over the file itself (a file
// with more than one name, one in a directory that takes no new name) is
// first recorded whole, new contents and old, with the file's identity and
// a checksum of it all, in a journal file that is made durable before the
// file is touched and removed once the file is. A program killed in the
// middle leaves the journal, and the next sprite16 finishes the write from
// it.
//
// The journal goes to the file's own directory when that can hold one (it
// can take a new name and remove it again), otherwise to the state
// directory of the user's (JournalDirectory). Where neither can take it (a
// full disk, no such directory may be made) the write goes ahead without.
//
// A journal is trusted only as far as its owner is: only a regular file of
// the user's own, no larger than a journal can be, is read at all (checked
// on the open file, never by a look at the name before), one whose checksum
// does not match is never applied, and a journal beside a file only ever
// writes a file of that directory that the user owns and may write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/files.h"

namespace disk {

// The largest file whose in-place write is journaled, old or new: the
// largest the program writes (a whole bank of 254 sprites of 256 bytes). Larger writes go ahead without a
// journal, and nothing larger than the journal of such a write is read as
// one.
inline constexpr uint32_t kLargestJournaledFile = 65024;

// $XDG_STATE_HOME/sprite16/, or ~/.local/state/sprite16/ without it; empty
// when there is no home to put it in.
std::string JournalDirectory();

// A journal written, by its name and the file it is, so that it is removed
// only while that name is still that file.
struct Journal {
  std::string name;  // empty when there is none
  uint64_t device = 0, inode = 0;
  bool empty() const { return name.empty(); }
};

// Records the write of `size` bytes from `bytes` over the open file `file`,
// whose final name is `target` and whose contents are `old` now. Gives the
// journal; an empty one when none could be written.
Journal BeginJournal(const std::string& target, Handle file, const std::vector<uint8_t>& old, const void* bytes,
                     uint32_t size);
// The write is complete and durable (or undone): forgets its journal.
void EndJournal(const Journal& journal);

// Finishes every write cut short that a journal of this user's in
// `directory` (as for CreateUnnamed) records, and says so on standard error
// in a line each. A journal whose file has changed since, or is gone, or
// that does not check, is kept and named, never applied; one whose write is
// going on now (its file is locked) is left alone; another user's is never
// read. With `only`, just the journals of that file.
void FinishCutShortWrites(const std::string& directory, const FileIdentity* only = nullptr);
// The same for the current directory and the journal directory (at a
// start), and for the directory of `name` and the journal directory,
// journals of that file only (before it is loaded or saved).
void FinishCutShortWritesAtStart();
void FinishCutShortWritesOf(const std::string& name);
// Before `target` is written: the leftover temporary files of its directory
// removed (RemoveLeftoverTemporaries) and the cut-short writes of the file
// finished (FinishCutShortWritesOf), with one look at the directory.
void TidyBeforeWriting(const std::string& target);

}  // namespace disk
