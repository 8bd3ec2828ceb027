/*
 * Draws text into the frame buffer from a font of 256 glyphs, one byte a pixel, read from a file
 * or built in. FontLoaded decides which font each character uses and whether there is a block to
 * free. Strings go down to single characters and then to the glyph loop, with the colour taken
 * from the shared DrawColor.
 */
#include "screen/text.h"

#include <string>

#include "platform/dos_files.h"
#include "platform/heap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "screen/primitives.h"
#include "exit_codes.h"

namespace screen {

namespace dos = platform::dos;
namespace runtime = platform::runtime;
using platform::video::frameBuffer;
using platform::video::kScreenHeight;
using platform::video::kScreenWidth;

uint8_t* TextFont = nullptr;
bool FontLoaded = false;

void LoadTextFont(const dos::FileName& name) {
  dos::Handle file = dos::OpenForReading(name);
  // A missing file is no error: text then uses the built-in font.
  if (file == dos::kNoHandle) {
    FontLoaded = false;
    return;
  }
  TextFont = static_cast<uint8_t*>(platform::heap::Allocate(kTextFontBytes));
  uint32_t got = 0;
  if (!dos::Read(file, TextFont, kTextFontBytes, got) || got != kTextFontBytes)
    runtime::RuntimeError(exit_codes::kDiskReadError);
  if (!dos::Close(file)) runtime::RuntimeError(exit_codes::kDiskReadError);
  FontLoaded = true;
}

void FreeTextFont() {
  if (!FontLoaded) return;
  platform::heap::Free(TextFont, kTextFontBytes);
  TextFont = nullptr;
  FontLoaded = false;
}

void DrawGlyph(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t colour,
               const uint8_t* source) {
  uint8_t ink = static_cast<uint8_t>(colour);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // The source moves on for clipped pixels too, or the rest of the glyph would slip out of
      // step.
      uint8_t bit = *source++;
      int px = x + c, py = y + r;
      if (bit != 0 && px < kScreenWidth && py < kScreenHeight)
        frameBuffer[py * kScreenWidth + px] = ink;
    }
  }
}

void DrawChar(uint16_t x, uint16_t y, uint8_t code) {
  const uint8_t* font = FontLoaded ? TextFont : kBuiltinFont;
  // Glyphs lie 36 bytes apart, so code 65 starts at byte 2340.
  DrawGlyph(x, y, 6, 6, DrawColor, font + code * kGlyphBytes);
}

void DrawText(uint16_t x, uint16_t y, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    DrawChar(static_cast<uint16_t>(x + 6 * i), y, static_cast<uint8_t>(text[i]));
}

void DrawTextShadowed(uint16_t x, uint16_t y, std::string_view text) {
  uint16_t kept = DrawColor;
  DrawColor = 0;
  // The shadow goes first, one pixel right and down, so that the text's own ink covers it where
  // they meet.
  DrawText(static_cast<uint16_t>(x + 1), static_cast<uint16_t>(y + 1), text);
  DrawColor = kept;
  DrawText(x, y, text);
}

void ResetText() {
  TextFont = nullptr;
  FontLoaded = false;
}

}  // namespace screen
