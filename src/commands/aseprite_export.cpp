/*
 * Encodes the bank's sprites as one Aseprite file in memory, which joins the output list only when
 * the encoding succeeds.
 */
#include "commands/aseprite_export.h"

#include "commands/aseprite_file.h"

namespace commands {

bool WriteAseprite(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error) {
  ExportFile file{picture.output, {}};
  const int fps = picture.options->fps.value_or(kDefaultFramesPerSecond);
  // Whole milliseconds: 30 fps gives 33.
  if (!AsepriteOfSprites(picture.sprites, picture.layout.sprites, *picture.palette, picture.transparent,
                         1000 / fps, file.bytes, error))
    return false;
  files.push_back(std::move(file));
  return true;
}

}  // namespace commands
