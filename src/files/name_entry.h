// The file-name entry of the save: up to eight typed characters, to which
// ".dat" is added; with nothing typed, the file chooser picks the name.
#pragma once

namespace files {

inline constexpr int kMaxTypedChars = 8;
inline constexpr const char* kSpriteFileExtension = ".dat";

// Asks for a name and saves the bank under it (SaveSpriteFile), or returns
// without saving after Esc.
void EnterSaveName();

}  // namespace files
