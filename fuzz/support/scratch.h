// The private directory a fuzz target works in: made once per process under
// the system's temporary directory, emptied before every input and removed
// when the process exits. It is the current directory only while an input
// runs, so that libFuzzer's own relative paths keep working.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Makes the directory (the first time), removes everything in it and makes
// it the current directory; the destructor goes back to the one before.
class ScratchScope {
 public:
  ScratchScope();
  ~ScratchScope();
  ScratchScope(const ScratchScope&) = delete;
  ScratchScope& operator=(const ScratchScope&) = delete;

 private:
  std::string previous_;
};
void WriteScratchFile(const std::string& name, std::string_view bytes);
void MakeScratchDirectory(const std::string& name);
// A digest of the names, sizes and contents of everything in the directory.
uint64_t ScratchDigest();

// FNV-1a over eight-byte words in four lanes (the last bytes one by one), for the
// digests that compare two runs.
uint64_t Fnv(uint64_t hash, const void* data, size_t bytes);
inline constexpr uint64_t kFnvStart = 14695981039346656037ull;

}  // namespace fuzz
