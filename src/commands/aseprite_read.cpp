// The reader of ReadAseprite (aseprite_file.h): the file is checked and
// parsed whole first (header, frames, chunks; layers, palettes and cels
// kept as views into the file), then each frame is composed.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "commands/aseprite_file.h"
#include "commands/aseprite_format.h"
#include "commands/shown_name.h"
#include "platform/dac.h"

namespace commands {

namespace {

using namespace aseprite;

// Bounds of what is kept of a file, whatever it claims: a layer index is a
// WORD, and the cels are at most this many in all.
constexpr size_t kMaxLayers = 65536;
// 262144, checked before a cel is stored. Linked cels count too, though each takes only a few
// bytes of the file.
constexpr size_t kMaxCels = size_t{1} << 18;
constexpr size_t kNameKept = 60;

// Little-endian reads from a view; a read past its end gives 0 and marks
// the reader short.
class In {
 public:
  explicit In(std::string_view bytes) : bytes_(bytes) {}
  // A failed read leaves at_ where it is, and since Has then stays false, every later read fails
  // too. Callers can so read a run of fields and ask Ended() once after it.
  uint32_t Byte() { return Has(1) ? static_cast<uint8_t>(bytes_[at_++]) : Short(); }
  uint32_t Word() {
    // The low byte is read in a statement of its own because the operands of | have no fixed order
    // of evaluation. Bytes 34 12 give 0x1234.
    const uint32_t low = Byte();
    return low | Byte() << 8;
  }
  uint32_t Dword() {
    const uint32_t low = Word();
    return low | Word() << 16;
  }
  // Two's complement: the word 0xFFFF gives -1.
  int Signed() { return static_cast<int16_t>(Word()); }
  void Skip(size_t n) { Take(n); }
  std::string_view Take(size_t n) {
    if (!Has(n)) return Short(), std::string_view();
    std::string_view taken = bytes_.substr(at_, n);
    at_ += n;
    return taken;
  }
  std::string_view Text() { return Take(Word()); }
  std::string_view Rest() { return Take(bytes_.size() - at_); }
  // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + n could for a huge n.
  bool Has(size_t n) const { return !short_ && bytes_.size() - at_ >= n; }
  bool Ended() const { return short_; }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  uint32_t Short() {
    short_ = true;
    return 0;
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool short_ = false;
};

// Type 0x2005 gives "cel chunk (0x2005)"; a type without a name here gives just "chunk (0x...)".
std::string ChunkName(uint16_t type) {
  const char* name = type == kLayerChunk         ? "layer"
                     : type == kCelChunk         ? "cel"
                     : type == kPaletteChunk     ? "palette"
                     : type == kOldPaletteChunk || type == kOld6BitPaletteChunk ? "old palette"
                                                                                 : "";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04x", type);
  return (*name ? std::string(name) + " chunk (" : std::string("chunk (")) + hex + ")";
}

struct Layer {
  std::string name;
  uint16_t type = kNormalLayer;
  uint16_t blend = kNormalBlend;
  bool background = false;
  bool shown = true;                 // visible, and every group above it
  std::optional<int> partialOpacity;  // of it or a group above it, when neither 0 nor 255
};

// The pixels are not copied, so the file's bytes must stay alive until the last frame is composed.
struct Cel {
  size_t layer = 0;
  int x = 0, y = 0, z = 0;
  uint8_t opacity = kOpaque;
  uint16_t type = kRawCel;
  uint32_t width = 0, height = 0;
  std::string_view data;  // the pixels, raw or zlib-compressed
  int frame = 0;          // where the chunk is (a linked cel: its own frame)
};

// The array has room for 256 entries whatever the file sets; size is how many the file's palette
// has, and DrawRow reports an index at or above it.
struct Palette {
  std::array<uint8_t, 4 * kPaletteEntries> rgba{};
  int size = 0;
};

class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {
    // Entries no palette chunk sets are opaque black.
    for (int i = 0; i < kPaletteEntries; ++i) palette_.rgba[4 * i + 3] = oldPalette_.rgba[4 * i + 3] = kOpaque;
  }

