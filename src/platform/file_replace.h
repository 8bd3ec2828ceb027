// Writing a whole file so that a failure never destroys what was there: the
// one way every bank is written, by the editor's save and by the tools.
#pragma once

#include <cstdint>
#include <string>

namespace platform::dos {

// Makes `size` bytes from `bytes` the whole contents of the file `name`.
// False when that could not be done; an existing file of that name is then
// exactly as it was and nothing is left behind.
bool ReplaceFileContents(const std::string& name, const void* bytes, uint32_t size);

}  // namespace platform::dos
