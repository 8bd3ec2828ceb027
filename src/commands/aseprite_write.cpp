// The writer of AsepriteOfSprites (aseprite_file.h).
#include <zlib.h>

#include "commands/aseprite_file.h"
#include "commands/aseprite_format.h"
#include "platform/dac.h"

namespace commands {

namespace {

using namespace aseprite;

// Little-endian fields appended to a string.
class Out {
 public:
  explicit Out(std::string& to) : to_(to) {}
  void Byte(uint32_t v) { to_.push_back(static_cast<char>(v & 0xff)); }
  void Word(uint32_t v) { Byte(v), Byte(v >> 8); }
  void Dword(uint32_t v) { Word(v & 0xffff), Word(v >> 16); }
  void Zeros(size_t n) { to_.append(n, '\0'); }
  void Text(std::string_view s) { Word(static_cast<uint32_t>(s.size())), to_.append(s); }
  // Writes `v` over the DWORD at `at`.
  void DwordAt(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) to_[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  }
  size_t size() const { return to_.size(); }

 private:
  std::string& to_;
};

// A chunk: its size (filled in by End), its type, then what the caller adds.
class Chunk {
 public:
  Chunk(Out& out, uint16_t type) : out_(out), start_(out.size()) {
    out.Dword(0);
    out.Word(type);
  }
  void End() { out_.DwordAt(start_, static_cast<uint32_t>(out_.size() - start_)); }

 private:
  Out& out_;
  size_t start_;
};

void WritePalettes(Out& out, const Palette6& palette) {
  using platform::dac::Expand6To8;
  Chunk fresh(out, kPaletteChunk);
  out.Dword(kPaletteEntries);
  out.Dword(0);
  out.Dword(kPaletteEntries - 1);
  out.Zeros(8);
  for (int i = 0; i < kPaletteEntries; ++i) {
    out.Word(0);  // no name
    for (int c = 0; c < 3; ++c) out.Byte(Expand6To8(palette[3 * i + c]));
    out.Byte(255);
  }
  fresh.End();
  // The old chunk, for readers older than the new one: one packet of all
  // 256 colours (a count of 0 means 256).
  Chunk old(out, kOldPaletteChunk);
  out.Word(1);
  out.Byte(0);
  out.Byte(0);
  for (int i = 0; i < 3 * kPaletteEntries; ++i) out.Byte(Expand6To8(palette[i]));
  old.End();
}

void WriteLayer(Out& out, bool background) {
  Chunk layer(out, kLayerChunk);
  out.Word(kLayerVisible | kLayerEditable | (background ? kLayerBackground : 0));
  out.Word(kNormalLayer);
  out.Word(0);  // child level
  out.Word(kSpriteSide);
  out.Word(kSpriteSide);
  out.Word(kNormalBlend);
  out.Byte(kOpaque);
  out.Zeros(3);
  out.Text(background ? "Background" : "Sprites");
  layer.End();
}

bool WriteCel(Out& out, const uint8_t* sprite, std::string& error) {
  uLongf packedSize = compressBound(kSpriteBytes);
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, sprite, kSpriteBytes, Z_BEST_COMPRESSION) != Z_OK) {
    error = "zlib cannot compress a sprite";
    return false;
  }
  Chunk cel(out, kCelChunk);
  out.Word(0);  // layer
  out.Word(0);  // x
  out.Word(0);  // y
  out.Byte(kOpaque);
  out.Word(kCompressedCel);
  out.Word(0);  // z-index
  out.Zeros(5);
  out.Word(kSpriteSide);
  out.Word(kSpriteSide);
  packed.resize(packedSize);
  for (char c : packed) out.Byte(static_cast<uint8_t>(c));
  cel.End();
  return true;
}

}  // namespace

bool AsepriteOfSprites(const uint8_t* sprites, int count, const Palette6& palette, std::optional<int> transparent,
                       int milliseconds, std::string& file, std::string& error) {
  file.clear();
  Out out(file);
  out.Dword(0);  // the file's size, filled in at the end
  out.Word(kFileMagic);
  out.Word(static_cast<uint32_t>(count));
  out.Word(kSpriteSide);
  out.Word(kSpriteSide);
  out.Word(kIndexedDepth);
  out.Dword(kLayerOpacityValid);
  out.Word(static_cast<uint32_t>(milliseconds));  // the old speed field
  out.Zeros(8);
  out.Byte(static_cast<uint32_t>(transparent.value_or(0)));
  out.Zeros(3);
  out.Word(kPaletteEntries);
  out.Byte(1);  // square pixels
  out.Byte(1);
  out.Word(0);  // the grid at (0, 0), one cell a sprite
  out.Word(0);
  out.Word(kSpriteSide);
  out.Word(kSpriteSide);
  out.Zeros(kHeaderBytes - out.size());
  for (int s = 0; s < count; ++s) {
    const size_t start = out.size();
    const bool first = s == 0;
    const uint32_t chunks = first ? 4 : 1;
    out.Dword(0);  // the frame's size, filled in below
    out.Word(kFrameMagic);
    out.Word(chunks);
    out.Word(static_cast<uint32_t>(milliseconds));
    out.Zeros(2);
    out.Dword(chunks);
    if (first) {
      WritePalettes(out, palette);
      WriteLayer(out, !transparent);
    }
    if (!WriteCel(out, sprites + static_cast<size_t>(s) * kSpriteBytes, error)) return false;
    out.DwordAt(start, static_cast<uint32_t>(out.size() - start));
  }
  out.DwordAt(0, static_cast<uint32_t>(out.size()));
  return true;
}

}  // namespace commands
