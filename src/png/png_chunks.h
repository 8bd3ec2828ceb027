// The chunk structure of a PNG file, checked before libpng reads it: every
// chunk whole and with its CRC right, up to IEND. Since the decoder stops
// after the picture's last row, this is what still sees damage after it;
// and a chunk whose length runs past the file (a text chunk that claims
// 2 GiB) is refused before anything is allocated for it.
#pragma once

#include <string>
#include <string_view>

namespace png {

// `bytes` after the 8-byte signature. False with the reason.
bool ChunksAreWhole(std::string_view bytes, std::string& error);

}  // namespace png
