/*
 * Turns a picture's sprites, layout, palette and transparent index into PNG bytes; `palette` must
 * not be null.
 */
#include "commands/export_picture.h"

#include "commands/png_import.h"

namespace commands {

bool SheetPng(const ExportPicture& picture, std::string& png, std::string& error) {
  return PngOfSprites(picture.sprites, picture.layout, *picture.palette, picture.transparent, png, error);
}

}  // namespace commands
