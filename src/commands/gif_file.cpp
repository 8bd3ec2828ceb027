/*
 * Builds a GIF in one string, appending the header, the global colour table and then the blocks of
 * each frame in the order the format fixes. A frame's pixels go through an LZW loop that looks up
 * growing strings of indices in a hash table and hands codes to a bit packer, which cuts them into
 * length-prefixed blocks. Table, code width and next code number form one state and are reset
 * together when the code numbers run out.
 */
#include "commands/gif_file.h"

#include <array>
#include <memory>

#include "platform/dac.h"

namespace commands {

namespace {

constexpr int kMinimumCodeSize = 8;
constexpr int kClearCode = 1 << kMinimumCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kFirstFreeCode = kClearCode + 2;
constexpr int kLargestCode = 4095;  // codes of at most 12 bits
constexpr int kLongestBlock = 255;

// Low byte first, as GIF stores its numbers; bits above the sixteenth are dropped.
void Put16(std::string& out, int n) {
  out.push_back(static_cast<char>(n & 0xFF));
  out.push_back(static_cast<char>(n >> 8 & 0xFF));
}

// Codes, least significant bit first, in sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::string& out) : out_(out) {}
  void Put(int code, int width) {
    // At most 7 bits are left over from the call before, so with a 12-bit code 19 of the 32 bits
    // are in use.
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    // The last partial byte is filled up with zero bits. The count is not reset, so no code may be
    // put after this.
    if (count_ > 0) Byte(static_cast<uint8_t>(bits_ & 0xFF));
    Flush();
    out_.push_back('\0');
  }

 private:
  void Byte(uint8_t b) {
    block_.push_back(static_cast<char>(b));
    if (block_.size() == kLongestBlock) Flush();
  }
  void Flush() {
    // A block of length 0 is the terminator, so an empty one must not be written here; that case
    // arises when the data fills its last block exactly.
    if (block_.empty()) return;
    out_.push_back(static_cast<char>(block_.size()));
    out_ += block_;
    block_.clear();
  }
  std::string& out_;
  std::string block_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

// The string table: a code and one more index to the code of that string,
// by open addressing.
class StringTable {
 public:
  // Needed before the first search: the array starts as zeros, and 0 is a real key (prefix 0,
  // index 0), so Find would meet no empty slot to stop at.
  void Clear() { keys_.fill(kEmpty); }
  // The code of string `prefix` + `index`, or -1.
  int Find(int prefix, uint8_t index) const {
    const int key = prefix << 8 | index;
    // Ends because the table never fills: codes 258 to 4095 are at most 3838 entries in 8192 slots
    // before the next Clear.
    for (size_t at = Hash(key);; at = (at + 1) % kSlots) {
      if (keys_[at] == kEmpty) return -1;
      if (keys_[at] == key) return codes_[at];
    }
  }
  void Add(int prefix, uint8_t index, int code) {
    const int key = prefix << 8 | index;
    size_t at = Hash(key);
    while (keys_[at] != kEmpty) at = (at + 1) % kSlots;
    keys_[at] = key;
    codes_[at] = static_cast<uint16_t>(code);
  }

 private:
  // Twice the codes, so that a search ends soon.
  static constexpr size_t kSlots = 8192;
  static constexpr int kEmpty = -1;
  // The product wraps at 32 bits and the shift keeps its top 13, which is already 0 to 8191.
  static size_t Hash(int key) { return (static_cast<uint32_t>(key) * 2654435761u >> 19) % kSlots; }
  std::array<int, kSlots> keys_{};
  std::array<uint16_t, kSlots> codes_{};
};

std::string ColourTable(const Palette6& palette) {
  std::string table;
  for (uint8_t c : palette) table.push_back(static_cast<char>(platform::dac::Expand6To8(c)));
  return table;
}

}  // namespace

std::string GifImageData(const std::vector<uint8_t>& pixels) {
  std::string out(1, static_cast<char>(kMinimumCodeSize));
  CodeWriter writer(out);
  auto table = std::make_unique<StringTable>();
  table->Clear();
  int width = kMinimumCodeSize + 1;
  int next = kFirstFreeCode;
  writer.Put(kClearCode, width);
  if (!pixels.empty()) {
    // `string` is the code of the run matched so far; a single index is its own code. The pixels
    // 5, 5, 5 give clear, 5, 258, end: 258 is added for "5 5" when the first 5 is written, and
    // matches the remaining two.
    int string = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
      const uint8_t index = pixels[i];
      if (int code = table->Find(string, index); code >= 0) {
        string = code;
        continue;
      }
      writer.Put(string, width);
      const int added = next++;
      table->Add(string, index, added);
      // The reader adds each code a code later, so a wider code is written
      // once the code just added needs the width.
      if (added >= (1 << width)) ++width;
      // No code fits after 4095 in 12 bits. The clear code itself still goes out at the old width,
      // since the reader narrows only after reading it.
      if (added == kLargestCode) {
        writer.Put(kClearCode, width);
        table->Clear();
        width = kMinimumCodeSize + 1;
        next = kFirstFreeCode;
      }
      // The index that broke the match was not part of the code written, so it starts the next
      // string.
      string = index;
    }
    writer.Put(string, width);
  }
  writer.Put(kEndCode, width);
  writer.Finish();
  return out;
}

std::string GifFile(const GifAnimation& animation) {
  constexpr uint8_t kTableOf256 = 7;  // 2^(7+1) entries
  std::string file = "GIF89a";
  Put16(file, animation.width);
  Put16(file, animation.height);
  file.push_back(static_cast<char>(0x80 | 0x70 | kTableOf256));  // global table, 8-bit colours
  file.push_back('\0');                                            // background: entry 0
  file.push_back('\0');                                            // square pixels
  // Needs at least one frame, as front() of an empty vector is undefined.
  const Palette6& global = animation.frames.front().palette;
  file += ColourTable(global);
  if (animation.frames.size() > 1) {
    file += "\x21\xFF\x0BNETSCAPE2.0";
    // The length is given because the zero bytes would otherwise end the literal early.
    file += std::string("\x03\x01\x00\x00\x00", 5);  // loop count 0: for ever
  }
  for (const GifFrame& frame : animation.frames) {
    constexpr uint8_t kLeave = 1, kClear = 2;
    file += "\x21\xF9\x04";
    // The disposal method sits above the two lowest bits: a cleared frame with a see-through index
    // gives 2 << 2 | 1 = 9, a plain one 4.
    file.push_back(static_cast<char>((frame.clearAfter ? kClear : kLeave) << 2 | (frame.transparent ? 1 : 0)));
    Put16(file, frame.delay);
    // Without a see-through index this 0 means nothing, as the flag bit above is clear.
    file.push_back(static_cast<char>(frame.transparent.value_or(0)));
    file.push_back('\0');
    file.push_back(',');
    Put16(file, frame.x);
    Put16(file, frame.y);
    Put16(file, frame.width);
    Put16(file, frame.height);
    const bool local = frame.palette != global;
    file.push_back(static_cast<char>(local ? 0x80 | kTableOf256 : 0));
    if (local) file += ColourTable(frame.palette);
    file += GifImageData(frame.pixels);
  }
  file.push_back(';');
  return file;
}

}  // namespace commands
