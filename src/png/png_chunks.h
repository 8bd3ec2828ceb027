// The chunk structure of a PNG file, checked before libpng reads it: every
// chunk whole and with its CRC right, up to IEND. Since the decoder stops
// after the picture's last row, this is what still sees damage after it;
// and a chunk whose length runs past the file (a text chunk that claims
// 2 GiB) is refused before anything is allocated for it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace png {

// A tEXt chunk: keyword and text.
using TextChunk = std::pair<std::string, std::string>;

// `bytes` after the 8-byte signature. False with the reason. The tEXt
// chunks after the first IDAT go to `textsAfterPixels` (the first few, of
// a bounded size), for the ones that other programs write after the
// pixels and that a read up to the last row never sees.
bool ChunksAreWhole(std::string_view bytes, std::string& error, std::vector<TextChunk>* textsAfterPixels = nullptr);

}  // namespace png
