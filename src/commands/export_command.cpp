// sprite16 export: banks out as indexed PNG sheets.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "commands/bank_file.h"
#include "commands/commands.h"
#include "commands/palette_source.h"
#include "commands/png_import.h"
#include "commands/tool_output.h"
#include "screen/palette.h"
#include "exit_codes.h"

namespace commands {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommand = "export";

struct Sheet {
  std::string bank, output, png;
  FileIdentity input;
};

// The PNG of one bank, or false after the reason is reported.
bool EncodeBank(const ExportOptions& options, const Palette6& palette, Sheet& sheet) {
  BankFile bank;
  std::string error;
  if (!ReadBankFile(sheet.bank, bank, error)) {
    Fail(kCommand, sheet.bank + ": " + error);
    return false;
  }
  sheet.input = bank.identity;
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

// False, after the reason is reported, when a sheet would be written over
// a file that this export reads (a bank, or the palette), or over the
// sheet of another bank: by what the names lead to, so that a link or a
// second name of an input is caught as well.
bool OutputsAreNoInputs(const std::vector<Sheet>& sheets, const std::string& paletteFile) {
  std::vector<ReadFile> inputs;
  for (const Sheet& sheet : sheets) inputs.push_back({sheet.bank, sheet.input});
  AddPaletteInput(paletteFile, inputs);
  std::vector<FileIdentity> written;
  for (const Sheet& sheet : sheets) {
    std::optional<FileIdentity> output = IdentityOfName(sheet.output);
    if (!output) continue;
    if (std::string refusal = InputRefusal(sheet.output, inputs); !refusal.empty()) {
      Fail(kCommand, refusal);
      return false;
    }
    for (const FileIdentity& other : written)
      if (other == *output) {
        Fail(kCommand, "two banks would both be written to " + sheet.output);
        return false;
      }
    written.push_back(*output);
  }
  return true;
}

// Writes every sheet. When one cannot be written, the files that this
// export made (and the directory) are removed again; files it replaced
// keep their new contents.
bool WriteSheets(const std::vector<Sheet>& sheets, bool force, const std::string& madeDirectory) {
  std::vector<std::string> made;
  std::string error;
  for (const Sheet& sheet : sheets) {
    bool existed = Exists(sheet.output);
    if (!WriteOutput(sheet.output, sheet.png, force, error)) {
      Fail(kCommand, error);
      for (const std::string& name : made) ::unlink(name.c_str());
      if (!madeDirectory.empty()) ::rmdir(madeDirectory.c_str());
      return false;
    }
    if (!existed) made.push_back(sheet.output);
  }
  return true;
}

}  // namespace

int RunExport(const ExportOptions& options) {
  std::error_code ignored;
  const bool isDirectory = fs::is_directory(options.output, ignored);
  // "-o DIR/" names a directory, which is made when it is missing.
  const bool toDirectory = isDirectory || (!options.output.empty() && options.output.back() == '/');
  if (options.banks.size() > 1 && !toDirectory)
    return BadUse(kCommand, options.output + " is not a directory; several banks need -o DIR/");
  std::vector<Sheet> sheets;
  std::set<std::string> outputs;
  for (const std::string& bank : options.banks) {
    std::string output = toDirectory ? (fs::path(options.output) / fs::path(bank).stem()).string() + ".png" : options.output;
    if (!outputs.insert(output).second) return Fail(kCommand, "two banks would both be written to " + output);
    // Refused before the work of encoding; the write refuses again a file
    // made meanwhile.
    if (std::string refusal = OutputRefusal(output, options.force); !refusal.empty()) return Fail(kCommand, refusal);
    sheets.push_back(Sheet{bank, output, {}, {}});
  }
  PaletteRead palette;
  if (!TakePalette(kCommand, options.palette, palette)) return exit_codes::kCommandFailed;
  // Every sheet is made before the first is written, so that a bank that
  // cannot be read stops the command with nothing written.
  for (Sheet& sheet : sheets)
    if (!EncodeBank(options, palette.entries, sheet)) return exit_codes::kCommandFailed;
  if (!OutputsAreNoInputs(sheets, options.palette)) return exit_codes::kCommandFailed;
  std::string madeDirectory;
  if (toDirectory && !isDirectory) {
    if (::mkdir(options.output.c_str(), 0777) != 0)
      return Fail(kCommand, "cannot make the directory " + options.output + ": " + std::strerror(errno));
    madeDirectory = options.output;
  }
  return WriteSheets(sheets, options.force, madeDirectory) ? exit_codes::kCommandDone : exit_codes::kCommandFailed;
}

}  // namespace commands
