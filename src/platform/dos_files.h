// The DOS file and directory services of the stand-in PC, over the disk's
// calls (disk/files.h). Every service that takes a name (open, find, the
// whole-file write, the new file, the finish of cut-short writes) takes a
// FileName (platform/dos_names.h) and hands the disk the host's bytes it
// stands for, and the front end is told after a whole-file write. A name without a directory refers to the
// current directory. No call ever waits for another program: a FIFO or a
// device is never opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/files.h"
#include "disk/write_new.h"
#include "platform/dos_names.h"

namespace platform::dos {

using disk::Handle;
using disk::kNoHandle;

// Opens an existing regular file for reading only (every load uses this, so
// that a read-only file loads).
Handle OpenForReading(const FileName& name);
// Opens an existing regular file for reading and writing, to change it in
// place.
Handle OpenForWriting(const FileName& name);
// The transfers on an open handle, as the disk does them.
using disk::Commit;
using disk::FileSize;
using disk::Read;
using disk::Rewind;
using disk::Truncate;
using disk::Write;
using disk::Close;

// Makes `size` bytes from `bytes` the whole contents of the file `name`, as
// disk::ReplaceContents does, and then tells the front end. False when that
// could not be done, with errno telling why.
bool ReplaceFileContents(const FileName& name, const void* bytes, uint32_t size);
using disk::NewFileResult;
// Writes a new file `name`, never over an existing one, as disk::WriteNew
// does, and then tells the front end; a failure (errno tells why) leaves
// nothing behind. Within a disk::WriteBatch, its name is made durable when
// the batch ends.
NewFileResult WriteNewFile(const FileName& name, const void* bytes, uint32_t size);
// Before the file `name` is loaded or saved: the writes of it that a kill
// cut short finished (disk::FinishCutShortWritesOf).
void FinishCutShortWritesOf(const FileName& name);

// Attribute bits of the directory search mask.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrArchive = 0x20;

// The directory search. The pattern is "*" or "*.EXT" (any letter case of
// the extension matches); only regular files are reported (hidden ones,
// whose names begin with a dot, only when the mask has kAttrHidden), in name
// order. FindFirst starts again from the first match. Each name found is
// the host's (FileName::OfHost): shown in the program's code page, it opens
// the file it was found as.
struct FindState {
  std::vector<std::string> matches;  // the host's names
  size_t next = 0;
};
bool FindFirst(const std::string& pattern, uint8_t attributes, FindState& state, FileName& name);
bool FindNext(FindState& state, FileName& name);

// Closes every file that is still open. A run that ends from the middle of
// a load (a run-time error after the open) leaves its file open, as a DOS
// program leaves it to DOS to close its files when it ends; a new run in
// the same process starts with none open.
using disk::CloseAllFiles;

}  // namespace platform::dos
