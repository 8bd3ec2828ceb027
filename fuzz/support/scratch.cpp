/*
 * Keeps one directory for the whole process and boils its contents down to a number that two runs
 * can compare. The path is shared state, empty until the first ScratchScope is made, so a scope
 * has to exist before the write, make and digest functions are used. Each new scope reuses the
 * directory after emptying it.
 */
#include "support/scratch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/fail.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

fs::path scratch;

void RemoveScratch() {
  std::error_code ec;
  if (!scratch.empty()) fs::remove_all(scratch, ec);
}

}  // namespace

ScratchScope::ScratchScope() {
  std::error_code ec;
  previous_ = fs::current_path(ec).string();
  if (scratch.empty()) {
    std::string pattern = (fs::temp_directory_path() / "sprite16-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so afterwards pattern holds the real
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch directory");
    scratch = pattern;
    // Registered only when the directory is made, so once per process; the handler runs before the
    // static path is destroyed.
    std::atexit(RemoveScratch);
  }
  fs::current_path(scratch, ec);
  if (ec) Fail("cannot enter the scratch directory %s", scratch.c_str());
  for (const auto& entry : fs::directory_iterator(scratch, ec)) {
    // A run may have taken away the write bits; give them back so that all goes.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(entry.path(), ec);
  }
}

ScratchScope::~ScratchScope() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(scratch / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write %s in the scratch directory", name.c_str());
}

void MakeScratchDirectory(const std::string& name) {
  std::error_code ec;
  fs::create_directory(scratch / name, ec);
}

// A returned hash can be passed in as the next start, which chains blocks. With 45 bytes, one
// round of the lanes takes 32, the word loop 8 and the last loop 5.
uint64_t Fnv(uint64_t hash, const void* data, size_t bytes) {
  constexpr uint64_t kPrime = 1099511628211ull;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t i = 0;
  // Four words at a time in four lanes, which do not wait on each other's
  // multiplication, then folded into one.
  if (bytes >= 32) {
    uint64_t lane[4] = {hash, hash ^ 1, hash ^ 2, hash ^ 3};
    for (; i + 32 <= bytes; i += 32)
      for (int k = 0; k < 4; ++k) {
        uint64_t word;
        std::memcpy(&word, p + i + 8 * k, 8);
        lane[k] = (lane[k] ^ word) * kPrime;
      }
    for (uint64_t l : lane) hash = (hash ^ l) * kPrime;
  }
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    hash = (hash ^ word) * kPrime;
  }
  for (; i < bytes; ++i) hash = (hash ^ p[i]) * kPrime;
  return hash;
}

uint64_t ScratchDigest() {
  std::error_code ec;
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(scratch, ec)) names.push_back(entry.path());
  // Directory order is unspecified, so without the sort equal contents could give different
  // digests.
  std::sort(names.begin(), names.end());
  uint64_t hash = kFnvStart;
  for (const fs::path& path : names) {
    std::string name = path.filename().string();
    // The extra byte is the terminating zero, which marks where the name ends.
    hash = Fnv(hash, name.data(), name.size() + 1);
    // Entries that are not regular files count by name alone; nothing inside a subdirectory is
    // read.
    if (!fs::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path, ec), '\0');
    if (ec) bytes.clear();
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    uint64_t size = bytes.size();
    hash = Fnv(hash, &size, sizeof size);
    hash = Fnv(hash, bytes.data(), bytes.size());
  }
  return hash;
}

}  // namespace fuzz
