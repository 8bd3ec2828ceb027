#include "png/png_decoder.h"

#include <png.h>

#include <cstring>

#include "png/libpng_failure.h"

namespace png {

std::optional<std::string> PngHeader::Text(std::string_view keyword) const {
  for (const auto& [key, text] : texts)
    if (key == keyword) return text;
  return std::nullopt;
}

namespace {

struct Source {
  std::string_view bytes;
};
void Take(png_structp png, png_bytep data, size_t length) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (length > source->bytes.size()) png_error(png, "the file ends in the middle of the picture");
  std::memcpy(data, source->bytes.data(), length);
  source->bytes.remove_prefix(length);
}

// A libpng chunk may ask for no more than this; the chunks read here are
// small, and the picture itself is allocated here, not by libpng.
constexpr png_alloc_size_t kChunkLimit = 1 << 20;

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
  if (setjmp(png_jmpbuf(reader))) return Outcome::Failed;
  png_set_read_fn(reader, source, Take);
  png_set_chunk_malloc_max(reader, kChunkLimit);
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
  png_read_update_info(reader, info);
  const size_t rowBytes = size_t{decoded.header.width} * (decoded.header.indexed ? 1 : 4);
  if (png_get_rowbytes(reader, info) != rowBytes) png_error(reader, "unexpected row layout");
  decoded.pixels.resize(rowBytes * decoded.header.height);
  rows.resize(decoded.header.height);
  for (uint32_t y = 0; y < decoded.header.height; ++y) rows[y] = decoded.pixels.data() + y * rowBytes;
  png_read_image(reader, rows.data());
  png_read_end(reader, nullptr);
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
  Failure failure;
  Source source{bytes};
  std::vector<png_bytep> rows;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
  png_infop info = reader != nullptr ? png_create_info_struct(reader) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&reader, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  Outcome outcome = ReadPng(reader, info, &source, accept, decoded, rows, error);
  png_destroy_read_struct(&reader, &info, nullptr);
  if (outcome == Outcome::Failed) error = "the PNG is damaged or incomplete: " + failure.message;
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
        error = "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ") has index " +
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
