/*
 * Walks a PNG file chunk by chunk without decoding it, comparing each stored CRC with one computed
 * from the bytes. ChunksAreWhole moves a view forward over the file, and `offset` keeps pace only
 * to name places in messages. The walk ends at the first bad chunk or at IEND; bytes after IEND
 * are not looked at.
 */
#include "png/png_chunks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace png {

namespace {

constexpr size_t kSignatureBytes = 8;
// Length, type and CRC around each chunk's data.
constexpr size_t kChunkFrameBytes = 12;
constexpr uint32_t kLongestChunk = 0x7FFFFFFF;
// The tEXt chunks kept of those after the pixels, and their largest size.
constexpr size_t kTextsAfterPixels = 16;
constexpr uint32_t kLongestTextKept = 4096;

// The CRC-32 of the PNG format (ISO 3309, the polynomial 0xEDB88320,
// reflected).
class Crc32 {
 public:
  // Entry n is byte n put through eight single-bit steps, which lets Of take a whole byte at a
  // time.
  Crc32() {
    for (uint32_t n = 0; n < table_.size(); ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table_[n] = c;
    }
  }
  uint32_t Of(std::string_view bytes) const {
    uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes) c = table_[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
  }

 private:
  std::array<uint32_t, 256> table_{};
};

// A chunk's type for a message: its four letters, when they are letters.
std::string TypeName(std::string_view type) {
  for (char c : type)
    if (!std::isalpha(static_cast<unsigned char>(c))) return "chunk";
  return std::string(type) + " chunk";
}

// Needs at least four bytes; the cast keeps a byte of 0x80 or more from being sign-extended.
uint32_t BigEndian(std::string_view bytes) {
  uint32_t n = 0;
  for (size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<uint8_t>(bytes[i]);
  return n;
}

}  // namespace

bool ChunksAreWhole(std::string_view bytes, std::string& error, std::vector<TextChunk>* textsAfterPixels) {
  static const Crc32 crc;
  bool pastPixels = false;
  // Input shorter than the signature becomes empty here and fails the first size check.
  bytes.remove_prefix(std::min(bytes.size(), kSignatureBytes));
  for (size_t offset = kSignatureBytes;;) {
    if (bytes.size() < kChunkFrameBytes) {
      error = "the file ends before its IEND chunk";
      return false;
    }
    const uint32_t length = BigEndian(bytes);
    const std::string_view type = bytes.substr(4, 4);
    // The size check above keeps the subtraction from wrapping: with 20 bytes left, a length of 8
    // passes and 9 is refused.
    if (length > kLongestChunk || length > bytes.size() - kChunkFrameBytes) {
      error = "the chunk at byte " + std::to_string(offset) + " claims " + std::to_string(length) +
              " bytes, more than the file holds";
      return false;
    }
    if (crc.Of(bytes.substr(4, 4 + length)) != BigEndian(bytes.substr(8 + length))) {
      error = "the " + TypeName(type) + " at byte " + std::to_string(offset) + " is damaged (its CRC is wrong)";
      return false;
    }
    if (type == "IEND") return true;
    if (type == "IDAT") pastPixels = true;
    if (type == "tEXt" && pastPixels && textsAfterPixels != nullptr && textsAfterPixels->size() < kTextsAfterPixels &&
        length <= kLongestTextKept) {
      const std::string_view data = bytes.substr(8, length);
      const size_t nul = data.find('\0');
      if (nul != std::string_view::npos)
        textsAfterPixels->emplace_back(std::string(data.substr(0, nul)), std::string(data.substr(nul + 1)));
    }
    // A first chunk of length 13 takes 25 bytes, so the next begins at byte 33. At least 12 bytes
    // go each time, so the loop ends.
    bytes.remove_prefix(kChunkFrameBytes + length);
    offset += kChunkFrameBytes + length;
  }
}

}  // namespace png
