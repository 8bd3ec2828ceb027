// The bytes of the font file that the build generates, for tests that put a
// "FONTDAT5.DAT" into their scratch directory.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string BuiltFontFile() {
  std::ifstream in(SPRITE16_FONT_FILE, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
