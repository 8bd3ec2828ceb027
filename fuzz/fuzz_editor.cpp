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
// Any bytes decode to a well-formed script, but a byte mutation may shift
// every op after it onto other bytes (an operand read as an op, the file
// records as steps). The custom mutator and cross-over work on whole units
// instead: the head (flags, heap budget, file records) and the ops with
// their operands. They insert, drop, replace, copy and swap ops, insert
// short sequences that open a screen and answer it, and change the head one
// field at a time, so that what a unit does survives its mutation.
//
// SPRITE16_FUZZ_SHOW=1 in the environment prints the decoded files and
// script of every input (to read a seed or a finding).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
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
  static const std::vector<PcKey> kKeys = NonModifierKeys();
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

  auto keyName = [&](uint8_t b) { return std::string(platform::KeyName(kKeys[b % kKeys.size()])); };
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

// --- Mutation by whole units ---

using Bytes = std::vector<uint8_t>;

// An input cut into its head and its ops, each op with its operands.
struct Units {
  Bytes head;
  std::vector<Bytes> ops;
};

size_t OpLength(uint8_t op) {
  if (op >= 0x80 && op < 0x90) return 2;
  if (op >= 0xF0 && op < 0xF8) return 2;
  if (op >= 0xF8 && op < 0xFF) return 2 + (op - 0xF8);
  return 1;
}

// The head always comes out whole, so that the head mutations may index it
// freely and ops inserted later are never read as file records: a cut heap
// budget is padded with zeros (as the decoder reads missing bytes), a cut
// file record is dropped and the file count is set to the records kept.
Units Split(const uint8_t* data, size_t size) {
  Units u;
  if (size == 0) return u;
  uint8_t flags = data[0];
  size_t budget = flags & 0x80 ? 2 : 0;
  size_t declared = flags & 0x1Fu;
  size_t kept = std::min(declared, (size - std::min(size, 1 + budget)) / 4);
  size_t headLength = 1 + budget + 4 * kept;
  u.head.assign(data, data + std::min(headLength, size));
  u.head.resize(headLength, 0);
  u.head[0] = static_cast<uint8_t>((flags & 0xE0) | kept);
  size_t pos = std::min(1 + budget + 4 * declared, size);
  while (pos < size) {
    size_t n = std::min(OpLength(data[pos]), size - pos);
    u.ops.emplace_back(data + pos, data + pos + n);
    pos += n;
  }
  return u;
}

// Joins the units back, leaving out the ops that do not fit in `maxSize`.
size_t Join(const Units& u, uint8_t* out, size_t maxSize) {
  if (u.head.size() > maxSize) return 0;
  size_t size = u.head.size();
  std::memcpy(out, u.head.data(), size);
  for (const Bytes& op : u.ops) {
    if (size + op.size() > maxSize) break;
    std::memcpy(out + size, op.data(), op.size());
    size += op.size();
  }
  return size;
}

uint8_t CommonKey(std::string_view name) {
  for (size_t i = 0; i < std::size(kCommonKeys); ++i)
    if (name == kCommonKeys[i]) return static_cast<uint8_t>(0xC0 + i);
  std::abort();  // a sequence below names a key missing from kCommonKeys
}

