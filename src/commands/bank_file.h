// A bank file as the editor's load sees it, read without the editor, and
// the tools' other input files. Every input must be a regular file: a FIFO
// or a device is refused as "not a regular file" without waiting for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/sprite_file.h"

namespace commands {

// What tells one file from every other, whatever names it has.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct BankFile {
  uint64_t fileBytes = 0;
  // Sprites 0..lastSlot by the load's rule: the whole sprites of the file,
  // at most 254, and at least one (a file shorter than a sprite fills the
  // start of sprite 0).
  int sprites = 1;
  std::vector<uint8_t> bytes;  // sprites * 256, zero after the file's end
  // Bytes of a partial sprite after the last whole one; the load keeps them
  // in the slot after lastSlot, outside the bank in use.
  int trailingBytes = 0;
  FileIdentity identity;  // of the file that was read
  bool longerThanBank() const { return fileBytes > kMaxBankBytes; }
  static constexpr uint64_t kMaxBankBytes = files::MaxFileBytes;
};

// Reads at most the bank's 65,024 bytes of the file. False with a one-line
// reason.
bool ReadBankFile(const std::string& path, BankFile& bank, std::string& error);
// The same for bytes already in memory.
BankFile BankOfBytes(const uint8_t* bytes, uint64_t size);

// The whole contents of a file of at most `limit` bytes; a longer one is
// refused before anything is read. False with a one-line reason.
// `identity`, when asked for, receives the identity of the file read.
bool ReadWholeFile(const std::string& path, uint64_t limit, std::string& contents, std::string& error,
                   FileIdentity* identity = nullptr);

// The identity of the file that `path` names, links followed; none when
// there is no such file.
std::optional<FileIdentity> IdentityOfName(const std::string& path);

}  // namespace commands
