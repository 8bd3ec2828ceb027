#include "disk/file_replace.h"

#include <cstdio>
#include <cerrno>
#include <new>
#include <vector>

#include "disk/files.h"
#include "disk/save_journal.h"
#include "disk/write_new.h"

namespace disk {

namespace {

// A new file with the whole contents, made durable and still open: unnamed
// where the file system can do that, so that nothing is left behind if the
// program is killed; otherwise under a temporary name.
struct NewFile {
  Handle handle = kNoHandle;
  std::string temporary;  // empty while the file has no name
};

void Discard(NewFile& made) {
  Close(made.handle);
  if (!made.temporary.empty()) Remove(made.temporary);
}

bool PrepareBeside(const std::string& target, const void* bytes, uint32_t size, NewFile& made) {
  std::string directory = DirectoryPart(target);
  bool unsupported = false;
  made.handle = CreateUnnamed(directory, unsupported);
  if (made.handle == kNoHandle && unsupported) made.handle = CreateUnique(directory, made.temporary);
  if (made.handle == kNoHandle) return false;
  if (KeepOwnerAndModeOf(target, made.handle) && WriteDurably(made.handle, bytes, size)) return true;
  Discard(made);
  return false;
}

// Puts the prepared file in the place of `target` and closes it. An unnamed
// file is linked in: straight under the target's name when there is none,
// otherwise under a temporary name, renamed over the target at once so that
// the name exists only for that moment. Its contents are durable already,
// so once it is in place the close decides nothing.
bool PutInPlace(NewFile& made, const std::string& target, bool targetExists) {
  if (made.temporary.empty()) {
    bool taken = targetExists;
    bool placed = !targetExists && LinkUnnamed(made.handle, target, taken);
    // A name that appeared meanwhile is replaced like one that was there.
    if (!placed && taken && LinkUnique(made.handle, DirectoryPart(target), made.temporary)) {
      placed = Rename(made.temporary, target);
      if (!placed) Remove(made.temporary);
    }
    Close(made.handle);
    return placed;
  }
  bool ok = Close(made.handle) && Rename(made.temporary, target);
  if (!ok) Remove(made.temporary);
  return ok;
}

// Writes `old` back over the open file; true when it is all there again.
bool PutBack(Handle file, const std::vector<uint8_t>& old) {
  uint32_t size = static_cast<uint32_t>(old.size());
  uint32_t written = 0;
  bool back = Rewind(file) && Write(file, old.data(), size, written) && written == size;
  back = Truncate(file, size) && back;
  return Commit(file) && back;
}

// Nowhere could take the journal (both directories closed to writing or
// full, a file too large to journal): the user hears that this write is
// open to a kill.
void SayUnjournaled(const std::string& target) {
  std::fprintf(stderr, "sprite16: saving %s in place with no journal: a kill during the save would tear it\n",
               AbsoluteName(target).c_str());
  std::fflush(stderr);
}

// Overwrites the file itself, under the lock that keeps another sprite16
// from writing it at the same time. The old contents are kept in memory to
// put them back if any step fails, and the write is journaled first, so
// that a kill in the middle does not leave the file torn: the next sprite16
// finishes it.
bool WriteInPlace(const std::string& target, const void* bytes, uint32_t size) {
  Handle file = OpenForWriting(target);
  if (file == kNoHandle) return false;
  // Without the lock (another program holds it for long) the write goes
  // ahead, as any other program's would.
  LockForWriting(file);
  std::vector<uint8_t> old;
  uint32_t oldSize = 0, got = 0;
  bool ok = FileSize(file, oldSize);
  try {
    if (ok) old.resize(oldSize);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  ok = ok && Read(file, old.data(), oldSize, got) && got == oldSize;
  if (!ok) {
    Close(file);
    return false;
  }
  Journal journal = BeginJournal(target, file, old, bytes, size);
  if (journal.empty()) SayUnjournaled(target);
  uint32_t written = 0;
  if (Rewind(file) && Write(file, bytes, size, written) && written == size && Truncate(file, size) && Commit(file)) {
    EndJournal(journal);
    Close(file);  // durable already: the close decides nothing
    return true;
  }
  // Put back whole, the file needs its journal no more; otherwise the next
  // start finishes the write that was asked for.
  if (PutBack(file, old)) EndJournal(journal);
  Close(file);
  return false;
}

bool Replace(const std::string& name, const void* bytes, uint32_t size) {
  std::string target;
  if (!FinalName(name, target)) return false;
  TidyBeforeWriting(target);
  FileKind kind = KindOf(target);
  if (kind != FileKind::Missing && kind != FileKind::Regular) return false;
  bool exists = kind == FileKind::Regular;
  if (exists && !MayWrite(target)) return false;
  // Every name of the file must see the new contents, and a directory that
  // keeps every name would keep the temporary one too.
  if (exists && (NameCount(target) > 1 || DirectoryKeepsEveryName(target)))
    return WriteInPlace(target, bytes, size);
  NewFile made;
  if (PrepareBeside(target, bytes, size, made) && PutInPlace(made, target, exists)) {
    CommitNamesOf(target);
    return true;
  }
  // No room or no permission for a new file beside it, or a new file that
  // could not take the old one's owner and group: the file itself may still
  // be written.
  return exists && WriteInPlace(target, bytes, size);
}

}  // namespace

bool ReplaceContents(const std::string& name, const void* bytes, uint32_t size) { return Replace(name, bytes, size); }

}  // namespace disk
