// sprite16 import: a PNG or an Aseprite file in as a bank.
#include <filesystem>
#include <iostream>

#include "commands/bank_file.h"
#include "commands/commands.h"
#include "commands/aseprite_file.h"
#include "commands/palette_source.h"
#include "commands/png_import.h"
#include "commands/tool_output.h"
#include "exit_codes.h"

namespace commands {

namespace {

constexpr const char* kCommand = "import";
// The largest picture file read: a sheet of 254 sprites at the largest
// scale stays far below it even uncompressed.
constexpr uint64_t kLargestPngFile = 256u << 20;

}  // namespace

int RunImport(const ImportOptions& options) {
  // Refused before the work of decoding; the write below refuses again a
  // file made meanwhile.
  if (std::string refusal = OutputRefusal(options.output, options.force); !refusal.empty())
    return Fail(kCommand, refusal);
  PaletteRead palette;
  if (!TakePalette(kCommand, options.palette, palette)) return exit_codes::kCommandFailed;
  std::string error;
  std::string file;
  std::vector<ReadFile> inputs(1, ReadFile{options.input, {}});
  if (!ReadWholeFile(options.input, kLargestPngFile, file, error, &inputs.front().identity))
    return Fail(kCommand, options.input + ": " + error);
  AddPaletteInput(options.palette, inputs);
  if (std::string refusal = InputRefusal(options.output, inputs); !refusal.empty()) return Fail(kCommand, refusal);

  std::vector<uint8_t> bank;
  ImportRules rules{&palette, options.nearest, options.keepIndices, std::nullopt, options.sprites};
  if (options.transparent) rules.transparent = static_cast<uint8_t>(*options.transparent);
  std::vector<std::string> notes;
  // Told by the contents, not the name: a PNG starts with its signature,
  // an Aseprite file has its magic number after the file's size.
  const bool aseprite = IsAsepriteFile(file);
  if (!(aseprite ? SpritesOfAseprite(file, rules, bank, notes, error) : SpritesOfPng(file, rules, bank, notes, error)))
    return Fail(kCommand, options.input + ": " + error);
  std::string bytes(bank.begin(), bank.end());
  if (!WriteOutput(options.output, bytes, options.force, error)) return Fail(kCommand, error);
  for (const std::string& note : notes) std::cerr << "sprite16 " << kCommand << ": " << options.input << ": " << note << "\n";
  return 0;
}

}  // namespace commands
