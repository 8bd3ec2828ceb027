// The text font load on random file contents: a file shorter than 9,216
// bytes ends the program with the disk read error (100); any other loads
// its first 9,216 bytes. Text is then drawn with whatever font there is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/program.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "screen/primitives.h"
#include "screen/text.h"
#include "screen/video_surface.h"
#include "support/fail.h"
#include "support/scratch.h"
#include "exit_codes.h"

namespace {

// Every character code, 50 to a line, as the program's text would be.
void DrawEveryCharacter() {
  char codes[256];
  for (int c = 0; c < 256; ++c) codes[c] = static_cast<char>(c);
  screen::DrawColor = 15;
  for (int line = 0; line * 50 < 256; ++line) {
    std::string_view text(codes + line * 50, std::min(50, 256 - line * 50));
    screen::DrawTextShadowed(5, static_cast<uint16_t>(10 + 8 * line), text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchScope scratch;
  fuzz::WriteScratchFile(screen::kTextFontFileName, {reinterpret_cast<const char*>(data), size});
  app::ResetMachine();
  disk::ConfineToCurrentDirectory(true);
  bool ended = false;
  try {
    screen::EnterGraphics();
    screen::LoadTextFont(screen::kTextFontFileName);
  } catch (const platform::runtime::ProgramEnd& end) {
    // The program's own way to end on a short read.
    if (end.code != exit_codes::kDiskReadError)
      fuzz::Fail("a font file of %zu bytes ended the program with code %d", size, end.code);
    ended = true;
  }
  if (size < static_cast<size_t>(screen::kTextFontBytes)) {
    if (!ended) fuzz::Fail("a font file of %zu bytes did not end the program", size);
    if (screen::FontLoaded) fuzz::Fail("a font file of %zu bytes counts as loaded", size);
  } else {
    if (ended) fuzz::Fail("a font file of %zu bytes ended the program", size);
    if (!screen::FontLoaded) fuzz::Fail("a font file of %zu bytes was not loaded", size);
    if (std::memcmp(screen::TextFont, data, screen::kTextFontBytes) != 0)
      fuzz::Fail("the font does not hold the first 9,216 bytes of the file");
  }
  DrawEveryCharacter();
  screen::ScreenExitHandler();
  if (!ended && platform::heap::BytesInUse() != 0)
    fuzz::Fail("after the exit handler the heap still holds %zu bytes", platform::heap::BytesInUse());
  app::ResetMachine();
  return 0;
}
