#include "script/png_shot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "png/indexed_png.h"

namespace script {

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;
}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette6bit, std::string& error) {
  std::string bytes;
  png::IndexedPicture picture{pixels, width, height, palette6bit, std::nullopt, nullptr, ""};
  if (!png::EncodeIndexedPng(picture, bytes, error)) return false;
  // A shot is a picture to look at, not a bank: a plain write, not a durable one.
  File file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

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
  for (int y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data()) + static_cast<size_t>(y) * width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace script
