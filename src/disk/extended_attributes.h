// The extended attributes that a file replaced by a new one must keep.
#pragma once

#include <string>

namespace disk {

// Gives the open file `to` the user.* attributes and the access ACL of the
// file `from`; false when one of them could not be carried over (a file
// system without attributes has none, which is no failure).
bool CopyExtendedAttributes(const std::string& from, int to);

}  // namespace disk
