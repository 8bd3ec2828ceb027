// The file chooser: the sprite files of the current directory in a
// scrolling list; the user picks one with the arrows and Enter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_files.h"

namespace files {

// The pattern and the search mask (ordinary, read-only, hidden, system and
// archived files; never directories or the volume label).
inline constexpr const char* kSpriteFilePattern = "*.dat";
inline constexpr uint8_t kChooserSearchMask =
    platform::dos::kAttrReadOnly | platform::dos::kAttrHidden | platform::dos::kAttrSystem | platform::dos::kAttrArchive;
static_assert(kChooserSearchMask == 0x27);

// At most this many names are listed at a time, and a name is drawn with at
// most this many characters.
inline constexpr int kChooserRows = 11;
inline constexpr int kChooserShownChars = 12;
// Each listed name takes one entry of this size in the heap while the
// chooser runs: a length byte and the name as it is drawn.
inline constexpr size_t kChooserEntryBytes = 1 + kChooserShownChars;

inline constexpr uint8_t kChooserTextColor = 15;
inline constexpr uint8_t kChooserHighlightColor = 14;
inline constexpr uint8_t kChooserListFill = 43;

// The picked file's whole name, as the directory holds it: it leads to that
// very file even where another name shows the same (the list is the only
// memory of the host's names, and only a name picked from it carries one).
// kNoFileChosen after Esc; an empty name after Enter on an empty list.
platform::dos::FileName ChooseFile();

}  // namespace files