// Short sequences that open a screen and answer it.
std::vector<std::vector<Bytes>> ScreenSequences() {
  auto keys = [](std::initializer_list<const char*> names) {
    std::vector<Bytes> ops;
    for (const char* n : names) ops.push_back({CommonKey(n)});
    return ops;
  };
  auto typed = [](std::string_view text) {
    Bytes op{static_cast<uint8_t>(0xF8 + text.size() - 1)};
    for (char c : text) op.push_back(static_cast<uint8_t>(c - 33));
    return op;
  };
  auto held = [](int modifier, std::vector<Bytes> inside) {
    std::vector<Bytes> ops{{static_cast<uint8_t>(0x90 | modifier)}, {0xA2}};
    ops.insert(ops.end(), inside.begin(), inside.end());
    ops.push_back({static_cast<uint8_t>(0x94 | modifier)});
    return ops;
  };
  std::vector<std::vector<Bytes>> all = {
      keys({"alt+l", "down", "enter", "y"}), keys({"alt+l", "enter", "n"}), keys({"alt+l", "esc"}),
      keys({"alt+s", "enter", "down", "enter", "y"}), keys({"alt+s", "esc"}), keys({"alt+z", "right", "enter"}),
      keys({"f2", "space"}),
      held(1, keys({"up", "left", "kpplus", "space"})),  // rshift: the colour panel
      held(2, keys({"right", "down"})),                  // ctrl: the sprite strip
      held(0, keys({"right", "down"})),                  // lshift: painting
  };
  for (const char* command : {"alt+f", "alt+o", "alt+n", "alt+e", "alt+u", "alt+i", "alt+d", "alt+a", "alt+w",
                              "alt+c", "alt+v", "esc", "alt+q", "alt+x"}) {
    all.push_back(keys({command, "y"}));
    all.push_back(keys({command, "n"}));
  }
  std::vector<Bytes> save = keys({"alt+s"});
  save.push_back(typed("ab"));
  for (const Bytes& op : keys({"enter", "y"})) save.push_back(op);
  all.push_back(save);
  return all;
}

Bytes RandomOp(std::minstd_rand& rng) {
  auto byte = [&] { return static_cast<uint8_t>(rng()); };
  switch (rng() % 20) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
      return {static_cast<uint8_t>(0xC0 + rng() % std::size(kCommonKeys))};
    case 8: case 9: case 10: return {static_cast<uint8_t>(byte() & 0x7F)};
    case 11: return {static_cast<uint8_t>(0x80 | (byte() & 0x0F)), byte()};
    case 12: case 13: return {static_cast<uint8_t>(0x90 | (byte() & 0x07))};
    case 14: case 15: return {static_cast<uint8_t>(0xA0 | (byte() & 0x1F))};
    case 16: return {static_cast<uint8_t>(0xF0 | (byte() & 0x07)), byte()};
    case 17: case 18: {
      Bytes op{static_cast<uint8_t>(0xF8 + rng() % 7)};
      for (int i = 0; i <= op[0] - 0xF8; ++i) op.push_back(byte());
      return op;
    }
    default: return {0xFF};
  }
}

void MutateHead(Bytes& head, std::minstd_rand& rng, size_t maxSize) {
  if (head.empty()) head.push_back(0);
  uint8_t& flags = head[0];
  size_t budget = flags & 0x80 ? 2 : 0;
  size_t files = (head.size() - 1 - std::min(budget, head.size() - 1)) / 4;
  switch (rng() % 5) {
    case 0: flags ^= static_cast<uint8_t>(0x20 << rng() % 2); break;  // the palette files
    case 1:                                                            // a heap budget or none
      if (flags & 0x80) head.erase(head.begin() + 1, head.begin() + 3);
      else head.insert(head.begin() + 1, {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() % 0x40)});
      head[0] ^= 0x80;
      break;
    case 2:  // one file more
      if (files < 31 && head.size() + 4 <= maxSize) {
        for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(rng()));
        head[0] = static_cast<uint8_t>((head[0] & 0xE0) | (files + 1));
      }
      break;
    case 3:  // one file fewer
      if (files > 0) {
        head.resize(head.size() - 4);
        head[0] = static_cast<uint8_t>((head[0] & 0xE0) | (files - 1));
      }
      break;
    default:  // one field of one file
      if (files > 0) {
        size_t at = 1 + budget + 4 * (rng() % files) + rng() % 4;
        if (at < head.size()) head[at] = static_cast<uint8_t>(rng());
      } else if (budget > 0) {
        head[1 + rng() % 2] = static_cast<uint8_t>(rng());
      }
  }
}

// The op mutations, as often as they are listed: about as many ops go
// (a run of 4.5 on average) as come, so that inputs stay short and fast.
enum class OpMutation : uint8_t { Insert, InsertSequence, Drop, Replace, Copy, Swap, Operand, Retune };
constexpr OpMutation kOpMutations[] = {
    OpMutation::Insert,  OpMutation::Insert,  OpMutation::InsertSequence, OpMutation::InsertSequence,
    OpMutation::Drop,    OpMutation::Drop,    OpMutation::Drop,           OpMutation::Replace,
    OpMutation::Replace, OpMutation::Copy,    OpMutation::Swap,           OpMutation::Operand,
    OpMutation::Retune,  OpMutation::Retune,
};
// Past this many ops, ops only go.
constexpr size_t kLongScript = 400;