  // Good for one call on a Reader: layers, cels and palettes pile up in the members and are not
  // cleared.
  bool Read(std::string_view file, AsepritePicture& result);

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  // A damaged chunk: named with its frame.
  bool Damaged(std::string_view why) {
    // Takes the place from frame_ and chunk_, so both must be set before a check can fail. Parsing
    // leaves them at the file's end, which is why Compose and DrawCel set them again.
    return Fail("frame " + std::to_string(frame_ + 1) + ", " + ChunkName(chunk_) + ": " + std::string(why));
  }
  std::string LayerName(size_t layer) const {
    return "layer '" + PrintableName(layers_[layer].name) + "'";
  }
  bool ReadHeader(In& in, size_t fileSize);
  bool ReadFrame(In& in);
  bool ReadChunk(uint16_t type, In& in);
  bool ReadLayer(In& in);
  bool ReadCel(In& in);
  bool ReadPalette(In& in);
  bool ReadOldPalette(In& in, bool sixBit);
  bool Compose(int frame, AsepritePicture& result);
  bool DrawCel(const Cel& cel, int frame, uint8_t* canvas, std::vector<bool>& drawn);
  void DrawRow(const Cel& cel, const uint8_t* row, uint32_t y, uint8_t* canvas, std::vector<bool>& drawn);

