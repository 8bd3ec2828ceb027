/*
 * Turns a picture of palette indices into a PNG held in a string. The encoder first builds what
 * libpng will be pointed at (colours, alphas, row pointers, text) in its own frame, then passes it
 * to a helper that makes the writing calls under one setjmp. A libpng error jumps back there, and
 * its message is picked up from the Failure given to the write struct.
 */
#include "png/indexed_png.h"

#include <png.h>

#include <array>
#include <vector>

#include "platform/dac.h"
#include "png/libpng_failure.h"

namespace png {

namespace {

constexpr int kEntries = 256;

void Append(png_structp writer, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
}
void Flush(png_structp) {}

// The libpng calls of the encoder; false when libpng reported an error.
// Nothing here owns memory, so the jump back from an error skips no
// destructor.
bool WritePng(png_structp writer, png_infop info, const IndexedPicture& picture, png_colorp colours,
              png_bytep alpha, png_const_bytep* rows, png_textp text, std::string* file) {
  // Reached a second time when a call below fails; `file` may then hold the first part of a PNG.
  if (setjmp(png_jmpbuf(writer))) return false;
  png_set_write_fn(writer, file, Append, Flush);
  png_set_IHDR(writer, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(writer, info, colours, kEntries);
  if (picture.transparent) png_set_tRNS(writer, info, alpha, kEntries, nullptr);
  if (text != nullptr) png_set_text(writer, info, text, 1);
  // Text must be set before this call to come out ahead of the pixels.
  png_write_info(writer, info);
  png_write_image(writer, const_cast<png_bytepp>(rows));
  png_write_end(writer, info);
  return true;
}

}  // namespace

bool EncodeIndexedPng(const IndexedPicture& picture, std::string& file, std::string& error) {
  using platform::dac::Expand6To8;
  Failure failure;
  file.clear();
  std::array<png_color, kEntries> colours;
  std::array<png_byte, kEntries> alpha;
  const uint8_t* p = picture.palette;
  for (int i = 0; i < kEntries; ++i) {
    colours[i] = png_color{Expand6To8(p[3 * i]), Expand6To8(p[3 * i + 1]), Expand6To8(p[3 * i + 2])};
    // With no transparent index set the comparison is false for every entry, so all alphas are
    // 255.
    alpha[i] = picture.transparent == i ? 0 : 255;
  }
  std::vector<png_const_bytep> rows(picture.height);
  // Widened before multiplying, so that the offset of a late row cannot overflow int.
  for (int y = 0; y < picture.height; ++y) rows[y] = picture.pixels + static_cast<size_t>(y) * picture.width;
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<png_charp>(picture.textKeyword);
  text.text = const_cast<png_charp>(picture.text.c_str());

  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
  png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
  if (info == nullptr) {
    // The writer may be null here, which libpng's destroy function accepts.
    png_destroy_write_struct(&writer, nullptr);
    error = "out of memory";
    return false;
  }
  bool written = WritePng(writer, info, picture, colours.data(), alpha.data(), rows.data(),
                          picture.textKeyword == nullptr ? nullptr : &text, &file);
  png_destroy_write_struct(&writer, &info);
  if (!written) error = "cannot encode the picture: " + failure.message;
  return written;
}

}  // namespace png
