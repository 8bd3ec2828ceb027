#include "script/png_shot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

}  // namespace script
