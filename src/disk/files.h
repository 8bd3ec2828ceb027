// The file and directory calls on the host's file system that a safe write
// is made of, on the host's own names: no code page, no DOS, nothing of the
// program. A name without a directory refers to the current directory. No
// call ever waits for another program: a FIFO or a device is never opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fault injection and confinement, which every call below obeys.
#include "disk/file_service_hooks.h"

namespace disk {

using Handle = int;
inline constexpr Handle kNoHandle = -1;

// Opens an existing regular file for reading only (every load uses this, so
// that a read-only file loads). A front end that brings a file's bytes in
// only when it is opened is asked first (BeforeOpening).
Handle OpenForReading(const std::string& name);
// Opens an existing regular file for reading and writing, to change it in
// place.
Handle OpenForWriting(const std::string& name);
// Creates a file with no name in `directory` ("" for the current directory,
// otherwise ending in '/'), made with the usual 0666 less the umask; it
// vanishes when closed unless LinkUnnamed gives it a name. `unsupported`
// tells that the file system cannot make such files (try CreateUnique).
Handle CreateUnnamed(const std::string& directory, bool& unsupported);
// Gives the unnamed file `file` the name `name`, which must not exist yet
// (`taken` tells that it did).
bool LinkUnnamed(Handle file, const std::string& name, bool& taken);
// Creates a new file under a name of its own choosing in `directory` (as
// above); `name` receives the name, with
// the directory. The file is made with the usual 0666 less the umask.
Handle CreateUnique(const std::string& directory, std::string& name);
// Gives the unnamed file `file` a name of its own choosing in `directory`,
// as CreateUnique chooses it; `name` receives the name.
bool LinkUnique(Handle file, const std::string& directory, std::string& name);
// How the name of every file the services make for their own use begins
// (temporary files, save journals), so that one look at a directory finds
// them all.
inline constexpr const char* kOwnFilePrefix = ".sprite16-";
// Removes the temporary files that CreateUnique and LinkUnique named in
// `directory` (as above) for this user and whose program no longer runs:
// what a program killed in the middle of a write left behind. Within a
// WriteBatch, once a directory.
void RemoveLeftoverTemporaries(const std::string& directory);
// The names in `directory` that begin with kOwnFilePrefix, for the looks
// for what killed programs left; within a WriteBatch, as the batch's first
// look at that directory found them.
std::vector<std::string> OwnFilesIn(const std::string& directory);
// True the first time in a WriteBatch that `directory`'s leftover temporary
// files are asked to be removed (always true outside a batch).
bool FirstTidyOf(const std::string& directory);

// One run of a tool, which may read and write thousands of files in a
// few directories. While it lives, each directory is looked at once for what
// killed programs left there (the first look's names serve the later ones:
// a journal that appears meanwhile is one of a write going on now), and the
// names of the files written (CommitNamesOf) are made durable when it ends,
// once a directory, instead of after every file. A program that runs for
// hours (the editor) holds none: its looks are hours apart.
class WriteBatch {
 public:
  WriteBatch();
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
};
// The same for one name found in `directory`: nothing unless it is such a
// temporary file (so that one look at a directory serves more than one job).
void RemoveIfLeftoverTemporary(const std::string& directory, const std::string& name);
// The directory part of `name`: "" or a path ending in '/'.
std::string DirectoryPart(const std::string& name);

bool FileSize(Handle file, uint32_t& size);
// Reads up to `count` bytes from the current position; `done` is how many
// arrived.
bool Read(Handle file, void* into, uint32_t count, uint32_t& done);
bool Write(Handle file, const void* from, uint32_t count, uint32_t& done);
// Goes back to the start of the file.
bool Rewind(Handle file);
// Cuts the file, or lengthens it with zeros, to `size` bytes.
bool Truncate(Handle file, uint32_t size);
// Makes what was written durable.
bool Commit(Handle file);
bool Close(Handle file);

bool Rename(const std::string& from, const std::string& to);
// Gives the file `from` the further name `to`, which must not exist yet
// (`taken` tells that it did; `unsupported` that the file system has no
// hard links).
bool Link(const std::string& from, const std::string& to, bool& taken, bool& unsupported);
bool Remove(const std::string& name);
// Makes the names in the directory that holds `name` durable (a rename, a
// new file).
void CommitDirectoryOf(const std::string& name);
// The same for a file that was written whole, which nothing else waits
// for: within a WriteBatch, when the batch ends.
void CommitNamesOf(const std::string& name);

// What a name is, without opening it and without following a symbolic link.
enum class FileKind { Missing, Regular, Link, Other };
FileKind KindOf(const std::string& name);
// Follows symbolic links from `name` to the name they end at (which need
// not exist); `name` itself when it is no link. False for a loop or a chain
// too long to follow, and where the kernel's link protection would refuse
// the chain: a link in a sticky directory that anyone may write (such as
// /tmp) is followed only when it belongs to this user or to the
// directory's owner, and never to a name that does not exist yet. False
// with errno telling why.
bool FinalName(const std::string& name, std::string& target);
// True when the regular file `name` may be written by this user. A file
// with no write permission for anyone is read-only for root too (EACCES).
bool MayWrite(const std::string& name);
// The number of names the regular file `name` has (hard links).
unsigned NameCount(const std::string& name);
// True when the directory holding `name` lets files be added but not
// replaced or removed (append-only or immutable).
bool DirectoryKeepsEveryName(const std::string& name);
// Gives the open file the owner, group, permission bits, user.* attributes
// and access ACL of the regular file `like` (true when there is none). False when it cannot: a user other
// than root cannot give a file away, nor a group that is not the user's,
// so such a file must be written in place to keep them.
bool KeepOwnerAndModeOf(const std::string& like, Handle file);

// What tells one file from every other: its device and inode, and its
// length.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t size = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool IdentityOf(Handle file, FileIdentity& identity);
// The same of the regular file `name` (followed if a link); false when it is no regular file or the confinement refuses it.
bool StatIdentity(const std::string& name, FileIdentity& identity);
// Takes the advisory lock that every in-place write of sprite16 holds, so
// that two programs never write one file at once. Waits for another
// holder a moment only; false when the lock could not be had.
bool LockForWriting(Handle file);
// `name` from the root: the current directory put before a relative name.
std::string AbsoluteName(const std::string& name);
// True when the regular file `name` (not followed if a link) belongs to this
// user.
bool OwnedByUser(const std::string& name);
// True when `name` begins with `prefix` and ends with `suffix`, the two not overlapping.
bool BeginsAndEnds(const std::string& name, const std::string& prefix, const std::string& suffix);
// The names in `directory` (as for CreateUnnamed) that begin with `prefix`
// and end with `suffix`, sorted; none when it cannot be read.
std::vector<std::string> NamesIn(const std::string& directory, const std::string& prefix,
                                 const std::string& suffix);
// Makes the directory `path` and the ones above it that are missing, each
// open to this user only; true when it is there.
bool MakeDirectories(const std::string& path);

// Closes every file that is still open: what a run that ended in the middle
// of a load or a write left open.
void CloseAllFiles();

}  // namespace disk
