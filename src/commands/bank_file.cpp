#include "commands/bank_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands/sprite_sheet.h"
#include "platform/dos_files.h"

namespace commands {

namespace {

FileIdentity IdentityOfStatus(const struct stat& status) {
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

class InputFile {
 public:
  // Also closes the descriptor when Open got one but then refused the file.
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Opens a regular file for reading. O_NONBLOCK keeps the open of a FIFO
  // from waiting for a writer; the check after it refuses FIFOs and
  // devices, whose reads could wait or never end.
  bool Open(const std::string& path, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
      // A socket cannot be opened at all (ENXIO): it is refused as any other
      // file that is not a regular one.
      const int failed = errno;
      struct stat status {};
      error = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) ? "not a regular file"
                                                                             : std::strerror(failed);
      return false;
    }
    if (::fstat(fd_, &status_) != 0) {
      error = std::strerror(errno);
      return false;
    }
    if (!S_ISREG(status_.st_mode)) {
      error = "not a regular file";
      return false;
    }
    if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
      error = std::strerror(errno);
      return false;
    }
    return true;
  }

  uint64_t size() const { return static_cast<uint64_t>(status_.st_size); }
  FileIdentity identity() const { return IdentityOfStatus(status_); }

  // Reads up to `count` bytes, fewer only at the file's end.
  bool Read(std::string& contents, size_t count, std::string& error) {
    contents.resize(count);
    size_t done = 0;
    // read() may return fewer bytes than asked or be interrupted, so it is repeated until `count`
    // bytes are in or it gives 0 at the file's end.
    while (done < count) {
      ssize_t n = ::read(fd_, contents.data() + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        return false;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    contents.resize(done);
    return true;
  }

 private:
  int fd_ = -1;
  struct stat status_ {};
};

std::string TooLong(uint64_t size, uint64_t limit) {
  return "the file is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " read here";
}

}  // namespace

// A file of 600 bytes gives 2 sprites: 512 bytes are copied, and the other 88 are only counted in
// trailingBytes.
BankFile BankOfBytes(const uint8_t* bytes, uint64_t size) {
  BankFile bank;
  bank.fileBytes = size;
  uint64_t kept = std::min<uint64_t>(size, BankFile::kMaxBankBytes);
  bank.sprites = files::LastSlotOfFileSize(static_cast<uint32_t>(kept)) + 1;
  // Zero for a file shorter than one sprite, whose bytes all go into sprite 0, and for one longer
  // than a bank, whose excess is told by longerThanBank().
  bank.trailingBytes = size >= kSpriteBytes && size <= BankFile::kMaxBankBytes ? static_cast<int>(size % kSpriteBytes) : 0;
  bank.bytes.assign(static_cast<size_t>(bank.sprites) * kSpriteBytes, 0);
  // The copy stops at the smaller of the two sizes: 100 bytes fill the start of sprite 0 and leave
  // 156 zeros. With nothing to copy, `bytes` may be null.
  if (kept > 0) std::memcpy(bank.bytes.data(), bytes, std::min<uint64_t>(kept, bank.bytes.size()));
  return bank;
}

bool ReadBankFile(const std::string& path, BankFile& bank, std::string& error) {
  // A save of this bank that a kill cut short is finished first.
  platform::dos::FinishCutShortWritesOf(platform::dos::FileName::OfHost(path));
  InputFile file;
  std::string contents;
  if (!file.Open(path, error)) return false;
  const uint64_t size = file.size();
  const size_t wanted = static_cast<size_t>(std::min(size, BankFile::kMaxBankBytes));
  if (!file.Read(contents, wanted, error)) return false;
  if (contents.size() != wanted) {
    error = "the file changed while it was read";
    return false;
  }
  bank = BankOfBytes(reinterpret_cast<const uint8_t*>(contents.data()), size);
  bank.identity = file.identity();
  return true;
}

bool ReadWholeFile(const std::string& path, uint64_t limit, std::string& contents, std::string& error,
                   FileIdentity* identity) {
  InputFile file;
  contents.clear();
  if (!file.Open(path, error)) return false;
  if (file.size() > limit) {
    error = TooLong(file.size(), limit);
    return false;
  }
  // One byte more than its length tells a file that grew meanwhile.
  if (!file.Read(contents, static_cast<size_t>(file.size()) + 1, error)) return false;
  if (contents.size() != file.size()) {
    contents.clear();
    error = "the file changed while it was read";
    return false;
  }
  if (identity != nullptr) *identity = file.identity();
  return true;
}

// Any failure of stat gives none, not only a missing file.
std::optional<FileIdentity> IdentityOfName(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOfStatus(status);
}

}  // namespace commands
