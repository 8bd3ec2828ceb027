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

// The header of the picture that `reader` has read up to its pixels; false
// with the reason when it cannot be taken.
bool ReadHeader(png_structp reader, png_infop info, PngHeader& header, std::string& error) {
  header.width = png_get_image_width(reader, info);
  header.height = png_get_image_height(reader, info);
  int depth = png_get_bit_depth(reader, info);
  int type = png_get_color_type(reader, info);
  header.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (depth == 16) {
    error = "16-bit PNGs are not read; save it with 8 bits a channel";
    return false;
  }
  if (png_get_interlace_type(reader, info) != PNG_INTERLACE_NONE) {
    error = "interlaced PNGs are not read; save it without interlacing";
    return false;
  }
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(reader, info, &texts, &count);
  for (int i = 0; i < count; ++i) header.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
  return true;
}

enum class Outcome { Decoded, Refused, Failed };

// The libpng calls of the decoder. The jump back from a libpng error skips
// no destructor: the objects here all live in the caller.
Outcome ReadPng(png_structp reader, png_infop info, Source* source,
                const std::function<bool(const PngHeader&, std::string&)>& accept, DecodedPng& decoded,
                int& paletteEntries, std::string& error) {
  if (setjmp(png_jmpbuf(reader))) return Outcome::Failed;
  png_set_read_fn(reader, source, Take);
  png_set_chunk_malloc_max(reader, kChunkLimit);
  png_set_crc_action(reader, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(reader, info);
  if (!ReadHeader(reader, info, decoded.header, error) || !accept(decoded.header, error)) return Outcome::Refused;
  if (decoded.header.indexed) {
    png_colorp colours = nullptr;
    png_get_PLTE(reader, info, &colours, &paletteEntries);
    png_set_packing(reader);
  } else {
    png_set_expand(reader);
    png_set_gray_to_rgb(reader);
    png_set_add_alpha(reader, 0xFF, PNG_FILLER_AFTER);
  }
  png_read_update_info(reader, info);
  const size_t rowBytes = size_t{decoded.header.width} * (decoded.header.indexed ? 1 : 4);
  if (png_get_rowbytes(reader, info) != rowBytes) png_error(reader, "unexpected row layout");
  decoded.pixels.resize(rowBytes * decoded.header.height);
  for (uint32_t y = 0; y < decoded.header.height; ++y) png_read_row(reader, decoded.pixels.data() + y * rowBytes, nullptr);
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
  int paletteEntries = 0;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
  png_infop info = reader != nullptr ? png_create_info_struct(reader) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&reader, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  Outcome outcome = ReadPng(reader, info, &source, accept, decoded, paletteEntries, error);
  png_destroy_read_struct(&reader, &info, nullptr);
  if (outcome == Outcome::Failed) error = "the PNG is damaged or incomplete: " + failure.message;
  if (outcome != Outcome::Decoded) {
    decoded.pixels.clear();
    return false;
  }
  if (decoded.header.indexed) {
    const size_t width = decoded.header.width;
    for (size_t i = 0; i < decoded.pixels.size(); ++i)
      if (decoded.pixels[i] >= paletteEntries) {
        error = "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ") has index " +
                std::to_string(decoded.pixels[i]) + ", past the " + std::to_string(paletteEntries) +
                " entries of the PNG's palette";
        decoded.pixels.clear();
        return false;
      }
  }
  return true;
}

}  // namespace png
