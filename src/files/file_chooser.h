// The file chooser: the sprite files of the current directory in a
// scrolling list; the user picks one with the arrows and Enter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_files.h"

namespace files {

// The pattern and the search mask (ordinary, read-only, hidden, system and
// archived files; never directories or the volume label).
inline constexpr const char* SpriteFilePattern = "*.dat";
inline constexpr uint8_t ChooserSearchMask =
    platform::dos::kAttrReadOnly | platform::dos::kAttrHidden | platform::dos::kAttrSystem | platform::dos::kAttrArchive;
static_assert(ChooserSearchMask == 0x27);

// At most this many names are listed at a time, and a name is drawn with at
// most this many characters.
inline constexpr int ChooserRows = 11;
inline constexpr int ChooserShownChars = 12;
// Each listed name takes one entry of this size in the heap while the
// chooser runs: a length byte and the name as it is drawn.
inline constexpr size_t ChooserEntryBytes = 1 + ChooserShownChars;

inline constexpr uint8_t ChooserTextColor = 15;
inline constexpr uint8_t ChooserHighlightColor = 14;
inline constexpr uint8_t ChooserListFill = 43;

// The picked file's whole name; " " after Esc; an empty name after Enter on
// an empty list.
std::string ChooseFile();

}  // namespace files