  std::string& error_;
  uint32_t frames_ = 0, width_ = 0, height_ = 0, depth_ = 0, flags_ = 0;
  uint8_t transparent_ = 0;
  // Counted from 0; the loop variable of the parsing, then the frame being composed.
  int frame_ = 0;
  uint16_t chunk_ = 0;
  std::vector<Layer> layers_;
  // Holds indices into layers_: a layer at level 2 has groups_[1] as its parent, and that group
  // has groups_[0].
  std::vector<int> groups_;  // the open group of each child level
  // The order of the keys puts a frame's cels side by side, which Compose relies on to find them
  // with lower_bound.
  std::map<std::pair<int, size_t>, Cel> cels_;  // by frame and layer
  // Kept apart while parsing, so that it does not matter which kind of palette chunk comes first;
  // Read chooses at the end.
  Palette palette_, oldPalette_;
  bool newPalette_ = false;
  int badIndex_ = -1;  // the first index drawn past the palette, and where
  size_t badAt_ = 0;
  size_t badLayer_ = 0;
};

// Reads all the fields before it checks any. The check for a short file comes first, since the
// fields past the end have read as 0 and would give a misleading reason.
bool Reader::ReadHeader(In& in, size_t fileSize) {
  const uint32_t size = in.Dword();
  const uint32_t magic = in.Word();
  frames_ = in.Word();
  width_ = in.Word();
  height_ = in.Word();
  depth_ = in.Word();
  flags_ = in.Dword();
  in.Skip(2 + 8);  // speed, two reserved DWORDs
  transparent_ = static_cast<uint8_t>(in.Byte());
  // The fields up to here take 29 bytes (4 + 5 words of 2 + 4 + 10 + 1), so this ends exactly at
  // byte 128, where the first frame starts.
  in.Skip(kHeaderBytes - 29);
  if (in.Ended()) return Fail("the file is " + std::to_string(fileSize) + " bytes, shorter than an Aseprite header");
  if (magic != kFileMagic) return Fail("not an Aseprite file (no magic number 0xA5E0 in its header)");
  if (size != fileSize)
    return Fail("its header says " + std::to_string(size) + " bytes, but the file is " + std::to_string(fileSize) +
                " (cut short or damaged)");
  if (depth_ != kIndexedDepth && depth_ != kGreyDepth && depth_ != kRgbaDepth)
    return Fail("its colour depth is " + std::to_string(depth_) + " bits; Aseprite's are 8, 16 and 32");
  if (frames_ == 0) return Fail("it holds no frames");
  const std::string frame = std::to_string(width_) + "x" + std::to_string(height_);
  // The tests for 0 are needed because 0 is a multiple of 16 as well.
  if (width_ == 0 || height_ == 0 || width_ % kSpriteSide != 0 || height_ % kSpriteSide != 0)
    return Fail("its frames are " + frame + " pixels; width and height must be whole multiples of 16");
  // The first factor is widened so that the product is made in 64 bits; three words can pass 32.
  // This bound is also what limits the picture that Read allocates.
  if (uint64_t{width_} * height_ * frames_ > kLargestPicturePixels)
    return Fail("its " + std::to_string(frames_) + " frames of " + frame + " are more than the " +
                std::to_string(kLargestPicturePixels) + " pixels of the largest sheet");
  return true;
}

bool Reader::ReadFrame(In& in) {
  chunk_ = 0;
  // Measured before the size field is read, because a frame's size counts its own header.
  const size_t left = in.Left();
  const uint32_t bytes = in.Dword();
  const uint32_t magic = in.Word();
  const uint32_t oldCount = in.Word();
  in.Skip(4);  // duration, reserved
  const uint32_t newCount = in.Dword();
  auto where = "frame " + std::to_string(frame_ + 1) + ": ";
  if (in.Ended()) return Fail(where + "the file ends inside its header");
  if (magic != kFrameMagic) return Fail(where + "no frame magic number 0xF1FA (damaged)");
  if (bytes < kFrameHeaderBytes || bytes > left)
    return Fail(where + "its size of " + std::to_string(bytes) + " bytes runs past the file (damaged)");
  In frame(in.Take(bytes - kFrameHeaderBytes));
  // With a new count of 0 the old one holds: 3 and 0 give 3 chunks. What the frame has after its
  // last counted chunk is skipped.
  const uint32_t count = newCount != 0 ? newCount : oldCount;
  for (uint32_t c = 0; c < count; ++c) {
    // As with the frame, a chunk's size includes its header, so the room is taken before the
    // header is read.
    const size_t room = frame.Left();
    const uint32_t size = frame.Dword();
    chunk_ = static_cast<uint16_t>(frame.Word());
    if (frame.Ended()) return Fail(where + "chunk " + std::to_string(c + 1) + " of " + std::to_string(count) +
                                   " runs past the frame's end (damaged)");
    // A size below 6 would make the subtraction below wrap to a huge length. A size of exactly 6
    // is a chunk without contents.
    if (size < kChunkHeaderBytes || size > room)
      return Damaged("its size of " + std::to_string(size) + " bytes " +
                     (size < kChunkHeaderBytes ? "is less than its own header" : "runs past the frame's end"));
    // Each chunk gets a reader of its own: its parser cannot run into the next chunk, and whatever
    // it leaves unread is passed over.
    In chunk(frame.Take(size - kChunkHeaderBytes));
    if (!ReadChunk(chunk_, chunk)) return false;
  }
  return true;
}

// In grey and RGBA files the palette chunks are accepted unread, so damage in them does not fail
// the file. The depth is known by then, as the header is read first.
bool Reader::ReadChunk(uint16_t type, In& in) {
  switch (type) {
    case kLayerChunk: return ReadLayer(in);
    case kCelChunk: return ReadCel(in);
    case kPaletteChunk: return depth_ != kIndexedDepth || ReadPalette(in);
    case kOldPaletteChunk:
    case kOld6BitPaletteChunk: return depth_ != kIndexedDepth || ReadOldPalette(in, type == kOld6BitPaletteChunk);
    default: return true;  // tags, slices, user data, colour profile, tilesets, ...: nothing of a bank's
  }
}

// The layers' order in the file is their index, by which cels name them. Visibility and partial
// opacity are worked out here with the groups' share included, so that Compose need not walk up
// the groups.
bool Reader::ReadLayer(In& in) {
  const uint32_t flags = in.Word();
  Layer layer;
  layer.type = static_cast<uint16_t>(in.Word());
  const uint32_t level = in.Word();
  in.Skip(4);  // default width and height
  layer.blend = static_cast<uint16_t>(in.Word());
  const uint32_t written = in.Byte();
  // Without the header's flag the opacity byte means nothing, and the layer counts as opaque.
  const uint32_t opacity = (flags_ & kLayerOpacityValid) ? written : kOpaque;
  in.Skip(3);
  // Kept only for messages, and only so much of it, whatever the file holds.
  layer.name = std::string(in.Text().substr(0, kNameKept));
  if (in.Ended()) return Damaged("it ends before the layer's name does");
  // The highest index is then 65535, the last that a cel's layer word can name.
  if (layers_.size() == kMaxLayers) return Damaged("more than " + std::to_string(kMaxLayers) + " layers");
  if (layer.type > kTilemapLayer) return Damaged("layer type " + std::to_string(layer.type) + " is none of Aseprite's");
  // Level 0 always passes; level 2 needs two open groups.
  if (level > groups_.size()) return Damaged("its child level " + std::to_string(level) + " is under no group");
  // Closes the groups at this level and deeper. With groups open at levels 0 and 1, a layer at
  // level 1 keeps only the first, which is its parent.
  groups_.resize(level);
  layer.background = (flags & kLayerBackground) != 0;
  layer.shown = (flags & kLayerVisible) && !(flags & kLayerReference) && opacity != 0;
  if (opacity != kOpaque && opacity != 0) layer.partialOpacity = static_cast<int>(opacity);
  if (level > 0) {
    // One step up is enough, because the group took in its own parents when it was read. A layer's
    // own partial opacity goes before the group's.
    const Layer& group = layers_[groups_.back()];
    layer.shown = layer.shown && group.shown;
    if (!layer.partialOpacity) layer.partialOpacity = group.partialOpacity;
  }
  // Must come before the push_back below, while the size is still the index this layer is about to
  // get.
  if (layer.type == kGroupLayer) groups_.push_back(static_cast<int>(layers_.size()));
  layers_.push_back(std::move(layer));
  return true;
}

// Checks and stores one cel without drawing it. Its layer must have been read already, so every
// stored cel has a valid index into layers_.
bool Reader::ReadCel(In& in) {
  Cel cel;
  cel.frame = frame_;
  cel.layer = in.Word();
  cel.x = in.Signed();
  cel.y = in.Signed();
  cel.opacity = static_cast<uint8_t>(in.Byte());
  cel.type = static_cast<uint16_t>(in.Word());
  cel.z = in.Signed();
  in.Skip(5);
  if (in.Ended()) return Damaged("it ends inside the cel's header");
  if (cel.layer >= layers_.size())
    return Damaged("its layer " + std::to_string(cel.layer) + " is not among the file's " +
                   std::to_string(layers_.size()) + " layers");
  if (cels_.size() == kMaxCels) return Damaged("more than " + std::to_string(kMaxCels) + " cels in the file");
  // Without this check the emplace at the end would silently keep the first cel and drop this one.
  if (cels_.contains({frame_, cel.layer})) return Damaged("a second cel of " + LayerName(cel.layer) + " in one frame");
  const uint32_t pixelBytes = depth_ / 8;
  switch (cel.type) {
    case kLinkedCel: {
      const uint32_t linked = in.Word();
      if (in.Ended()) return Damaged("it ends before the frame it links to");
      // Links count frames from 0 and may only go back: in frame_ 4, a link to 3 is looked up and
      // a link to 4 is refused. The cel found may itself have been a link; its image was copied in
      // then, so there is no chain to follow.
      auto found = linked < static_cast<uint32_t>(frame_) ? cels_.find({static_cast<int>(linked), cel.layer}) : cels_.end();
      if (found == cels_.end())
        return Damaged("it links to frame " + std::to_string(linked + 1) + ", which holds no earlier cel of " +
                       LayerName(cel.layer));
      // The linked cel shares the other's image, position and opacity; only
      // its order among the layers is its own.
      const int z = cel.z;
      // Copies the type too, so a stored cel is never of the linked type and DrawCel need not know
      // of it.
      cel = found->second;
      cel.z = z;
      cel.frame = frame_;
      break;
    }
    case kRawCel:
    case kCompressedCel: {
      cel.width = in.Word();
      cel.height = in.Word();
      // If the size was cut short, the reader stays short and this is empty; the check below
      // reports it.
      cel.data = in.Rest();
      if (in.Ended()) return Damaged("it ends before the cel's size");
      // In 64 bits, since 65535x65535 pixels of 4 bytes would not fit in 32.
      const uint64_t pixels = uint64_t{cel.width} * cel.height;
      if (pixels > kLargestPicturePixels)
        return Damaged("a cel of " + std::to_string(cel.width) + "x" + std::to_string(cel.height) +
                       " pixels, more than the " + std::to_string(kLargestPicturePixels) + " of the largest sheet");
      // Raw data may be longer than needed, and the surplus is ignored. How much compressed data
      // holds is known only when DrawCel inflates it.
      if (cel.type == kRawCel && cel.data.size() < pixels * pixelBytes)
        return Damaged("its raw pixels end before its " + std::to_string(cel.width) + "x" +
                       std::to_string(cel.height) + " do");
      break;
    }
    case kTilemapCel:
      // Stored without its tiles, so that Compose can refuse it by name if its layer shows; on a
      // hidden layer it does no harm.
      break;
    default:
      return Damaged("cel type " + std::to_string(cel.type) + " is none of Aseprite's");
  }
  cels_.emplace(std::pair{frame_, cel.layer}, cel);
  return true;
}

// Changes only the entries first to last; the others keep what earlier chunks set, while the size
// is that of the latest chunk.
bool Reader::ReadPalette(In& in) {
  const uint32_t size = in.Dword();
  const uint32_t first = in.Dword();
  const uint32_t last = in.Dword();
  in.Skip(8);
  if (in.Ended()) return Damaged("it ends inside its header");
  if (size == 0 || size > kPaletteEntries)
    return Damaged("a palette of " + std::to_string(size) + " colours; an indexed file has 1 to 256");
  // Keeps i below 256 in the loop, and so 4 * i + c within the 1024 bytes of the array.
  if (first > last || last >= size)
    return Damaged("it sets entries " + std::to_string(first) + " to " + std::to_string(last) + " of a palette of " +
                   std::to_string(size));
  for (uint32_t i = first; i <= last; ++i) {
    const uint32_t entryFlags = in.Word();
    for (int c = 0; c < 4; ++c) palette_.rgba[4 * i + c] = static_cast<uint8_t>(in.Byte());
    // The name has to be read past to reach the next entry, though it is not kept.
    if (entryFlags & 1) in.Text();  // its name
    if (in.Ended()) return Damaged("it ends at entry " + std::to_string(i) + " of the " + std::to_string(last + 1));
  }
  palette_.size = static_cast<int>(size);
  newPalette_ = true;
  return true;
}

bool Reader::ReadOldPalette(In& in, bool sixBit) {
  const uint32_t packets = in.Word();
  uint32_t next = 0;
  for (uint32_t p = 0; p < packets; ++p) {
    // The skip counts from the end of the packet before: after a packet that set 0 to 15, a skip
    // of 4 starts at entry 20.
    next += in.Byte();
    uint32_t count = in.Byte();
    // A byte cannot hold 256, so 0 stands for it.
    if (count == 0) count = kPaletteEntries;
    if (in.Ended()) return Damaged("it ends inside packet " + std::to_string(p + 1));
    // Comes before the loop writes anything, as the loop does not check next itself.
    if (next + count > kPaletteEntries)
      return Damaged("packet " + std::to_string(p + 1) + " sets entries past the 256 of a palette");
    for (uint32_t i = 0; i < count; ++i, ++next) {
      for (int c = 0; c < 3; ++c) {
        const uint8_t v = static_cast<uint8_t>(in.Byte());
        oldPalette_.rgba[4 * next + c] = sixBit ? platform::dac::Expand6To8(v & 63) : v;
      }
      oldPalette_.rgba[4 * next + 3] = kOpaque;
    }
    if (in.Ended()) return Damaged("it ends inside packet " + std::to_string(p + 1));
    // The highest end reached by any packet, so a later chunk that sets fewer entries does not
    // shrink the palette.
    oldPalette_.size = std::max<int>(oldPalette_.size, static_cast<int>(next));
  }
  return true;
}

// One row of a cel's pixels onto the frame, clipped to it.
void Reader::DrawRow(const Cel& cel, const uint8_t* row, uint32_t y, uint8_t* canvas, std::vector<bool>& drawn) {
  // Signed and wide, because a cel may start above or left of the frame. With cel.y at -3, rows 0
  // to 2 are dropped and row 3 lands on the frame's row 0.
  const int64_t top = int64_t{cel.y} + y;
  if (top < 0 || top >= height_) return;
  const Layer& layer = layers_[cel.layer];
  for (uint32_t x = 0; x < cel.width; ++x) {
    const int64_t left = int64_t{cel.x} + x;
    if (left < 0 || left >= width_) continue;
    const size_t at = static_cast<size_t>(top) * width_ + static_cast<size_t>(left);
    if (depth_ == kIndexedDepth) {
      const uint8_t index = row[x];
      // On a background layer the transparent index is a colour like any other and is drawn.
      if (!layer.background && index == transparent_) continue;
      canvas[at] = index;
      // With a palette of 16 colours, 16 is the first bad index. Only the first one found is
      // noted, and Compose reports it once the cel is drawn.
      if (badIndex_ < 0 && index >= palette_.size) badIndex_ = index, badAt_ = at, badLayer_ = cel.layer;
    } else {
      uint8_t rgba[4];
      // Grey pixels are two bytes, value and alpha, and are spread to the four bytes a pixel that
      // the canvas has for both depths.
      if (depth_ == kGreyDepth)
        rgba[0] = rgba[1] = rgba[2] = row[2 * x], rgba[3] = row[2 * x + 1];
      else
        std::memcpy(rgba, row + 4 * x, 4);
      if (rgba[3] == 0) continue;
      std::memcpy(canvas + 4 * at, rgba, 4);
    }
    // Not reached for transparent or clipped pixels, so what stays false is a pixel no layer has
    // covered.
    drawn[at] = true;
  }
}

// Draws a raw or a compressed cel; Compose turns tilemaps away before it. Rows reach the canvas
// before the rest of the stream is checked, so after a failure the canvas is half drawn.
bool Reader::DrawCel(const Cel& cel, int frame, uint8_t* canvas, std::vector<bool>& drawn) {
  frame_ = frame;
  chunk_ = kCelChunk;
  const size_t rowBytes = size_t{cel.width} * (depth_ / 8);
  if (cel.type == kRawCel) {
    for (uint32_t y = 0; y < cel.height; ++y)
      DrawRow(cel, reinterpret_cast<const uint8_t*>(cel.data.data()) + y * rowBytes, y, canvas, drawn);
    return true;
  }
  // Inflated a row at a time: nothing is allocated past one row, and the
  // stream must hold exactly the cel's pixels.
  std::vector<uint8_t> row(rowBytes + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Fail("zlib cannot start");
  // zlib's next_in is not const in its default declaration, but inflate only reads from it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(cel.data.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(cel.data.size(), UINT32_MAX));
  std::string why;
  int status = Z_OK;
  // Runs one round more than there are rows: for 16 rows, rounds 0 to 15 fill a row each and round
  // 16 looks for the stream's end.
  for (uint32_t y = 0; y <= cel.height && why.empty(); ++y) {
    // After the last row, one byte of room shows pixels the size leaves out.
    const bool past = y == cel.height;
    z.next_out = row.data();
    // The spare byte also lets inflate go on to the checksum after the last pixel, which it may
    // not have read when the last row filled up. If the end was already met, inflate is not called
    // and the byte stays free.
    z.avail_out = static_cast<uInt>(past ? 1 : rowBytes);
    while (z.avail_out > 0 && status == Z_OK) status = inflate(&z, Z_NO_FLUSH);
    // inflate gives this when it can get no further: there is still room for output, so it is the
    // input that ran out.
    if (status == Z_BUF_ERROR) {
      why = "its zlib data is cut short";
    } else if (status != Z_OK && status != Z_STREAM_END) {
      // zlib does not set msg for every error, hence the number in its place.
      why = std::string("its zlib data is damaged (") + (z.msg ? z.msg : "zlib error " + std::to_string(status)) + ")";
    } else if (!past && z.avail_out > 0) {
      why = "its zlib data ends before its " + std::to_string(cel.width) + "x" + std::to_string(cel.height) + " pixels";
    } else if (past && (z.avail_out == 0 || status != Z_STREAM_END)) {
      why = z.avail_out == 0 ? "its zlib data holds more than its " + std::to_string(cel.width) + "x" +
                                   std::to_string(cel.height) + " pixels"
                             : "its zlib data is cut short";
    } else if (!past) {
      DrawRow(cel, row.data(), y, canvas, drawn);
    }
  }
  // The loop ends through why and never returns from inside, so that zlib's memory is freed on
  // failure too.
  inflateEnd(&z);
  return why.empty() || Damaged(why);
}

// Draws one frame into its part of the tall picture, whose pixels and palette Read must have set
// up. It stops at the first shown cel that cannot be taken.
bool Reader::Compose(int frame, AsepritePicture& result) {
  const size_t area = size_t{width_} * height_;
  const size_t pixelBytes = depth_ == kIndexedDepth ? 1 : 4;
  // Frames follow each other without gaps: frame 2 of a 16x16 RGBA file starts at byte 2 * 256 * 4
  // = 2048.
  uint8_t* canvas = result.picture.pixels.data() + static_cast<size_t>(frame) * area * pixelBytes;
  std::vector<bool> drawn(area, false);
  std::vector<const Cel*> cels;
  for (auto it = cels_.lower_bound({frame, 0}); it != cels_.end() && it->first.first == frame; ++it)
    cels.push_back(&it->second);
  // Back to front: by layer index plus z-index, then by z-index.
  std::stable_sort(cels.begin(), cels.end(), [](const Cel* a, const Cel* b) {
    // Layer 1 with z 2 and layer 3 with z 0 both come to 3; the smaller z goes first, so layer 1
    // is drawn over layer 3.
    const int64_t oa = static_cast<int64_t>(a->layer) + a->z, ob = static_cast<int64_t>(b->layer) + b->z;
    return oa != ob ? oa < ob : a->z < b->z;
  });
  for (const Cel* cel : cels) {
    const Layer& layer = layers_[cel->layer];
    // Comes before the refusals below, so that hiding a layer is enough to have its tilemap, blend
    // mode or partial opacity ignored.
    if (!layer.shown || layer.type == kGroupLayer || cel->opacity == 0) continue;
    frame_ = frame;
    chunk_ = kCelChunk;
    const std::string name = LayerName(cel->layer);
    if (cel->type == kTilemapCel)
      return Damaged("the cel of " + name + " is a tilemap, which a bank cannot take (hide the layer, or convert it "
                     "to a normal layer in Aseprite)");
    if (layer.blend != kNormalBlend)
      return Damaged(name + " blends by mode " + std::to_string(layer.blend) +
                     "; a bank's pixels are palette indices, so only normal layers are taken");
    // Either one alone is enough to refuse the cel, and the cel's own is named first: a full cel
    // on a layer at 128 is reported as 128.
    const std::optional<int> opacity = cel->opacity != kOpaque ? std::optional<int>(cel->opacity) : layer.partialOpacity;
    if (opacity)
      return Damaged("the cel of " + name + " is drawn at opacity " + std::to_string(*opacity) +
                     " of 255; a bank's pixels are palette indices, so a layer and a cel are taken at full "
                     "opacity or left out at 0");
    if (!DrawCel(*cel, frame, canvas, drawn)) return false;
    // Asked after each cel, before another can be drawn over the bad pixel.
    if (badIndex_ >= 0)
      return Damaged(LayerName(badLayer_) + " draws index " + std::to_string(badIndex_) + " at " +
                     png::PixelName(width_, badAt_) + ", past the file's palette of " +
                     std::to_string(palette_.size) + " colours");
  }
  // Pixels never drawn still hold the transparent index that Read filled in. The palette is
  // shared, so a gap in one frame makes the entry see-through for all; without gaps it keeps its
  // alpha.
  if (depth_ == kIndexedDepth && std::find(drawn.begin(), drawn.end(), false) != drawn.end())
    result.picture.palette[4 * transparent_ + 3] = 0;
  return true;
}

bool Reader::Read(std::string_view file, AsepritePicture& result) {
  In in(file);
  if (!ReadHeader(in, file.size())) return false;
  // Every frame is parsed before any is composed, so the palette as the last chunk leaves it
  // applies to all frames.
  for (frame_ = 0; frame_ < static_cast<int>(frames_); ++frame_)
    if (!ReadFrame(in)) return false;
  // By now frame_ is one past the last frame, so the reason is given without a frame or chunk.
  if (in.Left() != 0) return Fail("bytes after its last frame (damaged)");
  if (depth_ == kIndexedDepth) {
    // The old palette counts only when the file has no new palette chunk at all; the two are never
    // mixed.
    if (!newPalette_) palette_ = oldPalette_;
    if (palette_.size == 0) return Fail("an indexed file without a palette chunk");
  }
  png::DecodedPng& picture = result.picture;
  picture.header.width = width_;
  // ReadHeader has bounded width times height times frames, which keeps this product and the
  // allocations below within the largest sheet.
  picture.header.height = height_ * frames_;
  picture.header.indexed = depth_ == kIndexedDepth;
  const size_t pixels = size_t{width_} * height_ * frames_;
  if (picture.header.indexed) {
    // Frames start out empty: the transparent index here, and alpha 0 in the RGBA case below.
    picture.pixels.assign(pixels, transparent_);
    // All 256 entries are handed on, even when the file's palette is smaller.
    picture.palette.assign(palette_.rgba.begin(), palette_.rgba.end());
  } else {
    picture.pixels.assign(4 * pixels, 0);
  }
  for (int f = 0; f < static_cast<int>(frames_); ++f)
    if (!Compose(f, result)) return false;
  result.frames = static_cast<int>(frames_);
  // Three frames of 32x16 make a grid 2 cells wide and 3 high.
  result.layout.grid = SheetGrid{static_cast<int>(width_ / kSpriteSide), static_cast<int>(height_ / kSpriteSide * frames_), 1};
  result.layout.sprites = std::nullopt;
  // With larger frames, or more of them than a bank holds, the count is left open.
  if (width_ == kSpriteSide && height_ == kSpriteSide && frames_ <= kMaxSprites) result.layout.sprites = frames_;
  return true;
}

}  // namespace

bool IsAsepriteFile(std::string_view bytes) {
  // The magic number follows the 4 bytes of the file size, low byte first: E0 A5. The casts are
  // needed because a plain char may be signed, and would then not equal 0xE0.
  return bytes.size() >= 6 && static_cast<uint8_t>(bytes[4]) == (kFileMagic & 0xff) &&
         static_cast<uint8_t>(bytes[5]) == kFileMagic >> 8;
}

bool ReadAseprite(std::string_view file, AsepritePicture& picture, std::string& error) {
  picture = AsepritePicture{};
  Reader reader(error);
  if (reader.Read(file, picture)) return true;
  // Drops the frames drawn before the failure, so the caller gets either a whole picture or an
  // empty one.
  picture = AsepritePicture{};
  return false;
}

}  // namespace commands
