#include "disk/save_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "disk/write_new.h"

namespace disk {

namespace {

// ".sprite16-DEVICE-INODE.journal", or with "-N" before the suffix when
// that name is taken by a journal that was kept.
constexpr const char* kJournalPrefix = kOwnFilePrefix;
constexpr const char* kJournalSuffix = ".journal";
constexpr int kJournalNamesPerFile = 10;
// The first line: this magic, then the device, the inode, the old size, the
// new size and the length of the file's name; then the name, the old
// contents and the new; last the CRC-32 of all that before it, in eight
// hexadecimal digits and a newline.
constexpr const char* kMagic = "sprite16 journal 2";
// The journals of the sprite16 before, which had no checksum: kept, never
// applied, since nothing shows them whole.
constexpr const char* kOlderMagic = "sprite16 journal 1";
constexpr size_t kLongestFirstLine = 200;
constexpr size_t kChecksumBytes = 9;
// The largest journal there can be: the longest first line and name, and
// the old and the new contents of the largest file journaled.
constexpr uint64_t kLargestJournal =
    kLongestFirstLine + 1 + PATH_MAX + 2 * uint64_t{kLargestJournaledFile} + kChecksumBytes;

// Open for as long as it lives.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A journal's open: never through a link, never waiting on a FIFO.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) of a C string
// put before a temporary std::string.
std::string JournalStem(const FileIdentity& file) {
  std::string stem = kJournalPrefix;
  stem += std::to_string(file.device);
  stem += '-';
  stem += std::to_string(file.inode);
  return stem;
}

std::string JournalName(const std::string& directory, const FileIdentity& file, int number) {
  std::string name = directory + JournalStem(file);
  if (number != 0) {
    name += '-';
    name += std::to_string(number);
  }
  return name + kJournalSuffix;
}

struct Record {
  FileIdentity file;  // as it was before the write
  std::string target;
  std::vector<uint8_t> old, now;
};

std::vector<uint8_t> Encode(const Record& r) {
  std::string head = std::string(kMagic) + " " + std::to_string(r.file.device) + " " + std::to_string(r.file.inode) +
                     " " + std::to_string(r.old.size()) + " " + std::to_string(r.now.size()) + " " +
                     std::to_string(r.target.size()) + "\n" + r.target;
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), r.old.begin(), r.old.end());
  bytes.insert(bytes.end(), r.now.begin(), r.now.end());
  char checksum[kChecksumBytes + 1];
  std::snprintf(checksum, sizeof checksum, "%08x\n", static_cast<unsigned>(Crc32(bytes.data(), bytes.size())));
  bytes.insert(bytes.end(), checksum, checksum + kChecksumBytes);
  return bytes;
}

enum class Reading { Whole, NoJournal, Older, Damaged };

bool BeginsWith(const std::vector<uint8_t>& bytes, const std::string& text) {
  return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// The checksum at the end of `bytes`, when it is eight hexadecimal digits
// and a newline.
bool StoredChecksum(const std::vector<uint8_t>& bytes, uint32_t& checksum) {
  if (bytes.size() < kChecksumBytes || bytes.back() != '\n') return false;
  checksum = 0;
  for (size_t i = bytes.size() - kChecksumBytes; i < bytes.size() - 1; ++i) {
    uint8_t b = bytes[i];
    int digit = b >= '0' && b <= '9' ? b - '0' : b >= 'a' && b <= 'f' ? b - 'a' + 10 : -1;
    if (digit < 0) return false;
    checksum = checksum << 4 | static_cast<uint32_t>(digit);
  }
  return true;
}

Reading Decode(const std::vector<uint8_t>& bytes, Record& r) {
  if (BeginsWith(bytes, std::string(kOlderMagic) + " ")) return Reading::Older;
  std::string magic = std::string(kMagic) + " ";
  if (!BeginsWith(bytes, magic)) return Reading::NoJournal;
  uint32_t stored = 0;
  if (!StoredChecksum(bytes, stored)) return Reading::Damaged;
  size_t body = bytes.size() - kChecksumBytes;
  if (Crc32(bytes.data(), body) != stored) return Reading::Damaged;
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const void* newline = std::memchr(text, '\n', std::min(body, kLongestFirstLine));
  if (newline == nullptr) return Reading::NoJournal;
  std::string head(text, static_cast<const char*>(newline));
  unsigned long long device = 0, inode = 0, oldSize = 0, newSize = 0, nameLength = 0;
  int n = 0;
  if (std::sscanf(head.c_str() + magic.size(), "%llu %llu %llu %llu %llu%n", &device, &inode, &oldSize, &newSize,
                  &nameLength, &n) != 5 ||
      magic.size() + static_cast<size_t>(n) != head.size())
    return Reading::NoJournal;
  size_t at = head.size() + 1;
  if (nameLength == 0 || oldSize > kLargestJournaledFile || newSize > kLargestJournaledFile ||
      body - at != nameLength + oldSize + newSize)
    return Reading::NoJournal;
  r.file = FileIdentity{device, inode, static_cast<uint32_t>(oldSize)};
  r.target.assign(text + at, nameLength);
  at += nameLength;
  r.old.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + oldSize));
  at += oldSize;
  r.now.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(body));
  return Reading::Whole;
}

