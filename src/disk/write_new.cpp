#include "disk/write_new.h"

namespace disk {

bool WriteDurably(Handle file, const void* bytes, uint32_t size) {
  uint32_t written = 0;
  return Write(file, bytes, size, written) && written == size && Commit(file);
}

NewFileResult WriteNew(const std::string& name, const void* bytes, uint32_t size, NameDurable durable) {
  RemoveLeftoverTemporaries(DirectoryPart(name));
  if (KindOf(name) != FileKind::Missing) return NewFileResult::NameTaken;
  bool unsupported = false;
  bool taken = false;
  bool ok = false;
  Handle file = CreateUnnamed(DirectoryPart(name), unsupported);
  if (file != kNoHandle) {
    ok = WriteDurably(file, bytes, size) && LinkUnnamed(file, name, taken);
    Close(file);  // durable and in place already: the close decides nothing
  } else if (unsupported) {
    // A hard link of the complete file, which never replaces a name.
    std::string temporary;
    file = CreateUnique(DirectoryPart(name), temporary);
    if (file == kNoHandle) return NewFileResult::Failed;
    ok = WriteDurably(file, bytes, size);
    ok = Close(file) && ok;
    bool noLinks = false;
    if (ok && !Link(temporary, name, taken, noLinks)) {
      // Where there are no hard links either, the complete file takes the
      // name by a rename, the name having been free a moment ago.
      ok = noLinks && KindOf(name) == FileKind::Missing && Rename(temporary, name);
    }
    Remove(temporary);
  }
  if (ok && durable == NameDurable::AtOnce) CommitDirectoryOf(name);
  if (ok && durable == NameDurable::WithTheBatch) CommitNamesOf(name);
  return ok ? NewFileResult::Written : taken ? NewFileResult::NameTaken : NewFileResult::Failed;
}

}  // namespace disk
