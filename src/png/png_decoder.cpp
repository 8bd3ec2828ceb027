#include "png/png_decoder.h"

#include <png.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "png/libpng_failure.h"
#include "png/png_chunks.h"

namespace png {

std::string PixelName(size_t width, size_t at) {
  return "pixel (" + std::to_string(at % width) + ", " + std::to_string(at / width) + ")";
}

std::optional<std::string> PngHeader::Text(std::string_view keyword) const {
  for (const auto& [key, text] : texts)
    if (key == keyword) return text;
  return std::nullopt;
}

namespace {

// The file as libpng reads it. Reading stops once the picture's last row
// is in: compressed data after it, which libpng would otherwise inflate to
// its end however long it is, is never read.
struct Source {
  std::string_view bytes;
  uint64_t rowsLeft = 0;  // rows with pixels still to come, pass by pass
  bool lastRowIn = false;
  bool stopped = false;
};
void Take(png_structp png, png_bytep data, size_t length) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->lastRowIn) {
    source->stopped = true;
    png_error(png, "stopped after the last row");
  }
  if (length > source->bytes.size()) png_error(png, "the file ends in the middle of the picture");
  std::memcpy(data, source->bytes.data(), length);
  source->bytes.remove_prefix(length);
}

// Called for every row that holds pixels, once it is inflated and before
// it is put in place.
void CountRow(png_structp png, png_row_infop, png_bytep) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->rowsLeft > 0 && --source->rowsLeft == 0) source->lastRowIn = true;
}

// The rows that hold pixels: of an interlaced picture, those of each of
// its seven passes that has any columns.
uint64_t RowsWithPixels(uint32_t width, uint32_t height, bool interlaced) {
  if (!interlaced) return height;
  uint64_t rows = 0;
  for (int pass = 0; pass < 7; ++pass)
    if (PNG_PASS_COLS(width, pass) > 0) rows += PNG_PASS_ROWS(height, pass);
  return rows;
}

// A libpng chunk may ask for no more than this; the chunks read here are
// small, and the picture itself is allocated here, not by libpng.
constexpr png_alloc_size_t kChunkLimit = 1 << 20;
// Nor may it keep more text and other ancillary chunks than this.
constexpr png_uint_32 kChunkCount = 128;
// All that libpng allocates for one picture comes from this much: its row
// buffers (the widest sheet of 16-bit RGBA a few times over) and its
// chunks. Its own limit on a chunk does not hold for every kind of chunk.
constexpr size_t kLibpngMemory = size_t{32} << 20;

struct Budget {
  size_t left = kLibpngMemory;
  bool exhausted = false;
};
// Each block begins with its size, so that its release gives it back.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  Budget* budget = static_cast<Budget*>(png_get_mem_ptr(png));
  if (size > budget->left || budget->left - size < kBlockHeader) {
    budget->exhausted = true;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + size));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget->left -= kBlockHeader + size;
  return block + kBlockHeader;
}

void Release(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<Budget*>(png_get_mem_ptr(png))->left += kBlockHeader + size;
  std::free(block);
}

// The header of the picture that `reader` has read up to its pixels.
void ReadHeader(png_structp reader, png_infop info, PngHeader& header) {
  header.width = png_get_image_width(reader, info);
  header.height = png_get_image_height(reader, info);
  header.indexed = png_get_color_type(reader, info) == PNG_COLOR_TYPE_PALETTE;
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(reader, info, &texts, &count);
  for (int i = 0; i < count; ++i) header.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
}

// The palette of an indexed picture with the alphas of its tRNS chunk.
void ReadPalette(png_structp reader, png_infop info, std::vector<uint8_t>& palette) {
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(reader, info, &colours, &count);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_get_tRNS(reader, info, &alphas, &alphaCount, nullptr);
  palette.resize(4 * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    palette[4 * i] = colours[i].red;
    palette[4 * i + 1] = colours[i].green;
    palette[4 * i + 2] = colours[i].blue;
    palette[4 * i + 3] = i < alphaCount ? alphas[i] : 255;
  }
}

enum class Outcome { Decoded, Refused, Failed };