// The first `size` bytes of the open file, from its start.
bool ReadAll(Handle file, uint32_t size, std::vector<uint8_t>& bytes) {
  uint32_t got = 0;
  bool ok = Rewind(file);
  try {
    if (ok) bytes.resize(size);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  return ok && Read(file, bytes.data(), size, got) && got == size;
}

// True when `name` is one of the journal names of the file whose stem is
// `stem`: the stem, then nothing or "-N", then the suffix.
bool JournalOf(const std::string& name, const std::string& stem) {
  size_t end = name.size() - std::strlen(kJournalSuffix);
  if (name.compare(0, stem.size(), stem) != 0 || end < stem.size()) return false;
  if (end == stem.size()) return true;
  if (name[stem.size()] != '-' || end == stem.size() + 1) return false;
  for (size_t i = stem.size() + 1; i < end; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// True when `now` is what the cut-short write can have left: every byte the
// new one or the old one (or zero where the file had none yet), at one of
// the lengths the write passes through (the old one, growing as far as the
// new bytes reached, then the new one).
bool LeftByTheWrite(const std::vector<uint8_t>& now, const Record& r) {
  size_t oldSize = r.old.size(), newSize = r.now.size();
  size_t size = now.size();
  if (size != newSize && (size < oldSize || size > std::max(oldSize, newSize))) return false;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = now[i];
    bool fits = (i < newSize && b == r.now[i]) || (i < oldSize ? b == r.old[i] : b == 0);
    if (!fits) return false;
  }
  return true;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "sprite16: %s\n", line.c_str());
  std::fflush(stderr);
}

// The kept journals named already: a start and the load after it name each
// once.
std::set<std::string>& Named() {
  static std::set<std::string> named;
  return named;
}

void SayKept(const std::string& journal, const std::string& why) {
  if (!Named().insert(AbsoluteName(journal)).second) return;
  Say("kept " + journal + ": " + why);
}

bool Overwrite(Handle file, const std::vector<uint8_t>& bytes) {
  uint32_t size = static_cast<uint32_t>(bytes.size()), written = 0;
  return Rewind(file) && Write(file, bytes.data(), size, written) && written == size && Truncate(file, size) &&
         Commit(file);
}

std::string DirectoryOrHere(const std::string& directory) { return directory.empty() ? "." : directory; }

// A directory whose journals are being finished, open for the whole look.
struct Place {
  std::string path;  // "" or ending in '/'
  int fd = -1;
  struct stat identity {};
  // A journal beside its file (any directory but the journal directory)
  // only ever names a file of that same directory.
  bool beside = true;
};

// Opens the file that the journal of `place` names, to finish its write.
// A journal beside its file names one of that directory, found there by
// its name (no link followed); one of the journal directory names it by
// its whole name, the last part no link. -1 (with `why`) when it cannot.
int OpenTarget(const Place& place, const std::string& target, std::string& why) {
  std::string base = target.substr(target.rfind('/') + 1);
  if (place.beside) {
    struct stat directory {};
    if (::stat(DirectoryOrHere(DirectoryPart(target)).c_str(), &directory) != 0 ||
        !SameFile(directory, place.identity)) {
      why = "it names a file of another directory, " + target;
      return -1;
    }
  }
  why = target + " is gone, cannot be written or is another file now; its save was cut short";
  if (base.empty() || !BeforeOpening(target)) return -1;
  return place.beside ? ::openat(place.fd, base.c_str(), O_RDWR | kOpenFlags) : ::open(target.c_str(), O_RDWR | kOpenFlags);
}

// Removes the journal `name` of `place`, only while that name is still the
// file `journal` that was read. (Between the look and the removal another
// user who may write the directory could still swap the name; what then
// goes is a file that user could have removed anyway.)
void RemoveJournal(const Place& place, const std::string& name, const struct stat& journal) {
  struct stat now {};
  if (::fstatat(place.fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, journal)) return;
  if (::unlinkat(place.fd, name.c_str(), 0) == 0) ::fsync(place.fd);
}

// Finishes the write that the journal `name` of `place` records, or says
// why not.
void Finish(const Place& place, const std::string& name) {
  std::string journal = place.path + name;
  BeforeOpeningFound(journal);
  if (!BeforeOpening(journal)) return;
  Descriptor file(::openat(place.fd, name.c_str(), O_RDONLY | kOpenFlags));
  struct stat own {};
  // Another user's journal could name any file: it is not even read, nor is
  // what is no regular file. What was opened is what is looked at.
  if (!file.open() || ::fstat(file.fd(), &own) != 0 || !S_ISREG(own.st_mode) || own.st_uid != ::geteuid()) return;
  if (static_cast<uint64_t>(own.st_size) > kLargestJournal) {
    SayKept(journal, "it is too large to be a journal");
    return;
  }
  std::vector<uint8_t> bytes;
  Record r;
  Reading reading = ReadAll(file.fd(), static_cast<uint32_t>(own.st_size), bytes) ? Decode(bytes, r)
                                                                                   : Reading::NoJournal;
  switch (reading) {
    case Reading::Whole: break;
    case Reading::NoJournal: SayKept(journal, "it is no journal that this sprite16 can read"); return;
    case Reading::Older:
      SayKept(journal, "it is the journal of an older sprite16, with no checksum to show it whole");
      return;
    case Reading::Damaged: SayKept(journal, "it is damaged: its checksum does not match"); return;
  }
  std::string why;
  Descriptor target(OpenTarget(place, r.target, why));
  struct stat st {};
  if (!target.open() || ::fstat(target.fd(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_dev) != r.file.device || static_cast<uint64_t>(st.st_ino) != r.file.inode) {
    SayKept(journal, why);
    return;
  }
  // The user can only have journaled a write of a file of the user's own
  // that may be written.
  if (st.st_uid != ::geteuid() || (st.st_mode & S_IWUSR) == 0) {
    SayKept(journal, r.target + " is another user's or read-only; its save was cut short");
    return;
  }
  // A write going on now holds the lock until it has removed its journal.
  struct stat still {};
  if (!LockForWriting(target.fd()) || ::fstatat(place.fd, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(still, own))
    return;
  std::vector<uint8_t> contents;
  if (static_cast<uint64_t>(st.st_size) > std::max(r.old.size(), r.now.size()) ||
      !ReadAll(target.fd(), static_cast<uint32_t>(st.st_size), contents) || !LeftByTheWrite(contents, r)) {
    SayKept(journal, r.target + " has changed since its save was cut short");
    return;
  }
  if (!Overwrite(target.fd(), r.now)) {
    SayKept(journal, "the save of " + r.target + " that was cut short cannot be finished now");
    return;
  }
  RemoveJournal(place, name, own);
  Say("finished the save of " + r.target + " that was cut short");
}

}  // namespace

std::string JournalDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/sprite16/";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/sprite16/";
  return {};
}

Journal BeginJournal(const std::string& target, Handle file, const std::vector<uint8_t>& old, const void* bytes,
                     uint32_t size) {
  FaultsHeldBack bookkeeping;
  Record r;
  if (!IdentityOf(file, r.file) || old.size() > kLargestJournaledFile || size > kLargestJournaledFile) return {};
  std::vector<uint8_t> record;
  try {
    r.target = AbsoluteName(target);
    if (r.target.size() > PATH_MAX) return {};
    r.old = old;
    r.now.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    record = Encode(r);
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::vector<std::string> places;
  // A directory that keeps every name could never let the journal go.
  if (!DirectoryKeepsEveryName(target)) places.push_back(DirectoryPart(target));
  std::string state = JournalDirectory();
  if (!state.empty()) places.push_back(state);
  for (const std::string& directory : places) {
    if (directory == state && !MakeDirectories(state)) continue;
    for (int number = 0; number < kJournalNamesPerFile; ++number) {
      std::string name = JournalName(directory, r.file, number);
      NewFileResult result = WriteNew(name, record.data(), static_cast<uint32_t>(record.size()), NameDurable::AtOnce);
      struct stat st {};
      if (result == NewFileResult::Written && ::lstat(name.c_str(), &st) == 0)
        return Journal{name, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      if (result != NewFileResult::NameTaken) break;
    }
  }
  return {};
}

void EndJournal(const Journal& journal) {
  if (journal.empty()) return;
  FaultsHeldBack bookkeeping;
  struct stat st {};
  // Only while the name is still the journal that was written.
  if (::lstat(journal.name.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_dev) != journal.device ||
      static_cast<uint64_t>(st.st_ino) != journal.inode)
    return;
  Remove(journal.name);
  CommitDirectoryOf(journal.name);
}

namespace {

// The journals among `names` (of `directory`) that are of this user's, all
// or with `only` those of that file, finished.
void FinishJournalsAmong(const std::string& directory, const std::vector<std::string>& names,
                         const FileIdentity* only) {
  FaultsHeldBack bookkeeping;
  std::string prefix = only != nullptr ? JournalStem(*only) : kJournalPrefix;
  std::vector<std::string> journals;
  for (const std::string& name : names)
    if (BeginsAndEnds(name, prefix, kJournalSuffix) && (only == nullptr || JournalOf(name, prefix)))
      journals.push_back(name);
  if (journals.empty() || NameRefused(directory)) return;
  Place place;
  place.path = directory;
  Descriptor opened(::open(DirectoryOrHere(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  place.fd = opened.fd();
  if (!opened.open() || ::fstat(place.fd, &place.identity) != 0) return;
  struct stat state {};
  std::string stateDirectory = JournalDirectory();
  place.beside = stateDirectory.empty() || ::stat(stateDirectory.c_str(), &state) != 0 ||
                 !SameFile(state, place.identity);
  for (const std::string& name : journals) Finish(place, name);
}

// One look at `directory` for both what a killed program can leave there:
// its temporary files, then its journals (all, or with `only` that file's).
void TidyDirectory(const std::string& directory, const FileIdentity* only) {
  std::vector<std::string> names = OwnFilesIn(directory);
  if (FirstTidyOf(directory))
    for (const std::string& name : names) RemoveIfLeftoverTemporary(directory, name);
  FinishJournalsAmong(directory, names, only);
}

}  // namespace

void FinishCutShortWrites(const std::string& directory, const FileIdentity* only) {
  FinishJournalsAmong(directory, OwnFilesIn(directory), only);
}

void FinishCutShortWritesAtStart() {
  TidyDirectory("", nullptr);
  std::string state = JournalDirectory();
  if (!state.empty()) TidyDirectory(state, nullptr);
}

void FinishCutShortWritesOf(const std::string& name) {
  FileIdentity file;
  if (!StatIdentity(name, file)) return;
  FinishCutShortWrites(DirectoryPart(name), &file);
  std::string state = JournalDirectory();
  if (!state.empty()) FinishCutShortWrites(state, &file);
}

void TidyBeforeWriting(const std::string& target) {
  FileIdentity file;
  if (!StatIdentity(target, file)) {
    RemoveLeftoverTemporaries(DirectoryPart(target));
    return;
  }
  TidyDirectory(DirectoryPart(target), &file);
  std::string state = JournalDirectory();
  if (!state.empty()) FinishCutShortWrites(state, &file);
}

}  // namespace disk
