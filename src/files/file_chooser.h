// The file chooser: the sprite files of the current directory in a
// scrolling list; the user picks one with the arrows and Enter.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The pattern and the search mask (ordinary, read-only, hidden, system and
// archived files; never directories or the volume label).
inline constexpr const char* SpriteFilePattern = "*.dat";
inline constexpr uint8_t ChooserSearchMask = 0x27;

// At most this many names are listed at a time, and a name is drawn with at
// most this many characters.
inline constexpr int ChooserRows = 11;
inline constexpr int ChooserShownChars = 12;

inline constexpr uint8_t ChooserTextColor = 15;
inline constexpr uint8_t ChooserHighlightColor = 14;
inline constexpr uint8_t ChooserListFill = 43;

// The picked file's whole name; " " after Esc; an empty name after Enter on
// an empty list.
std::string ChooseFile();

}  // namespace files
