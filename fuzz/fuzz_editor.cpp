// The whole editor driven by random scripts. The fuzzer's bytes are decoded
// into files for the scratch directory and a script of the runner's own
// directives, so the target needs no knowledge of the commands: whatever
// the key map binds is reached by its keys. The run is checked at every
// step (support/checked_run.h) and run twice, which must give the same.
//
// The bytes, read from the front:
//   flags   bits 0-4: number of files (0..31); bit 5: a palette file of 768
//           bytes; bit 6: a palette file of the wrong size; bit 7: a heap
//           budget follows, two bytes (little-endian), added to 74,400 bytes
//           (what start-up needs)
//   files   per file: a name byte (an index into kFileNames), two size bytes
//           (little-endian; see FileSize), a content byte (0: zeros, odd:
//           random bytes from that seed, even: a ramp)
//   steps   op bytes until the input ends:
//     00-7F key                  the key op % number of non-modifier keys
//     80-8F key with modifiers   bits 0-3 the modifiers, the next byte the key
//     90-9F hold / release       bits 0-1 the modifier, bit 2 set: release
//     A0-BF idle                 1 + (op & 31) steps
//     C0-EF a common keystroke   kCommonKeys[op - C0]
//     F0-F7 long idle            1 + next byte + 16 * (op & 7) steps
//     F8-FE type                 1 + (op - F8) characters, each the next
//                                byte made printable
//     FF    ctrlbreak
// At most 1,200 directives and 3,000 idle steps are decoded.
//
// SPRITE16_FUZZ_SHOW=1 in the environment prints the decoded files and
// script of every input (to read a seed or a finding).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "screen/palette.h"
#include "support/checked_run.h"
#include "support/scratch.h"

