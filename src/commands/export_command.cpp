// sprite16 export: banks out as indexed PNG sheets.
#include <filesystem>
#include <iostream>
#include <set>

#include "commands/bank_file.h"
#include "commands/commands.h"
#include "commands/palette_source.h"
#include "commands/png_import.h"
#include "commands/tool_output.h"
#include "exit_codes.h"

namespace commands {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommand = "export";

struct Sheet {
  std::string bank, output, png;
};

// The PNG of one bank, or false after the reason is reported.
bool EncodeBank(const ExportOptions& options, const Palette6& palette, Sheet& sheet) {
  BankFile bank;
  std::string error;
  if (!ReadBankFile(sheet.bank, bank, error)) {
    Fail(kCommand, sheet.bank + ": " + error);
    return false;
  }
  const uint8_t* first = bank.bytes.data();
  SheetLayout layout{bank.sprites, options.columns, options.scale};
  if (options.sprite) {
    if (*options.sprite >= bank.sprites) {
      Fail(kCommand, sheet.bank + " holds sprites 0.." + std::to_string(bank.sprites - 1) + "; there is no sprite " +
                         std::to_string(*options.sprite));
      return false;
    }
    first += static_cast<size_t>(*options.sprite) * kSpriteBytes;
    layout = SheetLayout{1, 1, options.scale};
  }
  if (bank.longerThanBank())
    std::cerr << "sprite16 export: " << sheet.bank << " is longer than a bank; its first 254 sprites are taken, as the editor loads it\n";
  if (!PngOfSprites(first, layout, palette, options.transparent, sheet.png, error)) {
    Fail(kCommand, sheet.bank + ": " + error);
    return false;
  }
  return true;
}

}  // namespace

int RunExport(const ExportOptions& options) {
  std::error_code ignored;
  bool toDirectory = fs::is_directory(options.output, ignored);
  if (options.banks.size() > 1 && !toDirectory)
    return Fail(kCommand, options.output + " is not a directory; several banks need -o DIR");
  std::vector<Sheet> sheets;
  std::set<std::string> outputs;
  for (const std::string& bank : options.banks) {
    std::string output = toDirectory ? (fs::path(options.output) / fs::path(bank).stem()).string() + ".png" : options.output;
    if (!outputs.insert(output).second) return Fail(kCommand, "two banks would both be written to " + output);
    sheets.push_back(Sheet{bank, output, {}});
  }
  PaletteRead palette;
  if (!TakePalette(kCommand, options.palette, palette)) return exit_codes::kCommandFailed;
  std::string error;
  // Every sheet is made before the first is written, so that a bank that
  // cannot be read stops the command with nothing written.
  for (Sheet& sheet : sheets)
    if (!EncodeBank(options, palette.entries, sheet)) return exit_codes::kCommandFailed;
  for (const Sheet& sheet : sheets)
    if (!WriteWholeFile(sheet.output, sheet.png, error)) return Fail(kCommand, error);
  return 0;
}

}  // namespace commands
