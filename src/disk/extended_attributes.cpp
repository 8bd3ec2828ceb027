#include "disk/extended_attributes.h"

#if __has_include(<sys/xattr.h>) && !defined(__EMSCRIPTEN__)
#include <sys/xattr.h>
#define SPRITE16_XATTRS 1
#endif

#include <cerrno>
#include <string>
#include <vector>

namespace disk {

#ifdef SPRITE16_XATTRS

namespace {

// The attributes a new file of the user's must carry over: the user's own
// ones and the access ACL. The others (security.*, trusted.*) belong to the
// system, which gives a new file its own.
bool MustKeep(const std::string& name) {
  return name.rfind("user.", 0) == 0 || name == "system.posix_acl_access";
}

// The list of attribute names of `from`, each ending in a zero byte.
bool ListOf(const std::string& from, std::vector<char>& names) {
  for (;;) {
    ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them has none to keep
    names.resize(static_cast<size_t>(size));
    if (size == 0) return true;
    ssize_t got = ::llistxattr(from.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: the list grew meanwhile
  }
}

bool CopyOne(const std::string& from, const char* name, int to) {
  for (;;) {
    ssize_t size = ::lgetxattr(from.c_str(), name, nullptr, 0);
    if (size < 0) return errno == ENODATA;  // gone meanwhile
    std::vector<char> value(static_cast<size_t>(size));
    ssize_t got = ::lgetxattr(from.c_str(), name, value.data(), value.size());
    if (got >= 0) return ::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) == 0;
    if (errno != ERANGE) return false;
  }
}

}  // namespace

bool CopyExtendedAttributes(const std::string& from, int to) {
  std::vector<char> names;
  if (!ListOf(from, names)) return false;
  for (size_t at = 0; at < names.size();) {
    std::string name(names.data() + at);
    at += name.size() + 1;
    if (MustKeep(name) && !CopyOne(from, name.c_str(), to)) return false;
  }
  return true;
}

#else

bool CopyExtendedAttributes(const std::string&, int) { return true; }

#endif

}  // namespace disk
