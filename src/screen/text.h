// The 6x6 bitmap font and text drawing. Text is drawn over what is on the
// screen: only the ink pixels of a glyph are written.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_names.h"

namespace screen {

inline constexpr int kGlyphBytes = 36;
inline constexpr int kTextFontBytes = 256 * kGlyphBytes;  // 9,216
inline constexpr const char* kTextFontFileName = "FONTDAT5.DAT";

// The font read from the file, or null; FontLoaded tells which.
extern uint8_t* TextFont;
extern bool FontLoaded;
// The same glyphs, built into the program: text uses them while no font
// file was loaded.
extern const uint8_t kBuiltinFont[kTextFontBytes];

void LoadTextFont(const platform::dos::FileName& name);
// Frees the font block when one was loaded (the exit handler's job).
void FreeTextFont();

void DrawText(uint16_t x, uint16_t y, std::string_view text);
void DrawTextShadowed(uint16_t x, uint16_t y, std::string_view text);
void DrawChar(uint16_t x, uint16_t y, uint8_t code);
void DrawGlyph(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t colour,
               const uint8_t* source);

void ResetText();

}  // namespace screen
