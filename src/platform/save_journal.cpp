#include "platform/save_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "platform/file_replace.h"

namespace platform::dos {

namespace {

// ".sprite16-DEVICE-INODE.journal", or with "-N" before the suffix when
// that name is taken by a journal that was kept.
constexpr const char* kJournalPrefix = kOwnFilePrefix;
constexpr const char* kJournalSuffix = ".journal";
constexpr int kJournalNamesPerFile = 10;
// The first line: this magic, then the device, the inode, the old size, the
// new size and the length of the file's name; then the name, the old
// contents and the new.
constexpr const char* kMagic = "sprite16 journal 1";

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
  return bytes;
}

bool Decode(const std::vector<uint8_t>& bytes, Record& r) {
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const void* newline = std::memchr(text, '\n', std::min<size_t>(bytes.size(), 200));
  if (newline == nullptr) return false;
  std::string head(text, static_cast<const char*>(newline));
  std::string magic = std::string(kMagic) + " ";
  if (head.compare(0, magic.size(), magic) != 0) return false;
  unsigned long long device = 0, inode = 0, oldSize = 0, newSize = 0, nameLength = 0;
  int n = 0;
  if (std::sscanf(head.c_str() + magic.size(), "%llu %llu %llu %llu %llu%n", &device, &inode, &oldSize, &newSize,
                  &nameLength, &n) != 5 ||
      magic.size() + static_cast<size_t>(n) != head.size())
    return false;
  size_t at = head.size() + 1;
  if (nameLength == 0 || bytes.size() - at != nameLength + oldSize + newSize || oldSize > 0xFFFFFFFFull) return false;
  r.file = FileIdentity{device, inode, static_cast<uint32_t>(oldSize)};
  r.target.assign(text + at, nameLength);
  at += nameLength;
  r.old.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + oldSize));
  at += oldSize;
  r.now.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.end());
  return true;
}

// The whole contents of the open file, from its start.
bool ReadAll(Handle file, std::vector<uint8_t>& bytes) {
  uint32_t size = 0, got = 0;
  bool ok = Rewind(file) && FileSize(file, size);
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

// Finishes the write that the journal `journal` records, or says why not.
void Finish(const std::string& journal) {
  std::vector<uint8_t> bytes;
  Handle file = OpenForReading(FileName::OfHost(journal));
  bool read = file != kNoHandle && ReadAll(file, bytes);
  if (file != kNoHandle) Close(file);
  Record r;
  if (!read || !Decode(bytes, r)) {
    SayKept(journal, "it is no journal that this sprite16 can read");
    return;
  }
  Handle target = OpenForWriting(FileName::OfHost(r.target));
  FileIdentity now;
  if (target == kNoHandle || !IdentityOf(target, now) || now.device != r.file.device || now.inode != r.file.inode) {
    if (target != kNoHandle) Close(target);
    SayKept(journal, r.target + " is gone, cannot be written or is another file now; its save was cut short");
    return;
  }
  // A write going on now holds the lock until it has removed its journal.
  if (!LockForWriting(target) || KindOf(journal) != FileKind::Regular) {
    Close(target);
    return;
  }
  std::vector<uint8_t> contents;
  if (!ReadAll(target, contents) || !LeftByTheWrite(contents, r)) {
    Close(target);
    SayKept(journal, r.target + " has changed since its save was cut short");
    return;
  }
  bool done = Overwrite(target, r.now);
  Close(target);
  if (!done) {
    SayKept(journal, "the save of " + r.target + " that was cut short cannot be finished now");
    return;
  }
  Remove(journal);
  CommitDirectoryOf(journal);
  Say("finished the save of " + r.target + " that was cut short");
}

bool StatIdentity(const std::string& name, FileIdentity& identity) {
  struct stat st {};
  if (name.empty() || NameRefused(name) || ::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0};
  return true;
}

}  // namespace

std::string JournalDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/sprite16/";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/sprite16/";
  return {};
}

std::string BeginJournal(const std::string& target, Handle file, const std::vector<uint8_t>& old,
                         const void* bytes, uint32_t size) {
  FaultsHeldBack bookkeeping;
  Record r;
  if (!IdentityOf(file, r.file)) return {};
  std::vector<uint8_t> record;
  try {
    r.target = AbsoluteName(target);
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
      NewFileResult result = WriteNewFile(FileName::OfHost(name), record.data(), static_cast<uint32_t>(record.size()));
      if (result == NewFileResult::Written) return name;
      if (result == NewFileResult::Failed) break;
    }
  }
  return {};
}

void EndJournal(const std::string& journal) {
  if (journal.empty()) return;
  FaultsHeldBack bookkeeping;
  Remove(journal);
  CommitDirectoryOf(journal);
}

namespace {

// The journals among `names` (of `directory`) that are of this user's, all
// or with `only` those of that file, finished.
void FinishJournalsAmong(const std::string& directory, const std::vector<std::string>& names,
                         const FileIdentity* only) {
  FaultsHeldBack bookkeeping;
  std::string prefix = only != nullptr ? JournalStem(*only) : kJournalPrefix;
  for (const std::string& name : names) {
    if (!BeginsAndEnds(name, prefix, kJournalSuffix)) continue;
    if (only != nullptr && !JournalOf(name, prefix)) continue;
    std::string journal = directory + name;
    // Another user's journal is never applied: it could name any file.
    if (OwnedByUser(journal)) Finish(journal);
  }
}

// One look at `directory` for both what a killed program can leave there:
// its temporary files, then its journals (all, or with `only` that file's).
void TidyDirectory(const std::string& directory, const FileIdentity* only) {
  std::vector<std::string> names = NamesIn(directory, kOwnFilePrefix, "");
  for (const std::string& name : names) RemoveIfLeftoverTemporary(directory, name);
  FinishJournalsAmong(directory, names, only);
}

}  // namespace

void FinishCutShortWrites(const std::string& directory, const FileIdentity* only) {
  FinishJournalsAmong(directory, NamesIn(directory, kJournalPrefix, kJournalSuffix), only);
}

void FinishCutShortWritesAtStart() {
  TidyDirectory("", nullptr);
  std::string state = JournalDirectory();
  if (!state.empty()) TidyDirectory(state, nullptr);
}

void FinishCutShortWritesOf(const FileName& name) {
  FileIdentity file;
  if (!StatIdentity(name.host(), file)) return;
  FinishCutShortWrites(DirectoryPart(name.host()), &file);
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

}  // namespace platform::dos
