#include "commands/atlas_export.h"

#include <filesystem>

#include "commands/shown_name.h"
#include "platform/dac.h"
#include "version.h"

namespace commands {

namespace fs = std::filesystem;

namespace {

// The sheet's name as the atlas gives it (beside it, so without the
// directory), or false with the reason: text formats hold UTF-8.
bool ImageName(const std::string& sheet, const char* format, std::string& name, std::string& error) {
  name = fs::path(sheet).filename().string();
  if (IsUtf8(name)) return true;
  error = "the sheet's name " + PrintableName(name) + " is not UTF-8, which a " + format + " cannot give";
  return false;
}

// The sheet and the atlas: the atlas first, as `picture.output`.
bool WithSheet(const ExportPicture& picture, std::string atlas, std::vector<ExportFile>& files, std::string& error) {
  ExportFile sheet{SheetBeside(picture.output), {}};
  if (!SheetPng(picture, sheet.bytes, error)) return false;
  files.push_back(ExportFile{picture.output, std::move(atlas)});
  files.push_back(std::move(sheet));
  return true;
}

std::string Size(int w, int h) { return "{\"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) + "}"; }

std::string XmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Controls are not allowed in XML 1.0, escaped or not.
        out += static_cast<unsigned char>(c) < 0x20 ? '_' : c;
    }
  }
  return out;
}

std::string Hex(uint8_t c) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[c >> 4], kDigits[c & 15]};
}

}  // namespace

std::string SheetBeside(const std::string& output) { return fs::path(output).replace_extension(".png").string(); }

bool WriteJsonAtlas(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error) {
  std::string image;
  if (!ImageName(SheetBeside(picture.output), "JSON atlas", image, error)) return false;
  const SheetLayout& layout = picture.layout;
  const int side = kSpriteSide * layout.scale;
  const int first = picture.options->sprite.value_or(0);
  const int fps = picture.options->fps.value_or(kDefaultFramesPerSecond);
  const int duration = (1000 + fps / 2) / fps;
  // A frame's name: the bank's name without its extension and the
  // sprite's number, as Aseprite names its frames.
  const std::string title = fs::path(picture.bank).stem().string();
  std::string json = "{\"frames\": [\n";
  for (int s = 0; s < layout.sprites; ++s) {
    const int x = s % layout.columns * side, y = s / layout.columns * side;
    json += std::string(s == 0 ? "" : ",\n") + "  {\"filename\": " + JsonString(title + " " + std::to_string(first + s)) +
            ", \"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"w\": " +
            std::to_string(side) + ", \"h\": " + std::to_string(side) +
            "}, \"rotated\": false, \"trimmed\": false, \"spriteSourceSize\": {\"x\": 0, \"y\": 0, \"w\": " +
            std::to_string(side) + ", \"h\": " + std::to_string(side) + "}, \"sourceSize\": " + Size(side, side) +
            ", \"duration\": " + std::to_string(duration) + "}";
  }
  json += "\n],\n\"meta\": {\"app\": \"sprite16\", \"version\": \"" SPRITE16_VERSION "\", \"image\": " +
          JsonString(image) + ", \"format\": \"I8\", \"size\": " + Size(layout.width(), layout.height()) +
          ", \"scale\": \"" + std::to_string(layout.scale) + "\", \"frameTags\": [{\"name\": " + JsonString(title) +
          ", \"from\": 0, \"to\": " + std::to_string(layout.sprites - 1) +
          ", \"direction\": \"forward\"}], \"layers\": [], \"slices\": []}\n}\n";
  return WithSheet(picture, std::move(json), files, error);
}

bool WriteTiledTileset(const ExportPicture& picture, std::vector<ExportFile>& files, std::string& error) {
  std::string image;
  if (!ImageName(SheetBeside(picture.output), "Tiled tileset", image, error)) return false;
  const SheetLayout& layout = picture.layout;
  const std::string side = std::to_string(kSpriteSide * layout.scale);
  // Its stem, UTF-8 as the whole name is.
  const std::string name = fs::path(image).stem().string();
  std::string trans;
  if (picture.transparent) {
    // Tiled takes a colour, not an index: every entry of that colour is
    // see-through there (the sheet's own tRNS makes only the index so).
    trans = " trans=\"";
    for (int c = 0; c < 3; ++c) trans += Hex(platform::dac::Expand6To8((*picture.palette)[3 * *picture.transparent + c]));
    trans += "\"";
  }
  std::string tsx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"" + XmlText(name) +
                    "\" tilewidth=\"" + side + "\" tileheight=\"" + side + "\" tilecount=\"" +
                    std::to_string(layout.sprites) + "\" columns=\"" + std::to_string(layout.columns) + "\">\n" +
                    " <image source=\"" + XmlText(image) + "\"" + trans + " width=\"" + std::to_string(layout.width()) +
                    "\" height=\"" + std::to_string(layout.height()) + "\"/>\n</tileset>\n";
  return WithSheet(picture, std::move(tsx), files, error);
}

}  // namespace commands
