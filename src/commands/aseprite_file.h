// Aseprite files (.aseprite, .ase), written and read as Aseprite's own
// description of its file format lays them out: a bank as an indexed file of one 16x16 frame a
// sprite, and any Aseprite file composed into a picture for the import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/palette_files.h"
#include "commands/sprite_sheet.h"
#include "png/png_decoder.h"

namespace commands {

// The indexed Aseprite file of `count` sprites (256 bytes each): one frame
// a sprite, the palette's 256 colours (6-bit components shown in 8 bits as
// the PNG sheet shows them) in the new and the old palette chunk. Without
// `transparent` the one layer is a background layer, which draws every
// index as its colour; with it, a normal layer, and that index is the
// file's transparent one. Each frame lasts `milliseconds`. False with a
// one-line reason.
bool AsepriteOfSprites(const uint8_t* sprites, int count, const Palette6& palette, std::optional<int> transparent,
                       int milliseconds, std::string& file, std::string& error);

// Whether the bytes start as an Aseprite file (its magic number).
bool IsAsepriteFile(std::string_view bytes);

// An Aseprite file as import reads it: the frames composed (the visible
// layers in order, each drawing over the ones below except where it is
// transparent) and stacked top to bottom into one picture, in the form of
// a decoded PNG: indexed (with the file's palette, its transparent index
// with alpha 0 where a layer has transparent pixels) or RGBA (grey shown
// as RGBA). `layout` is the grid of 16x16 cells, with a sprite count of
// one a frame when the frames are 16x16.
struct AsepritePicture {
  png::DecodedPng picture;
  PictureLayout layout;
  int frames = 0;
};

// False with a one-line reason that names the damaged chunk and its frame
// (counted from 1, as Aseprite shows them). Nothing is allocated past a
// fixed bound whatever the file claims.
bool ReadAseprite(std::string_view file, AsepritePicture& picture, std::string& error);

}  // namespace commands