// The libpng calls of the decoder. The jump back from a libpng error skips
// no destructor: the objects here all live in the caller. Every row is
// read into place, so that an interlaced picture's passes fill it in.
Outcome ReadPng(png_structp reader, png_infop info, Source* source,
                const std::function<bool(const PngHeader&, std::string&)>& accept, DecodedPng& decoded,
                std::vector<png_bytep>& rows, std::string& error) {
  if (setjmp(png_jmpbuf(reader))) return source->stopped ? Outcome::Decoded : Outcome::Failed;
  png_set_read_fn(reader, source, Take);
  png_set_chunk_malloc_max(reader, kChunkLimit);
  png_set_chunk_cache_max(reader, kChunkCount);
  png_set_crc_action(reader, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(reader, info);
  ReadHeader(reader, info, decoded.header);
  if (!accept(decoded.header, error)) return Outcome::Refused;
  if (decoded.header.indexed) {
    ReadPalette(reader, info, decoded.palette);
    png_set_packing(reader);
  } else {
    png_set_strip_16(reader);
    png_set_expand(reader);
    png_set_gray_to_rgb(reader);
    png_set_add_alpha(reader, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(reader);
  png_set_read_user_transform_fn(reader, CountRow);
  source->rowsLeft = RowsWithPixels(decoded.header.width, decoded.header.height,
                                    png_get_interlace_type(reader, info) != PNG_INTERLACE_NONE);
  png_read_update_info(reader, info);
  const size_t rowBytes = size_t{decoded.header.width} * (decoded.header.indexed ? 1 : 4);
  if (png_get_rowbytes(reader, info) != rowBytes) png_error(reader, "unexpected row layout");
  decoded.pixels.resize(rowBytes * decoded.header.height);
  rows.resize(decoded.header.height);
  for (uint32_t y = 0; y < decoded.header.height; ++y) rows[y] = decoded.pixels.data() + y * rowBytes;
  png_read_image(reader, rows.data());
  return Outcome::Decoded;
}

}  // namespace

bool DecodePng(std::string_view bytes, const std::function<bool(const PngHeader&, std::string&)>& accept,
               DecodedPng& decoded, std::string& error) {
  decoded = DecodedPng{};
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  std::vector<TextChunk> later;
  if (!ChunksAreWhole(bytes, error, &later)) {
    error = "the PNG is damaged or incomplete: " + error;
    return false;
  }
  Failure failure;
  Source source{bytes};
  Budget budget;
  std::vector<png_bytep> rows;
  png_structp reader =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning, &budget, Allocate, Release);
  png_infop info = reader != nullptr ? png_create_info_struct(reader) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&reader, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // The texts after the pixels (other programs write them there) count as
  // the header's too, after the ones ahead of the pixels.
  auto acceptAll = [&](const PngHeader&, std::string& why) {
    decoded.header.texts.insert(decoded.header.texts.end(), later.begin(), later.end());
    return accept(decoded.header, why);
  };
  Outcome outcome = ReadPng(reader, info, &source, acceptAll, decoded, rows, error);
  png_destroy_read_struct(&reader, &info, nullptr);
  if (outcome == Outcome::Failed)
    error = budget.exhausted ? "the PNG needs more memory than the " + std::to_string(kLibpngMemory >> 20) +
                                   " MiB that reading one may take"
                             : "the PNG is damaged or incomplete: " + failure.message;
  if (outcome != Outcome::Decoded) {
    decoded.pixels.clear();
    decoded.palette.clear();
    return false;
  }
  if (decoded.header.indexed) {
    const size_t paletteEntries = decoded.palette.size() / 4;
    const size_t width = decoded.header.width;
    for (size_t i = 0; i < decoded.pixels.size(); ++i)
      if (decoded.pixels[i] >= paletteEntries) {
        error = PixelName(width, i) + " has index " +
                std::to_string(decoded.pixels[i]) + ", past the " + std::to_string(paletteEntries) +
                " entries of the PNG's palette";
        decoded.pixels.clear();
        decoded.palette.clear();
        return false;
      }
  }
  return true;
}

}  // namespace png
