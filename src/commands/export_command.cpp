// sprite16 export: banks out as indexed PNG sheets and the other formats
// of export_formats.h.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "commands/bank_file.h"
#include "commands/commands.h"
#include "commands/export_formats.h"
#include "commands/palette_source.h"
#include "commands/tool_output.h"
#include "screen/palette.h"
#include "exit_codes.h"

namespace commands {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCommand = "export";

// One bank and what it becomes: `output` and the files of its format.
struct Sheet {
  std::string bank, output;
  std::vector<ExportFile> files;
  FileIdentity input;
};

// The files of one bank, or false after the reason is reported.
bool EncodeBank(const ExportOptions& options, const ExportFormat& format, const Palette6& palette, Sheet& sheet) {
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
  else if (bank.trailingBytes > 0 && !options.sprite)
    std::cerr << "sprite16 export: " << sheet.bank << " ends in a partial sprite of " << bank.trailingBytes
              << " bytes after sprite " << bank.sprites - 1 << "; it is left out, as the editor's load leaves it out\n";
  std::vector<std::string> notes;
  const ExportPicture picture{first, layout, &palette, options.transparent, &options, sheet.bank, sheet.output, &notes};
  if (!format.write(picture, sheet.files, error)) {
    Fail(kCommand, sheet.bank + ": " + error);
    return false;
  }
  for (const std::string& note : notes) std::cerr << "sprite16 export: " << sheet.bank << ": " << note << "\n";
  return true;
}

// False, after the reason is reported, when a file would be written over
// a file that this export reads (a bank, or the palette), or over another
// file it writes: by name, and by what the names lead to, so that a link or
// a second name of an input is caught as well; or when a file may not be
// written at all (one that exists, without --force; a directory).
bool OutputsMayBeWritten(const std::vector<Sheet>& sheets, const std::string& paletteFile, bool force) {
  std::vector<ReadFile> inputs;
  for (const Sheet& sheet : sheets) inputs.push_back({sheet.bank, sheet.input});
  AddPaletteInput(paletteFile, inputs);
  std::vector<FileIdentity> written;
  std::set<std::string> names;
  for (const Sheet& sheet : sheets)
    for (const ExportFile& file : sheet.files) {
      if (!names.insert(file.name).second) {
        Fail(kCommand, "two files would both be written to " + file.name);
        return false;
      }
      if (std::string refusal = OutputRefusal(file.name, force); !refusal.empty()) {
        // A sheet written beside an atlas or a tileset was never named on
        // the command line: say whose it is.
        if (file.name != sheet.output && refusal == ExistsMessage(file.name))
          refusal = file.name + " exists (the sheet that " + sheet.output +
                    " names, written beside it); --force replaces it";
        Fail(kCommand, refusal);
        return false;
      }
      if (std::string refusal = InputRefusal(file.name, inputs); !refusal.empty()) {
        Fail(kCommand, refusal);
        return false;
      }
      std::optional<FileIdentity> output = IdentityOfName(file.name);
      if (!output) continue;
      for (const FileIdentity& other : written)
        if (other == *output) {
          Fail(kCommand, "two files would both be written to " + file.name);
          return false;
        }
      written.push_back(*output);
    }
  return true;
}

// Writes every file. When one cannot be written, the files that this
// export made (and the directory) are removed again; files it replaced
// keep their new contents.
bool WriteSheets(const std::vector<Sheet>& sheets, bool force, const std::string& madeDirectory) {
  std::vector<std::string> made;
  std::string error;
  for (const Sheet& sheet : sheets)
    for (const ExportFile& file : sheet.files) {
      bool existed = Exists(file.name);
      if (!WriteOutput(file.name, file.bytes, force, error)) {
        Fail(kCommand, error);
        for (const std::string& name : made) ::unlink(name.c_str());
        if (!madeDirectory.empty()) ::rmdir(madeDirectory.c_str());
        return false;
      }
      if (!existed) made.push_back(file.name);
    }
  return true;
}

// The format of --format, else of the output's extension (PNG for a
// directory); none after the refusal is reported.
const ExportFormat* ChooseFormat(const ExportOptions& options, bool toDirectory) {
  if (!options.format.empty()) {
    const ExportFormat* format = ExportFormatNamed(options.format);
    if (format == nullptr) BadUse(kCommand, "no format is called " + options.format + "; the formats are " + ExportFormatNames());
    return format;
  }
  if (toDirectory) return ExportFormatNamed("png");
  const ExportFormat* format = ExportFormatOfFile(options.output);
  if (format == nullptr)
    BadUse(kCommand, "cannot tell the format of " + options.output + " by its extension: it must be one of " +
                         ExportFormatNames() + ", or --format NAME must name it");
  return format;
}

// The options that only some formats take; false after the refusal is
// reported.
bool OptionsFitTheFormat(const ExportOptions& options, const ExportFormat& format) {
  if (options.frames && !format.animates) {
    BadUse(kCommand, "--frames is for the animated formats, gif and apng");
    return false;
  }
  if (options.fps && !(format.animates ? options.frames : format.timed)) {
    BadUse(kCommand, format.animates ? "--fps is the rate of --frames"
                                     : "--fps is for gif and apng with --frames, aseprite and json");
    return false;
  }
  if (!format.scales && options.scale != 1) {
    BadUse(kCommand, "--scale is not for " + std::string(format.name) + ": its frames are the sprites, 16x16");
    return false;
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
  const ExportFormat* format = ChooseFormat(options, toDirectory);
  if (format == nullptr || !OptionsFitTheFormat(options, *format)) return exit_codes::kCommandBadUse;
  std::vector<Sheet> sheets;
  std::set<std::string> outputs;
  for (const std::string& bank : options.banks) {
    std::string output = toDirectory
                             ? (fs::path(options.output) / fs::path(bank).stem()).string() + "." + std::string(format->name)
                             : options.output;
    if (!outputs.insert(output).second) return Fail(kCommand, "two banks would both be written to " + output);
    // Refused before the work of encoding; the write refuses again a file
    // made meanwhile.
    if (std::string refusal = OutputRefusal(output, options.force); !refusal.empty()) return Fail(kCommand, refusal);
    sheets.push_back(Sheet{bank, output, {}, {}});
  }
  PaletteRead palette;
  if (!TakePalette(kCommand, options.palette, palette)) return exit_codes::kCommandFailed;
  // Every file is made before the first is written, so that a bank that
  // cannot be read stops the command with nothing written.
  for (Sheet& sheet : sheets)
    if (!EncodeBank(options, *format, palette.entries, sheet)) return exit_codes::kCommandFailed;
  if (!OutputsMayBeWritten(sheets, options.palette, options.force)) return exit_codes::kCommandFailed;
  std::string madeDirectory;
  if (toDirectory && !isDirectory) {
    if (::mkdir(options.output.c_str(), 0777) != 0)
      return Fail(kCommand, "cannot make the directory " + options.output + ": " + std::strerror(errno));
    madeDirectory = options.output;
  }
  return WriteSheets(sheets, options.force, madeDirectory) ? exit_codes::kCommandDone : exit_codes::kCommandFailed;
}

}  // namespace commands
