#include "commands/bank_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands/sprite_sheet.h"
#include "platform/save_journal.h"

namespace commands {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

enum class Want { Start, Whole };

// Reads up to `limit` bytes; `size` is the file's whole length. When the
// whole file is wanted, a longer one is refused before anything is read.
bool ReadStart(const std::string& path, uint64_t limit, Want want, std::string& contents, uint64_t& size,
               std::string& error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    error = "not a file that can be read";
    return false;
  }
  long length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    error = "not a file that can be read";
    return false;
  }
  size = static_cast<uint64_t>(length);
  if (want == Want::Whole && size > limit) {
    error = "the file is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " read here";
    return false;
  }
  contents.resize(static_cast<size_t>(std::min<uint64_t>(size, limit)));
  if (!contents.empty() && std::fread(contents.data(), 1, contents.size(), file.get()) != contents.size()) {
    error = std::ferror(file.get()) ? std::strerror(errno) : "the file changed while it was read";
    return false;
  }
  return true;
}

}  // namespace

BankFile BankOfBytes(const uint8_t* bytes, uint64_t size) {
  BankFile bank;
  bank.fileBytes = size;
  uint64_t kept = std::min<uint64_t>(size, BankFile::kMaxBankBytes);
  bank.sprites = files::LastSlotOfFileSize(static_cast<uint32_t>(kept)) + 1;
  bank.trailingBytes = size >= kSpriteBytes && size <= BankFile::kMaxBankBytes ? static_cast<int>(size % kSpriteBytes) : 0;
  bank.bytes.assign(static_cast<size_t>(bank.sprites) * kSpriteBytes, 0);
  if (kept > 0) std::memcpy(bank.bytes.data(), bytes, std::min<uint64_t>(kept, bank.bytes.size()));
  return bank;
}

bool ReadBankFile(const std::string& path, BankFile& bank, std::string& error) {
  // A save of this bank that a kill cut short is finished first.
  platform::dos::FinishCutShortWritesOf(path);
  std::string contents;
  uint64_t size = 0;
  if (!ReadStart(path, BankFile::kMaxBankBytes, Want::Start, contents, size, error)) return false;
  bank = BankOfBytes(reinterpret_cast<const uint8_t*>(contents.data()), size);
  return true;
}

bool ReadWholeFile(const std::string& path, uint64_t limit, std::string& contents, std::string& error) {
  uint64_t size = 0;
  return ReadStart(path, limit, Want::Whole, contents, size, error);
}

}  // namespace commands
