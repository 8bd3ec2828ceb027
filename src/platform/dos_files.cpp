/*
 * Passes file requests on to the disk calls under the host's form of each name, and tells the
 * front end once a whole-file write has succeeded. A directory search collects its matches in one
 * pass into the caller's FindState, and FindNext then hands them out one by one without reading
 * the directory again.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "disk/file_replace.h"
#include "disk/save_journal.h"
#include "platform/host.h"

namespace platform::dos {

namespace {

// The length test comes first because the pointer arithmetic would otherwise start before the
// string.
bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && ::strcasecmp(s.c_str() + s.size() - suffix.size(), suffix.c_str()) == 0;
}

// A front end that keeps the files elsewhere than the disk stores them now;
// false when it could not (an I/O error, for the reason).
bool TellHost(const std::string& name) {
  Host* host = CurrentHost();
  if (host == nullptr || host->AfterFileWritten(name)) return true;
  // The host reports only true or false, so errno is set here for callers that read the reason.
  errno = EIO;
  return false;
}

}  // namespace

Handle OpenForReading(const FileName& name) { return disk::OpenForReading(name.host()); }

Handle OpenForWriting(const FileName& name) { return disk::OpenForWriting(name.host()); }

bool ReplaceFileContents(const FileName& name, const void* bytes, uint32_t size) {
  return disk::ReplaceContents(name.host(), bytes, size) && TellHost(name.host());
}

NewFileResult WriteNewFile(const FileName& name, const void* bytes, uint32_t size) {
  NewFileResult result = disk::WriteNew(name.host(), bytes, size, disk::NameDurable::WithTheBatch);
  // Only a file really written is announced; the other results go back unchanged.
  if (result == NewFileResult::Written && !TellHost(name.host())) return NewFileResult::Failed;
  return result;
}

void FinishCutShortWritesOf(const FileName& name) { disk::FinishCutShortWritesOf(name.host()); }

bool FindFirst(const std::string& pattern, uint8_t attributes, FindState& state, FileName& name) {
  state.matches.clear();
  state.next = 0;
  std::string suffix;
  // "*.DAT" gives the suffix ".DAT", dot included; "*" leaves it empty, which skips the suffix
  // test below.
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
    // stat follows symbolic links, so a link to a regular file is listed under its own name.
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    state.matches.push_back(std::move(candidate));
  }
  ::closedir(dir);
  // readdir promises no order; this sort is bytewise, so "B.DAT" comes before "a.dat".
  std::sort(state.matches.begin(), state.matches.end());
  return FindNext(state, name);
}

bool FindNext(FindState& state, FileName& name) {
  // At the end, name keeps its previous value.
  if (state.next >= state.matches.size()) return false;
  name = FileName::OfHost(state.matches[state.next++]);
  return true;
}

}  // namespace platform::dos
