// The seven lines of the about box, each centred on column 160. Lines of up
// to 33 characters stay inside its frame.
#pragma once

#include <string_view>

#include "version.h"

namespace screen {

inline constexpr int kAboutLineCount = 7;
inline constexpr std::string_view kAboutLines[kAboutLineCount] = {
    "-  ABOUT THIS PROGRAM  -",
    " ",
    "SPRITE16 : A 16X16 SPRITE EDITOR",
    "VERSION " SPRITE16_VERSION,
    "256 COLOURS, KEYBOARD ONLY",
    "FONT AND PICTURES DRAWN BY HAND",
    "MADE FOR THOSE WHO KEEP SPRITES",
};

}  // namespace screen
