#include "disk/files.h"

#include <dirent.h>
#include <fcntl.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "disk/extended_attributes.h"

namespace disk {

namespace {
// The handles that are open now, for CloseAllFiles.
std::vector<Handle> openHandles;

Handle Track(int fd) {
  openHandles.push_back(fd);
  return fd;
}

void Untrack(Handle fd) { std::erase(openHandles, fd); }

// Opens a regular file. O_NONBLOCK keeps the open of a FIFO from waiting for
// a writer; such a file is then refused, and a regular one goes back to
// blocking transfers.
Handle OpenExisting(const std::string& name, int access) {
  if (name.empty() || NameRefused(name) || FaultInjected(FileOp::Open)) return kNoHandle;
  if (!BeforeOpening(name)) return kNoHandle;
  int fd = ::open(name.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kNoHandle;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return kNoHandle;
  }
  return Track(fd);
}

std::string DirectoryOrHere(const std::string& directory) { return directory.empty() ? "." : directory; }

// A refusal that no call of the system's made: false, with errno telling
// why, as a failed call leaves it.
bool Failed(int error) {
  errno = error;
  return false;
}

}  // namespace

Handle OpenForReading(const std::string& name) { return OpenExisting(name, O_RDONLY); }

Handle OpenForWriting(const std::string& name) { return OpenExisting(name, O_RDWR); }

Handle CreateUnnamed(const std::string& directory, bool& unsupported) {
  unsupported = false;
  if (NameRefused(directory) || FaultInjected(FileOp::Create)) return kNoHandle;
  int fd = ::open(DirectoryOrHere(directory).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    // EISDIR: a kernel that knows no O_TMPFILE; the others: a file system
    // that cannot do it.
    unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return kNoHandle;
  }
  return Track(fd);
}

bool LinkUnnamed(Handle file, const std::string& name, bool& taken) {
  taken = false;
  if (name.empty() || NameRefused(name) || FaultInjected(FileOp::Link)) return false;
  if (::linkat(file, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) {
    taken = true;
    return false;
  }
  // Without the privilege that AT_EMPTY_PATH needs, through /proc.
  std::string self = "/proc/self/fd/" + std::to_string(file);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  taken = errno == EEXIST;
  return false;
}

namespace {

// The names CreateUnique and LinkUnique choose from, ".sprite16-PID-N.tmp":
// never ending in ".dat", so that the chooser never lists one.
constexpr const char* kTemporaryPrefix = kOwnFilePrefix;
constexpr const char* kTemporarySuffix = ".tmp";

std::string NextTemporaryName(const std::string& directory) {
  static unsigned serial = 0;
  return directory + kTemporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(serial++) +
         kTemporarySuffix;
}

// The process that made the temporary file `name`; 0 when the name is not
// one of NextTemporaryName's.
pid_t MakerOf(const std::string& name) {
  size_t start = std::strlen(kTemporaryPrefix);
  size_t dash = name.find('-', start);
  if (dash == std::string::npos || dash == start || dash - start > 9) return 0;
  pid_t pid = 0;
  for (size_t i = start; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  size_t end = name.size() - std::strlen(kTemporarySuffix);
  if (dash + 1 >= end) return 0;
  for (size_t i = dash + 1; i < end; ++i)
    if (name[i] < '0' || name[i] > '9') return 0;
  return pid;
}

// True unless the process `pid` is known to have ended.
bool MayStillRun(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// How many taken names CreateUnique and LinkUnique pass over before giving up.
constexpr int kUniqueNameTries = 1000;

}  // namespace

Handle CreateUnique(const std::string& directory, std::string& name) {
  if (NameRefused(directory) || FaultInjected(FileOp::Create)) return kNoHandle;
  // Only a name that is taken already is worth another try; any other
  // failure (no such directory, no write access, a full disk) stays one.
  for (int attempt = 0; attempt < kUniqueNameTries; ++attempt) {
    std::string candidate = NextTemporaryName(directory);
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = candidate;
      return Track(fd);
    }
    if (errno != EEXIST) return kNoHandle;
  }
  return kNoHandle;
}

bool LinkUnique(Handle file, const std::string& directory, std::string& name) {
  for (int attempt = 0; attempt < kUniqueNameTries; ++attempt) {
    bool taken = false;
    std::string candidate = NextTemporaryName(directory);
    if (LinkUnnamed(file, candidate, taken)) {
      name = candidate;
      return true;
    }
    if (!taken) return false;
  }
  return false;
}

void RemoveIfLeftoverTemporary(const std::string& directory, const std::string& name) {
  if (!BeginsAndEnds(name, kTemporaryPrefix, kTemporarySuffix)) return;
  pid_t maker = MakerOf(name);
  std::string path = directory + name;
  if (maker > 0 && !MayStillRun(maker) && OwnedByUser(path)) Remove(path);
}

namespace {

// What the WriteBatch of this run knows: each directory looked at, by its
// device and inode, with the names found, and the directories whose names
// are to be made durable at its end.
struct Batch {
  struct Looked {
    dev_t device;
    ino_t inode;
    std::vector<std::string> names;
    bool tidied = false;
  };
  std::vector<Looked> looked;
  std::vector<std::string> toCommit;
};
Batch* batch = nullptr;

// The batch's memory of `directory`; nullptr outside a batch or when the
// directory cannot be looked at.
Batch::Looked* Remembered(const std::string& directory) {
  struct stat st {};
  if (batch == nullptr || NameRefused(directory) || ::stat(DirectoryOrHere(directory).c_str(), &st) != 0) return nullptr;
  for (Batch::Looked& looked : batch->looked)
    if (looked.device == st.st_dev && looked.inode == st.st_ino) return &looked;
  batch->looked.push_back(Batch::Looked{st.st_dev, st.st_ino, NamesIn(directory, kOwnFilePrefix, ""), false});
  return &batch->looked.back();
}

}  // namespace

WriteBatch::WriteBatch() { batch = new Batch; }

WriteBatch::~WriteBatch() {
  Batch* ending = batch;
  batch = nullptr;
  for (const std::string& name : ending->toCommit) CommitDirectoryOf(name);
  delete ending;
}

std::vector<std::string> OwnFilesIn(const std::string& directory) {
  if (Batch::Looked* looked = Remembered(directory)) return looked->names;
  return NamesIn(directory, kOwnFilePrefix, "");
}

bool FirstTidyOf(const std::string& directory) {
  Batch::Looked* looked = Remembered(directory);
  if (looked == nullptr) return true;
  bool first = !looked->tidied;
  looked->tidied = true;
  return first;
}

void RemoveLeftoverTemporaries(const std::string& directory) {
  if (!FirstTidyOf(directory)) return;
  for (const std::string& name : OwnFilesIn(directory)) RemoveIfLeftoverTemporary(directory, name);
}

std::string DirectoryPart(const std::string& name) { return name.substr(0, name.rfind('/') + 1); }

bool FileSize(Handle file, uint32_t& size) {
  if (FaultInjected(FileOp::Size)) return false;
  struct stat st {};
  if (::fstat(file, &st) != 0) return false;
  size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  return true;
}

bool Read(Handle file, void* into, uint32_t count, uint32_t& done) {
  done = 0;
  if (FaultInjected(FileOp::Read)) return false;
  auto* p = static_cast<char*>(into);
  while (done < count) {
    ssize_t n = ::read(file, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

bool Write(Handle file, const void* from, uint32_t count, uint32_t& done) {
  done = 0;
  if (FaultInjected(FileOp::Write)) return false;
  const auto* p = static_cast<const char*>(from);
  while (done < count) {
    ssize_t n = ::write(file, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

bool Rewind(Handle file) { return ::lseek(file, 0, SEEK_SET) == 0; }

bool Truncate(Handle file, uint32_t size) {
  if (FaultInjected(FileOp::Truncate)) return false;
  return ::ftruncate(file, static_cast<off_t>(size)) == 0;
}

bool Commit(Handle file) {
  if (FaultInjected(FileOp::Commit)) return false;
  return ::fsync(file) == 0;
}

bool Close(Handle file) {
  Untrack(file);
  bool injected = FaultInjected(FileOp::Close);
  bool ok = ::close(file) == 0;
  return ok && !injected;
}

bool Rename(const std::string& from, const std::string& to) {
  if (NameRefused(from) || NameRefused(to) || FaultInjected(FileOp::Rename)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Link(const std::string& from, const std::string& to, bool& taken, bool& unsupported) {
  taken = false;
  unsupported = false;
  if (NameRefused(from) || NameRefused(to) || FaultInjected(FileOp::Link)) return false;
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  taken = errno == EEXIST;
  // A file system without hard links: FAT says EPERM, a browser's EMLINK
  // (from a file that has one name).
  unsupported = errno == EPERM || errno == EMLINK || errno == ENOSYS || errno == EOPNOTSUPP;
  return false;
}

bool Remove(const std::string& name) { return !NameRefused(name) && ::unlink(name.c_str()) == 0; }

void CommitDirectoryOf(const std::string& name) {
  int fd = ::open(DirectoryOrHere(DirectoryPart(name)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a directory; their renames are as durable
  // as they get.
  ::fsync(fd);
  ::close(fd);
}

void CommitNamesOf(const std::string& name) {
  if (batch == nullptr) return CommitDirectoryOf(name);
  std::string directory = DirectoryPart(name);
  if (std::find(batch->toCommit.begin(), batch->toCommit.end(), directory) == batch->toCommit.end())
    batch->toCommit.push_back(directory);
}

FileKind KindOf(const std::string& name) {
  struct stat st {};
  if (name.empty() || ::lstat(name.c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISLNK(st.st_mode)) return FileKind::Link;
  return FileKind::Other;
}

namespace {

// A directory where anyone may make names but only their owners remove
// them, such as /tmp: there another user may have laid a link for us.
bool StickyAndOpenToAll(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
}

// What the kernel's fs.protected_symlinks says of following the link
// `link`: in a sticky directory open to all, only a link of this user's or
// of the directory's owner is followed. `sticky` tells that the link lies
// in such a directory.
bool MayFollow(const std::string& link, bool& sticky) {
  errno = 0;
  struct stat own {}, directory {};
  if (::lstat(link.c_str(), &own) != 0) return false;
  if (::stat(DirectoryOrHere(DirectoryPart(link)).c_str(), &directory) != 0) return false;
  sticky = StickyAndOpenToAll(directory);
  return !sticky || own.st_uid == ::geteuid() || own.st_uid == directory.st_uid;
}

}  // namespace

bool FinalName(const std::string& name, std::string& target) {
  target = name;
  bool throughSticky = false;  // a link on the way lies in a sticky directory open to all
  // As many links as the kernel itself follows.
  for (int hops = 0; hops < 40; ++hops) {
    FileKind kind = KindOf(target);
    // No new file is made where someone else's directory link pointed.
    if (kind != FileKind::Link) return !(throughSticky && kind == FileKind::Missing) || Failed(EACCES);
    bool sticky = false;
    if (!MayFollow(target, sticky)) return errno == 0 ? Failed(EACCES) : false;
    throughSticky = throughSticky || sticky;
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0 || n == static_cast<ssize_t>(sizeof buffer)) return Failed(ENAMETOOLONG);
    std::string points(buffer, static_cast<size_t>(n));
    target = points[0] == '/' ? points : DirectoryPart(target) + points;
  }
  return Failed(ELOOP);
}

bool MayWrite(const std::string& name) {
  struct stat st {};
  // No write bit for anyone marks a file read-only, as a read-only attribute does
  // for every user; access() alone would let root write it.
  if (::stat(name.c_str(), &st) != 0) return false;
  return ((st.st_mode & 0222) != 0 || Failed(EACCES)) && ::access(name.c_str(), W_OK) == 0;
}

unsigned NameCount(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return 0;
  return static_cast<unsigned>(st.st_nlink);
}

bool DirectoryKeepsEveryName(const std::string& name) {
#ifdef FS_IOC_GETFLAGS
  int fd = ::open(DirectoryOrHere(DirectoryPart(name)).c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
#else
  // Only Linux's file systems have these flags (not a browser's, say).
  (void)name;
  return false;
#endif
}

bool KeepOwnerAndModeOf(const std::string& like, Handle file) {
  struct stat st {};
  if (::lstat(like.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  bool root = ::geteuid() == 0;
  if (!root && st.st_uid != ::geteuid()) return false;
  if (::fchown(file, root ? st.st_uid : static_cast<uid_t>(-1), st.st_gid) != 0) return false;
  // The access bits only: a written file never becomes set-id. The ACL after them,
  // since setting one sets the group bits too.
  return ::fchmod(file, st.st_mode & 0777) == 0 && CopyExtendedAttributes(like, file);
}

namespace {

FileIdentity IdentityOfStatus(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size)};
}

}  // namespace

bool IdentityOf(Handle file, FileIdentity& identity) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return false;
  identity = IdentityOfStatus(st);
  return true;
}

bool StatIdentity(const std::string& name, FileIdentity& identity) {
  struct stat st {};
  if (name.empty() || NameRefused(name) || ::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = IdentityOfStatus(st);
  return true;
}

bool LockForWriting(Handle file) {
  // Another sprite16 holds it for the few milliseconds of a write; anyone
  // else who may read the file could hold it for ever.
  constexpr int kTries = 100;
  constexpr useconds_t kPause = 10'000;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (errno == EWOULDBLOCK) LockBusy();
    ::usleep(kPause);
  }
  return false;
}

std::string AbsoluteName(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) == nullptr) return name;
  std::string directory = here;
  return directory + (directory.back() == '/' ? "" : "/") + name;
}

bool OwnedByUser(const std::string& name) {
  struct stat st {};
  return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool BeginsAndEnds(const std::string& name, const std::string& prefix, const std::string& suffix) {
  return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> NamesIn(const std::string& directory, const std::string& prefix,
                                 const std::string& suffix) {
  std::vector<std::string> names;
  if (NameRefused(directory)) return names;
  DIR* dir = ::opendir(DirectoryOrHere(directory).c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (BeginsAndEnds(candidate, prefix, suffix)) names.push_back(std::move(candidate));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool MakeDirectories(const std::string& path) {
  if (NameRefused(path)) return false;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CloseAllFiles() {
  for (Handle fd : openHandles) ::close(fd);
  openHandles.clear();
}

}  // namespace disk
