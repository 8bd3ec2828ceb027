/*
 * Builds an animated PNG in memory by appending the signature and then one chunk after another to
 * a single string. EncodeIndexedApng writes header, frame count, palette and any text first, then
 * for every frame a control chunk followed by its compressed pixels. PutChunk frames the data with
 * length and CRC, so a chunk's data must be complete before it is called. The caller supplies
 * width x height pixels for a frame and 768 palette bytes.
 */
#include "png/animated_png.h"

#include <zlib.h>

#include <cstring>

#include "platform/dac.h"

namespace png {

namespace {

constexpr int kEntries = 256;
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

// Most significant byte first, as PNG stores its numbers: 320 becomes 00 00 01 40.
void Put32(std::string& out, uint32_t n) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(n >> shift & 0xFF));
}
void Put16(std::string& out, uint16_t n) {
  out.push_back(static_cast<char>(n >> 8));
  out.push_back(static_cast<char>(n & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data; `start` is therefore taken
// after the length is written. `type` must point to at least four characters.
void PutChunk(std::string& file, const char* type, const std::string& data) {
  Put32(file, static_cast<uint32_t>(data.size()));
  const size_t start = file.size();
  file.append(type, 4);
  file += data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(file.data() + start), static_cast<uInt>(file.size() - start));
  Put32(file, static_cast<uint32_t>(crc));
}

// The zlib stream of a frame's rows, each after its filter byte 0 (none:
// colour indices gain nothing from the other filters).
bool Deflated(const AnimationFrame& frame, std::string& out, std::string& error) {
  std::string raw;
  raw.reserve(static_cast<size_t>(frame.height) * (frame.width + 1));
  for (int y = 0; y < frame.height; ++y) {
    raw.push_back(0);
    raw.append(reinterpret_cast<const char*>(frame.pixels.data()) + static_cast<size_t>(y) * frame.width, frame.width);
  }
  // compressBound gives the worst case, so compress2 has room enough; it sets `size` to the bytes
  // really written, and the second resize cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  out.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    error = "cannot compress the frames";
    return false;
  }
  out.resize(size);
  return true;
}

std::string FrameControl(uint32_t sequence, const AnimationFrame& frame, const IndexedAnimation& animation) {
  constexpr uint8_t kDisposeNone = 0, kBlendSource = 0;
  std::string data;
  Put32(data, sequence);
  Put32(data, static_cast<uint32_t>(frame.width));
  Put32(data, static_cast<uint32_t>(frame.height));
  Put32(data, static_cast<uint32_t>(frame.x));
  Put32(data, static_cast<uint32_t>(frame.y));
  Put16(data, animation.delayNumerator);
  Put16(data, animation.delayDenominator);
  data.push_back(static_cast<char>(kDisposeNone));
  data.push_back(static_cast<char>(kBlendSource));
  return data;
}

}  // namespace

bool EncodeIndexedApng(const IndexedAnimation& animation, std::string& file, std::string& error) {
  using platform::dac::Expand6To8;
  // The count of 8 leaves out the literal's terminating zero.
  file.assign(kSignature, 8);
  std::string header;
  Put32(header, static_cast<uint32_t>(animation.width));
  Put32(header, static_cast<uint32_t>(animation.height));
  // The explicit 5 is needed: without it the string would end before the first zero byte, after
  // two bytes.
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, indexed, deflate, no filter choice, not interlaced
  PutChunk(file, "IHDR", header);
  std::string control;
  Put32(control, static_cast<uint32_t>(animation.frames.size()));
  Put32(control, 0);  // plays: for ever
  PutChunk(file, "acTL", control);
  std::string colours, alpha;
  for (int i = 0; i < kEntries; ++i) {
    for (int c = 0; c < 3; ++c) colours.push_back(static_cast<char>(Expand6To8(animation.palette[3 * i + c])));
    alpha.push_back(animation.transparent == i ? '\0' : '\xff');
  }
  PutChunk(file, "PLTE", colours);
  // Tests whether an index is set, not its value, so index 0 can be see-through too.
  if (animation.transparent) PutChunk(file, "tRNS", alpha);
  if (animation.textKeyword != nullptr)
    PutChunk(file, "tEXt", std::string(animation.textKeyword) + '\0' + animation.text);
  // fcTL and fdAT chunks share one count without gaps, while IDAT carries no number: three frames
  // give fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
  uint32_t sequence = 0;
  for (size_t f = 0; f < animation.frames.size(); ++f) {
    const AnimationFrame& frame = animation.frames[f];
    PutChunk(file, "fcTL", FrameControl(sequence++, frame, animation));
    std::string data;
    // On failure `file` keeps the chunks appended so far, so its contents count only after a true
    // result.
    if (!Deflated(frame, data, error)) return false;
    if (f == 0) {
      PutChunk(file, "IDAT", data);
    } else {
      std::string frameData;
      Put32(frameData, sequence++);
      PutChunk(file, "fdAT", frameData + data);
    }
  }
  PutChunk(file, "IEND", "");
  return true;
}

}  // namespace png
