// The DOS file and directory services of the stand-in PC, on the host's
// file system. Names are handed over as they are: a name without a
// directory refers to the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::dos {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

// Opens an existing file for reading only (every load uses this, so that a
// read-only file loads).
Handle OpenForReading(const std::string& name);
// Opens an existing file for reading and writing.
Handle OpenForReadWrite(const std::string& name);
// Creates a file, or truncates an existing one to length 0.
Handle Create(const std::string& name);
// Creates a new file that must not exist yet.
Handle CreateNew(const std::string& name);
// Creates a new file under a name of its own choosing in `directory` ("" for
// the current directory, otherwise ending in '/'), like DOS's "create unique
// file"; `name` receives the name, with the directory. The file is made with
// the usual 0666 less the umask.
Handle CreateUnique(const std::string& directory, std::string& name);

bool FileSize(Handle file, uint32_t& size);
// Reads up to `count` bytes from the current position; `done` is how many
// arrived.
bool Read(Handle file, void* into, uint32_t count, uint32_t& done);
bool Write(Handle file, const void* from, uint32_t count, uint32_t& done);
// Makes what was written durable.
bool Commit(Handle file);
bool Close(Handle file);

bool Rename(const std::string& from, const std::string& to);
bool Remove(const std::string& name);
// True when `name` exists and may not be written (a read-only file, or
// something that is not a regular file).
bool ExistsUnwritable(const std::string& name);
// Gives the open file the permission bits of the regular file `like`, when
// there is one of that name (true when there is none).
bool KeepPermissionsOf(const std::string& like, Handle file);

// Attribute bits of the directory search mask.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrArchive = 0x20;

// The directory search. The pattern is "*" or "*.EXT" (any letter case of
// the extension matches); only regular files are reported (hidden ones,
// whose names begin with a dot, only when the mask has kAttrHidden), in name
// order. FindFirst starts again from the first match.
struct FindState {
  std::vector<std::string> matches;
  size_t next = 0;
};
bool FindFirst(const std::string& pattern, uint8_t attributes, FindState& state,
               std::string& name);
bool FindNext(FindState& state, std::string& name);

// Test seam: makes the next `count` calls of one operation fail, as a full
// disk or a failing device would.
enum class FileOp { Open, Create, Size, Read, Write, Commit, Close, Rename };
void InjectFault(FileOp op, int count = 1);
void ClearFaults();

// Test seam: while on, every open, create, rename and remove refuses a name
// with a directory part, so that a run driven by random input (a typed
// save name such as "/etc/x") can reach no file outside the current
// directory. ClearFaults turns it off.
void ConfineToCurrentDirectory(bool on);

// Closes every file that is still open. A run that ends from the middle of
// a load (a run-time error after the open) leaves its file open, as a DOS
// program leaves it to DOS to close its files when it ends; a new run in
// the same process starts with none open.
void CloseAllFiles();

}  // namespace platform::dos
