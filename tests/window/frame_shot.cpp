#include "window/frame_shot.h"

#include "frontend/png_shot.h"

namespace window_testing {

bool ReadShot(const std::string& path, Shot& shot, std::string& error) {
  return frontend::ReadIndexedPng(path, shot.pixels, shot.palette, shot.width, shot.height, error);
}

}  // namespace window_testing