namespace {

using platform::PcKey;

constexpr size_t kMaxDirectives = 1200;
constexpr int kMaxIdleSteps = 3000;
constexpr size_t kStartUpHeap = 74'400;

// Names that the chooser lists, cuts, or leaves out; "folder.dat" is made
// a directory.
const char* const kFileNames[] = {
    "a.dat",       "b.dat",          "C.DAT",   "sprites.dat", "12345678.dat", "x.Dat",
    ".hidden.dat", "long_file_name.dat", "a b.dat", "abcdefgh.dat", "z.dat.dat",  "notes.txt",
    "dat",         "q.DaT",          "0.dat",   "folder.dat",
};
constexpr int kFileNameCount = sizeof kFileNames / sizeof kFileNames[0];

const char* const kModifierNames[] = {"lshift", "rshift", "ctrl", "alt"};

// Keystrokes worth having often: the answers, the dialog keys and the
// commands.
const char* const kCommonKeys[48] = {
    "y",         "y",          "enter",      "esc",       "space",     "up",        "down",      "left",
    "right",     "kpplus",     "kpminus",    "backspace", "n",         "ins",       "slash",     "f2",
    "alt+f",     "alt+o",      "alt+n",      "alt+r",     "alt+u",     "alt+a",     "alt+w",     "alt+i",
    "alt+d",     "alt+e",      "alt+c",      "alt+v",     "alt+z",     "alt+l",     "alt+s",     "alt+q",
    "ctrl+left", "ctrl+right", "rshift+up",  "rshift+left", "lshift+right", "f5",   "f6",        "i",
    "m",         "j",          "k",          "w",         "home",      "pgdn",      "alt+x",     "rshift+space",
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct FileSpec {
  std::string name;
  size_t size;
  uint8_t content;
  std::string bytes;
};

// Mostly sizes around the ones that matter: short of a sprite, whole
// sprites, the bank's 65,024 bytes and just past them.
size_t FileSize(uint16_t v) {
  switch (v >> 13) {
    case 0: return v & 0x1FFF;
    case 1: return 256 * ((v & 0xFF) % 255);
    case 2: return 65'024 + (v & 0xFF);
    default: return v;
  }
}

std::string FileBytes(const FileSpec& f) {
  std::string bytes(f.size, '\0');
  uint32_t state = f.content * 2654435761u | 1;
  for (size_t i = 0; i < f.size; ++i) {
    if (f.content == 0) break;
    if (f.content & 1) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      bytes[i] = static_cast<char>(state >> 24);
    } else {
      bytes[i] = static_cast<char>(i * f.content >> 4);
    }
  }
  return bytes;
}

std::vector<PcKey> NonModifierKeys() {
  std::vector<PcKey> keys;
  for (int k = 0; k < static_cast<int>(PcKey::Count); ++k)
    if (platform::ModifierBit(static_cast<PcKey>(k)) == 0) keys.push_back(static_cast<PcKey>(k));
  return keys;
}

struct Decoded {
  std::vector<FileSpec> files;
  int palette = 0;  // 0 none, 1 a usable one, 2 one of the wrong size
  std::optional<size_t> heapLimit;
  std::string script;
};

Decoded Decode(const uint8_t* data, size_t size) {
  static const std::vector<PcKey> keys = NonModifierKeys();
  Reader in(data, size);
  Decoded d;
  uint8_t flags = in.Byte();
  int fileCount = flags & 0x1F;
  d.palette = flags & 0x20 ? 1 : flags & 0x40 ? 2 : 0;
  if (flags & 0x80) d.heapLimit = kStartUpHeap + in.Word();
  for (int i = 0; i < fileCount && !in.empty(); ++i) {
    FileSpec f;
    f.name = kFileNames[in.Byte() % kFileNameCount];
    f.size = FileSize(in.Word());
    f.content = in.Byte();
    f.bytes = FileBytes(f);
    d.files.push_back(f);
  }

  auto keyName = [&](uint8_t b) { return std::string(platform::KeyName(keys[b % keys.size()])); };
  size_t directives = 0;
  int idle = 0;
  while (!in.empty() && directives < kMaxDirectives && idle < kMaxIdleSteps) {
    uint8_t op = in.Byte();
    ++directives;
    if (op < 0x80) {
      d.script += "key " + keyName(op) + "\n";
    } else if (op < 0x90) {
      std::string line = "key ";
      for (int m = 0; m < 4; ++m)
        if (op & (1 << m)) line += std::string(kModifierNames[m]) + "+";
      d.script += line + keyName(in.Byte()) + "\n";
    } else if (op < 0xA0) {
      d.script += std::string(op & 4 ? "release " : "hold ") + kModifierNames[op & 3] + "\n";
    } else if (op < 0xC0 || op >= 0xF0) {
      if (op == 0xFF) {
        d.script += "ctrlbreak\n";
      } else if (op >= 0xF8) {
        std::string text;
        for (int i = 0; i <= op - 0xF8; ++i) text += static_cast<char>(33 + in.Byte() % 94);
        d.script += "type " + text + "\n";
      } else {
        int n = op < 0xC0 ? 1 + (op & 31) : 1 + in.Byte() + 16 * (op & 7);
        idle += n;
        d.script += "idle " + std::to_string(n) + "\n";
      }
    } else {
      d.script += std::string("key ") + kCommonKeys[op - 0xC0] + "\n";
    }
  }
  return d;
}

void Prepare(const Decoded& d) {
  for (const FileSpec& f : d.files) {
    if (f.name == "folder.dat") fuzz::MakeScratchDirectory(f.name);
    else fuzz::WriteScratchFile(f.name, f.bytes);
  }
  if (d.palette != 0) {
    FileSpec pal{screen::PaletteFileName, d.palette == 1 ? 768u : 700u, 7, {}};
    fuzz::WriteScratchFile(pal.name, FileBytes(pal));
  }
}

void Show(const Decoded& d) {
  std::fprintf(stderr, "-- files:");
  for (const FileSpec& f : d.files) std::fprintf(stderr, " %s (%zu bytes, content %u)", f.name.c_str(), f.size, f.content);
  std::fprintf(stderr, "%s%s\n-- heap limit: ", d.palette == 1 ? " mervos.pal (768 bytes)" : "",
               d.palette == 2 ? " mervos.pal (700 bytes)" : "");
  if (d.heapLimit) std::fprintf(stderr, "%zu bytes\n", *d.heapLimit);
  else std::fprintf(stderr, "none\n");
  std::fprintf(stderr, "-- script:\n%s-- end\n", d.script.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool show = std::getenv("SPRITE16_FUZZ_SHOW") != nullptr;
  Decoded d = Decode(data, size);
  if (show) Show(d);
  fuzz::CheckedRunOptions options;
  options.heapLimit = d.heapLimit;
  options.prepare = [&] { Prepare(d); };
  options.twice = true;
  fuzz::RunCheckedScript(d.script, options);
  return 0;
}
