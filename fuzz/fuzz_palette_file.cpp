// The palette file load on random file contents of random sizes: exactly
// 768 bytes go into the DAC, each component cut to its low six bits; any
// other size leaves the default palette.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/program.h"
#include "platform/dac.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "screen/palette.h"
#include "screen/video_surface.h"
#include "support/fail.h"
#include "support/scratch.h"

// The result is judged twice, by what the load returns and by reading the DAC back, so a refused
// file that still changed some colours fails too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchScope scratch;
  fuzz::WriteScratchFile(screen::PaletteFileName, {reinterpret_cast<const char*>(data), size});
  app::ResetMachine();
  disk::ConfineToCurrentDirectory(true);
  bool loaded = false;
  try {
    screen::EnterGraphics();
    // Measured after EnterGraphics, so that what it allocated is not charged to the load.
    size_t before = platform::heap::BytesInUse();
    loaded = screen::LoadPaletteFile(screen::PaletteFileName);
    if (platform::heap::BytesInUse() != before)
      fuzz::Fail("the palette load left %zu bytes on the heap", platform::heap::BytesInUse() - before);
  } catch (const platform::runtime::ProgramEnd& end) {
    // No exit code is acceptable here: a palette of the wrong size must be refused by the return
    // value.
    fuzz::Fail("a palette file of %zu bytes ended the program with code %d", size, end.code);
  }
  // Stays the expectation unless the size is exact; fromFile is filled, and pointed to, only then.
  const uint8_t* expected = platform::dac::DefaultPalette();
  uint8_t fromFile[screen::kPaletteBytes];
  if (size == screen::kPaletteBytes) {
    if (!loaded) fuzz::Fail("a palette file of 768 bytes was not loaded");
    // The size test above keeps data[i] in range. A byte of 0xFF is expected as 63, one of 0x40 as
    // 0.
    for (int i = 0; i < screen::kPaletteBytes; ++i) fromFile[i] = data[i] & 0x3F;
    expected = fromFile;
  } else if (loaded) {
    fuzz::Fail("a palette file of %zu bytes was loaded", size);
  }
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    screen::ReadDacEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
    // Entry i is bytes 3i to 3i + 2, so entry 255 ends at byte 767.
    if (std::memcmp(rgb, expected + 3 * i, 3) != 0)
      fuzz::Fail("after a palette file of %zu bytes DAC entry %d is (%u, %u, %u), expected (%u, %u, %u)", size, i,
                 rgb[0], rgb[1], rgb[2], expected[3 * i], expected[3 * i + 1], expected[3 * i + 2]);
  }
  app::ResetMachine();
  return 0;
}
