// Writing a file that must not exist yet, whole or not at all: the tools'
// outputs without --force, rescue files and save journals.
#pragma once

#include <cstdint>
#include <string>

#include "disk/files.h"

namespace disk {

// Writes `size` bytes and makes them durable; false when any of it failed.
bool WriteDurably(Handle file, const void* bytes, uint32_t size);

enum class NewFileResult { Written, NameTaken, Failed };
// When the new name is made durable: at once (a journal, which must be
// there before the write it records begins), or as CommitNamesOf does.
enum class NameDurable { AtOnce, WithTheBatch };
// Writes `size` bytes from `bytes` to a new file `name`, never over an
// existing one (NameTaken); the file appears only when complete and
// durable, and a failure leaves nothing behind.
NewFileResult WriteNew(const std::string& name, const void* bytes, uint32_t size, NameDurable durable);

}  // namespace disk
