// The palette readers on any file contents: a palette read is 256 entries
// of 6-bit components; a raw one is the file's bytes cut to six bits; a
// text one, written again in either text form, reads back the same with
// nothing left to round. A refused file gives a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/fail.h"
#include "commands/palette_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  commands::PaletteRead read;
  std::string error;
  if (!commands::ParsePalette(bytes, read, error)) {
    if (error.empty()) fuzz::Fail("a refused palette of %zu bytes gave no reason", size);
    return 0;
  }
  for (size_t i = 0; i < read.entries.size(); ++i)
    if (read.entries[i] > 63) fuzz::Fail("component %zu is %u, above 63", i, read.entries[i]);
  if (read.format == commands::PaletteFormat::Raw) {
    if (size != read.entries.size()) fuzz::Fail("a raw palette of %zu bytes was read", size);
    for (size_t i = 0; i < size; ++i)
      if (read.entries[i] != (data[i] & 0x3F)) fuzz::Fail("raw component %zu was not cut to six bits", i);
    return 0;
  }
  if (read.rounded < 0 || read.rounded > 768) fuzz::Fail("%d components rounded", read.rounded);
  for (const std::string& text : {commands::GimpPaletteText(read.entries), commands::JascPaletteText(read.entries)}) {
    commands::PaletteRead again;
    if (!commands::ParsePalette(text, again, error)) fuzz::Fail("a written palette was refused: %s", error.c_str());
    if (again.entries != read.entries || again.rounded != 0) fuzz::Fail("a written palette read back changed");
  }
  return 0;
}
