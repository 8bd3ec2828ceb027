// Writing a whole file so that a failure never destroys what was there: by
// a new file put in its place, or in place under a journal.
#pragma once

#include <cstdint>
#include <string>


namespace disk {

// Makes `size` bytes from `bytes` the whole contents of the file `name`.
// False when that could not be done, with errno telling why; an existing
// file of that name is then exactly as it was and nothing is left behind.
//
// A symbolic link is followed to its final target, which is written (and
// created when the link dangles); the link stays a link. The new contents go
// to a new file beside the target, made durable and put in its place, with
// the target's mode (and, run as root, its owner and group). A file with
// more than one name is written in place, so that every name sees the new
// contents, and so is a file beside which no new one can be made or
// written; the old contents are then put back if the write fails, and a
// journal (disk/save_journal.h) lets the next start finish a write that
// a kill cut short. A file with no write permission for anyone is
// read-only, for root too, and refused.
//
// Before it writes, the save finishes the cut-short writes of the file and
// removes what killed programs of the user's left in its directory. Within
// a WriteBatch, the name is made durable when the batch ends.
bool ReplaceContents(const std::string& name, const void* bytes, uint32_t size);

}  // namespace disk
