// A bank file as the editor's load sees it, read without the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/sprite_file.h"

namespace commands {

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
  bool longerThanBank() const { return fileBytes > kMaxBankBytes; }
  static constexpr uint64_t kMaxBankBytes = files::kMaxFileBytes;
};

// Reads at most the bank's 65,024 bytes of the file. False with a one-line
// reason.
bool ReadBankFile(const std::string& path, BankFile& bank, std::string& error);
// The same for bytes already in memory.
BankFile BankOfBytes(const uint8_t* bytes, uint64_t size);

// The whole contents of a file of at most `limit` bytes. False with a
// one-line reason.
bool ReadWholeFile(const std::string& path, uint64_t limit, std::string& contents, std::string& error);

}  // namespace commands
