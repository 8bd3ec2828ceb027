#include "platform/file_replace.h"

#include "platform/dos_files.h"

namespace platform::dos {

// The bytes go to a new file beside `name`, which is made durable and only
// then put in the place of `name`.
bool ReplaceFileContents(const std::string& name, const void* bytes, uint32_t size) {
  if (ExistsUnwritable(name)) return false;
  std::string directory = name.substr(0, name.rfind('/') + 1);
  std::string temporary;
  Handle file = CreateUnique(directory, temporary);
  if (file == kNoHandle) return false;
  uint32_t written = 0;
  bool ok = KeepPermissionsOf(name, file) && Write(file, bytes, size, written) && written == size && Commit(file);
  ok = Close(file) && ok;
  ok = ok && Rename(temporary, name);
  if (!ok) Remove(temporary);
  return ok;
}

}  // namespace platform::dos
