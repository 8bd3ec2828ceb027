/*
 * Makes PNG files in memory with libpng, patches their headers and reads PNGs back. MakePng
 * gathers libpng's output in a string, which WithHeaderSize can then alter through ChunkData and a
 * CRC computed here. The two readers are separate: one collects header facts without decoding
 * pixels, the other decodes a whole 8-bit indexed picture. libpng reports errors by jumping back
 * to the setjmp in the calling function, which frees the structs and then throws or returns a
 * failure.
 */
#include "support/png_files.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

// The io pointer is the output string that MakePng registered, so the file grows there piece by
// piece.
void Append(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Nothing is buffered, but a function must be given: with a null one libpng falls back on its own
// flush, which takes the io pointer for a FILE*.
void Flush(png_structp) {}

uint32_t Crc32(const std::string& bytes, size_t from, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < from + count; ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (24 - 8 * k));
}

// Samples per pixel; grey and indexed pictures fall to the default of 1.
int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

}  // namespace

std::string MakePng(const PngRecipe& recipe) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng cannot write the test picture");
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_check_for_invalid_index(png, 0);  // the tests make broken files too
  png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colourType,
               recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  // Entries are taken three bytes at a time, and one or two bytes left over at the end are
  // dropped.
  for (size_t i = 0; i + 2 < recipe.palette.size(); i += 3)
    colours.push_back(png_color{recipe.palette[i], recipe.palette[i + 1], recipe.palette[i + 2]});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!recipe.alphas.empty())
    png_set_tRNS(png, info, recipe.alphas.data(), static_cast<int>(recipe.alphas.size()), nullptr);
  std::vector<png_text> texts(recipe.texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[i].key = const_cast<char*>(recipe.texts[i].first.c_str());
    texts[i].text = const_cast<char*>(recipe.texts[i].second.c_str());
  }
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  // Bits are rounded up to whole bytes: 5 indexed pixels at 2 bits give (5 * 1 * 2 + 7) / 8 = 2
  // bytes.
  size_t rowBytes = (static_cast<size_t>(recipe.width) * Channels(recipe.colourType) * recipe.bitDepth + 7) / 8;
  // The row pointers set below run through the whole buffer, so its size must match exactly.
  if (recipe.pixels.size() != rowBytes * recipe.height) throw std::runtime_error("test picture of the wrong size");
  std::vector<png_bytep> rows(recipe.height);
  for (int y = 0; y < recipe.height; ++y) rows[y] = const_cast<png_bytep>(recipe.pixels.data() + y * rowBytes);
  png_write_info(png, info);
  // Takes full rows for interlaced pictures too; libpng makes the Adam7 passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Walks the chunks from just after the 8-byte signature. Each has a 4-byte length, a 4-byte type,
// the data and a 4-byte CRC, hence the step of 12 + length: an IHDR at 8 with 13 data bytes has
// its data at 16, and the next chunk starts at 33. Throws when no chunk matches.
size_t ChunkData(const std::string& png, const char* type) {
  size_t at = 8;
  while (at + 8 <= png.size()) {
    uint32_t length = 0;
    for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<uint8_t>(png[at + k]);
    if (png.compare(at + 4, 4, type) == 0) return at + 8;
    at += 12 + length;
  }
  throw std::runtime_error(std::string("no chunk ") + type);
}

std::string WithHeaderSize(std::string png, uint32_t width, uint32_t height) {
  size_t data = ChunkData(png, "IHDR");
  PutBigEndian(png, data, width);
  PutBigEndian(png, data + 4, height);
  // The CRC covers the 4 type bytes and the 13 data bytes, 17 from data - 4, and is stored right
  // after the data. It must be computed after both sizes are in place.
  PutBigEndian(png, data + 13, Crc32(png, data - 4, 17));
  return png;
}

namespace {

struct Reading {
  std::string bytes;
  size_t at = 0;
};
void Take(png_structp png, png_bytep data, size_t length) {
  Reading* r = static_cast<Reading*>(png_get_io_ptr(png));
  // `at` never passes the end of bytes, so the subtraction cannot wrap. png_error does not return.
  if (length > r->bytes.size() - r->at) png_error(png, "truncated");
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
}

}  // namespace

PngFacts ReadPngFacts(const std::string& path) {
  PngFacts facts;
  Reading reading;
  std::ifstream file(path, std::ios::binary);
  reading.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // A missing file reads as no bytes and ends here as well, so colourType -1 tells the caller
    // that nothing was read.
    return PngFacts{};
  }
  png_set_read_fn(png, &reading, Take);
  png_read_info(png, info);
  facts.width = png_get_image_width(png, info);
  facts.height = png_get_image_height(png, info);
  facts.colourType = png_get_color_type(png, info);
  facts.bitDepth = png_get_bit_depth(png, info);
  facts.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  png_colorp colours = nullptr;
  png_get_PLTE(png, info, &colours, &facts.paletteEntries);
  png_bytep alpha = nullptr;
  int alphas = 0;
  // The alphas belong to info, so they are copied before the structs are destroyed.
  if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0) facts.transparency.assign(alpha, alpha + alphas);
  png_destroy_read_struct(&png, &info, nullptr);
  return facts;
}

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;
}  // namespace

// Use the outputs only after true: a picture that breaks off during decoding fails after the size
// and palette have already been stored.
bool ReadIndexedPng(const std::string& path, std::string& pixels, std::string& palette8bit, int& width,
                    int& height, std::string& error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // Declared ahead of setjmp, so that an error jump does not skip the destructor of a vector made
  // after it.
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not a readable PNG";
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not an 8-bit indexed PNG";
    return false;
  }
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  palette8bit.assign(static_cast<size_t>(count) * 3, '\0');
  for (int i = 0; i < count; ++i) {
    palette8bit[3 * i] = static_cast<char>(colours[i].red);
    palette8bit[3 * i + 1] = static_cast<char>(colours[i].green);
    palette8bit[3 * i + 2] = static_cast<char>(colours[i].blue);
  }
  pixels.assign(static_cast<size_t>(width) * height, '\0');
  rows.resize(height);
  // One byte per pixel with no padding, so pixel (x, y) ends up at y * width + x.
  for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data()) + static_cast<size_t>(y) * width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace testing_support