void MutateOps(std::vector<Bytes>& ops, std::minstd_rand& rng) {
  static const std::vector<std::vector<Bytes>> kSequences = ScreenSequences();
  auto at = [&](size_t extra) { return static_cast<size_t>(rng() % (ops.size() + extra)); };
  OpMutation mutation = ops.empty()                 ? OpMutation::Insert
                        : ops.size() > kLongScript ? OpMutation::Drop
                                                   : kOpMutations[rng() % std::size(kOpMutations)];
  switch (mutation) {
    case OpMutation::Insert: ops.insert(ops.begin() + at(1), RandomOp(rng)); break;
    case OpMutation::InsertSequence: {
      const auto& seq = kSequences[rng() % kSequences.size()];
      ops.insert(ops.begin() + at(1), seq.begin(), seq.end());
      break;
    }
    case OpMutation::Drop: {  // a run of ops
      size_t from = at(0);
      size_t n = std::min<size_t>(1 + rng() % 8, ops.size() - from);
      ops.erase(ops.begin() + from, ops.begin() + from + n);
      break;
    }
    case OpMutation::Replace: ops[at(0)] = RandomOp(rng); break;
    case OpMutation::Copy: {  // a run elsewhere too
      size_t from = at(0);
      size_t n = std::min<size_t>(1 + rng() % 8, ops.size() - from);
      std::vector<Bytes> run(ops.begin() + from, ops.begin() + from + n);
      ops.insert(ops.begin() + at(1), run.begin(), run.end());
      break;
    }
    case OpMutation::Swap: std::swap(ops[at(0)], ops[at(0)]); break;
    case OpMutation::Operand: {  // an operand byte, the op kept
      Bytes& op = ops[at(0)];
      if (op.size() > 1) op[1 + rng() % (op.size() - 1)] = static_cast<uint8_t>(rng());
      else ops.insert(ops.begin() + at(1), RandomOp(rng));
      break;
    }
    case OpMutation::Retune: {  // the op byte within its kind: another key, modifier, count
      uint8_t& op = ops[at(0)][0];
      auto r = static_cast<uint8_t>(rng());
      if (op < 0x80) op = r & 0x7F;
      else if (op >= 0x90 && op < 0xA0) op = 0x90 | (r & 0x07);
      else if (op >= 0xA0 && op < 0xC0) op = 0xA0 | (r & 0x1F);
      else if (op >= 0xC0 && op < 0xF0) op = static_cast<uint8_t>(0xC0 + r % std::size(kCommonKeys));
      else if (op >= 0x80 && op < 0x90) op = 0x80 | (r & 0x0F);
    }
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  Units u = Split(data, size);
  int rounds = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < rounds; ++i) {
    if (rng() % 8 == 0) MutateHead(u.head, rng, maxSize);
    else MutateOps(u.ops, rng);
  }
  if (u.head.empty()) u.head.push_back(0);
  return Join(u, data, maxSize);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t maxOutSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  Units a = Split(data1, size1);
  Units b = Split(data2, size2);
  Units child;
  child.head = rng() % 2 ? a.head : b.head;
  size_t cutA = a.ops.empty() ? 0 : rng() % (a.ops.size() + 1);
  size_t cutB = b.ops.empty() ? 0 : rng() % (b.ops.size() + 1);
  child.ops.assign(a.ops.begin(), a.ops.begin() + cutA);
  child.ops.insert(child.ops.end(), b.ops.begin() + cutB, b.ops.end());
  if (child.head.empty()) child.head.push_back(0);
  return Join(child, out, maxOutSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool kShow = std::getenv("SPRITE16_FUZZ_SHOW") != nullptr;
  Decoded d = Decode(data, size);
  if (kShow) Show(d);
  fuzz::CheckedRunOptions options;
  options.heapLimit = d.heapLimit;
  options.prepare = [&] { Prepare(d); };
  options.twice = true;
  fuzz::RunCheckedScript(d.script, options);
  return 0;
}
