#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <strings.h>

namespace platform::dos {

namespace {
int faults[8] = {};
bool confined = false;
// The handles that are open now, for CloseAllFiles.
std::vector<Handle> openHandles;

bool Refused(const std::string& name) { return confined && name.find('/') != std::string::npos; }

bool Faulted(FileOp op) {
  int& n = faults[static_cast<int>(op)];
  if (n == 0) return false;
  --n;
  return true;
}

Handle OpenWith(const std::string& name, int flags, FileOp op) {
  if (name.empty() || Refused(name) || Faulted(op)) return kNoHandle;
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return kNoHandle;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNoHandle;
  }
  openHandles.push_back(fd);
  return fd;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         ::strcasecmp(s.c_str() + s.size() - suffix.size(), suffix.c_str()) == 0;
}
}  // namespace

Handle OpenForReading(const std::string& name) {
  return OpenWith(name, O_RDONLY, FileOp::Open);
}

Handle OpenForReadWrite(const std::string& name) {
  return OpenWith(name, O_RDWR, FileOp::Open);
}

Handle Create(const std::string& name) {
  return OpenWith(name, O_RDWR | O_CREAT | O_TRUNC, FileOp::Create);
}

Handle CreateNew(const std::string& name) {
  return OpenWith(name, O_RDWR | O_CREAT | O_EXCL, FileOp::Create);
}

Handle CreateUnique(const std::string& directory, std::string& name) {
  if (Faulted(FileOp::Create)) return kNoHandle;
  static unsigned serial = 0;
  // Only a name that is taken already is worth another try; any other
  // failure (no such directory, no write access, a full disk) stays one.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate =
        directory + ".sprite16-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = candidate;
      return fd;
    }
    if (errno != EEXIST) return kNoHandle;
  }
  return kNoHandle;
}

bool FileSize(Handle file, uint32_t& size) {
  if (Faulted(FileOp::Size)) return false;
  struct stat st {};
  if (::fstat(file, &st) != 0) return false;
  size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  return true;
}

bool Read(Handle file, void* into, uint32_t count, uint32_t& done) {
  done = 0;
  if (Faulted(FileOp::Read)) return false;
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
  if (Faulted(FileOp::Write)) return false;
  const auto* p = static_cast<const char*>(from);
  while (done < count) {
    ssize_t n = ::write(file, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

bool Commit(Handle file) {
  if (Faulted(FileOp::Commit)) return false;
  return ::fsync(file) == 0;
}

bool Close(Handle file) {
  std::erase(openHandles, file);
  bool injected = Faulted(FileOp::Close);
  bool ok = ::close(file) == 0;
  return ok && !injected;
}

bool Rename(const std::string& from, const std::string& to) {
  if (Refused(from) || Refused(to) || Faulted(FileOp::Rename)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Remove(const std::string& name) { return !Refused(name) && ::unlink(name.c_str()) == 0; }

bool ExistsUnwritable(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  return ::access(name.c_str(), W_OK) != 0;
}

bool KeepPermissionsOf(const std::string& like, Handle file) {
  struct stat st {};
  if (::stat(like.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  return ::fchmod(file, st.st_mode & 0777) == 0;  // the access bits only: a bank never becomes set-id
}

bool FindFirst(const std::string& pattern, uint8_t attributes, FindState& state,
               std::string& name) {
  state.matches.clear();
  state.next = 0;
  std::string suffix;
  if (pattern.rfind("*.", 0) == 0) suffix = pattern.substr(1);
  else if (pattern != "*") return false;

  DIR* dir = ::opendir(".");
  if (dir == nullptr) return false;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (candidate[0] == '.' && !(attributes & kAttrHidden)) continue;
    if (!suffix.empty() && !EndsWithNoCase(candidate, suffix)) continue;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    state.matches.push_back(std::move(candidate));
  }
  ::closedir(dir);
  std::sort(state.matches.begin(), state.matches.end());
  return FindNext(state, name);
}

bool FindNext(FindState& state, std::string& name) {
  if (state.next >= state.matches.size()) return false;
  name = state.matches[state.next++];
  return true;
}

void InjectFault(FileOp op, int count) { faults[static_cast<int>(op)] = count; }

void ClearFaults() {
  for (int& n : faults) n = 0;
  confined = false;
}

void ConfineToCurrentDirectory(bool on) { confined = on; }

void CloseAllFiles() {
  for (Handle fd : openHandles) ::close(fd);
  openHandles.clear();
}

}  // namespace platform::dos
