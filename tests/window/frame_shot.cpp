#include "window/frame_shot.h"

#include "script/png_shot.h"

namespace window_testing {

bool ReadShot(const std::string& path, Shot& shot, std::string& error) {
  return script::ReadIndexedPng(path, shot.pixels, shot.palette, shot.width, shot.height, error);
}

}  // namespace window_testing
