/*
 * Loads a shot by letting the PNG reader fill its fields, passing on result and error.
 */
#include "window/frame_shot.h"

#include "support/png_files.h"

namespace window_testing {

bool ReadShot(const std::string& path, Shot& shot, std::string& error) {
  return testing_support::ReadIndexedPng(path, shot.pixels, shot.palette, shot.width, shot.height, error);
}

}  // namespace window_testing
