/*
 * Declares the tools' subcommands to CLI11 and, after the parse, runs the one that was given. The
 * constructor binds the options to fields of the structs this object holds, so the parse writes
 * straight into them, and Run hands the matching struct to its command. The order is construct,
 * parse, then Chosen or Run. CLI11 keeps references to the fields, so the object must stay in
 * place until the parse is over. Checks here look at one value or a pair of flags; what depends on
 * the format or a bank's contents is left to the commands.
 */
#include "commands/command_line.h"

#include <iostream>
#include <string>

#include "commands/sprite_sheet.h"

#include "commands/export_formats.h"

namespace commands {

namespace {

// Shared by export, import and palette, so that the three describe the accepted palette files in
// the same words.
constexpr const char* kPaletteHelp =
    "Palette: a raw 768-byte file of 6-bit components (like mervos.pal), a GIMP .gpl or a JASC-PAL file of 1 to 256 "
    "colours (default: mervos.pal in the current directory, else the standard VGA palette)";

}  // namespace

// The subcommand pointers belong to cli, and both arguments are kept by reference, so cli and help
// must outlive this object.
ToolCommands::ToolCommands(CLI::App& cli, HelpFormatter& help) : cli_(cli), helpFormat_(help) {
  export_ = cli.add_subcommand("export",
                               "Write banks as indexed PNG sheets, animated GIF or APNG, Aseprite files, JSON atlases, "
                               "Tiled tilesets or C headers");
  // Bound to a vector, so it takes one name or more. That several banks need a directory is
  // checked in RunExport, which knows whether OUT is one.
  export_->add_option("BANK.dat", exportOptions_.banks, "The banks (every sprite a bank holds, as the editor loads it)")
      ->required();
  export_->add_option("-o", exportOptions_.output,
                      "The file to write, its extension naming the format; or a directory, for one file a bank named "
                      "after it (DIR/BANK.png); DIR/ is made when it is missing")
      ->required()
      ->option_text("OUT|DIR/");
  // No check on the name here: ChooseFormat refuses an unknown one and lists the formats. The help
  // takes its list from the same ExportFormatNames, so the two agree.
  export_->add_option("--format", exportOptions_.format,
                      "The format: " + ExportFormatNames() + " (default: by the extension of OUT; png for a directory)")
      ->option_text("NAME");
  export_->add_option("--columns", exportOptions_.columns,
                      "Sprites across the sheet (default " + std::to_string(kDefaultColumns) + ")")
      ->check(CLI::Range(1, kMaxSprites))
      ->option_text("N");
  // Sprites count from 0, hence the upper bound of kMaxSprites - 1. The range is that of a full
  // bank; EncodeBank checks the bank at hand. With a bank of 10 sprites, --sprite 10 passes the
  // parse and is refused there, as the last is 9.
  export_->add_option("--sprite", exportOptions_.sprite, "Write only sprite N, 16x16")
      ->check(CLI::Range(0, kMaxSprites - 1))
      ->option_text("N");
  // A format whose frames are the sprites themselves refuses a scale other than 1 in
  // OptionsFitTheFormat. An explicit --scale 1 looks the same as the default and passes.
  export_->add_option("--scale", exportOptions_.scale, "Enlarge by N whole pixels (default 1)")
      ->check(CLI::Range(1, kMaxScale))
      ->option_text("N");
  export_->add_option("--palette", exportOptions_.palette, kPaletteHelp)->option_text("FILE");
  // Held as an optional because 0 is a colour index like the others: leaving the option out must
  // differ from --transparent 0.
  export_->add_option("--transparent", exportOptions_.transparent, "Make colour INDEX see-through (in every format)")
      ->check(CLI::Range(0, 255))
      ->option_text("INDEX");
  export_->add_flag("--frames", exportOptions_.frames,
                    "GIF and APNG: the sprites as the frames of one 16x16 animation (default: the sheet, its colours "
                    "cycling)");
  // The field is an optional, so that OptionsFitTheFormat can tell a given rate from the default:
  // --fps 8 on a GIF without --frames is refused, although 8 is the default. At the upper bound of
  // 50 a frame lasts 1000/50 = 20 ms, two of the hundredths of a second in which GIF counts
  // delays.
  export_->add_option("--fps", exportOptions_.fps,
                      "The frames a second of --frames, and of the durations of an Aseprite file's frames and a .json atlas's (default " +
                          std::to_string(kDefaultFramesPerSecond) + ")")
      ->check(CLI::Range(1, kMostFramesPerSecond))
      ->option_text("N");
  export_->add_flag("--force", exportOptions_.force, "Replace a file that exists");
  // This text is fixed, unlike the defaults above that are built from constants. A change to the
  // cycling entries, the step length or the table of formats has to be carried over here by hand.
  // The 128 ms are 256 passes at 2000 a second.
  export_->footer(
      "Formats, by the extension of OUT:\n"
      "  .png   the sheet\n"
      "  .gif   the sheet animated, its colours 224..254 cycling as in the editor, a frame a step of the cycle (128 "
      "ms), looping for ever; --frames: the sprites in turn, at --fps\n"
      "  .apng  the same as an animated PNG, its delays exact; its first frame is the sheet\n"
      "  .aseprite  (or .ase) an indexed Aseprite file of the 256 colours, one 16x16 frame a sprite (of 1000/--fps "
      "ms): one background layer; with --transparent a normal layer, that index the file's transparent one\n"
      "  .json  the sheet (the .png of the same name beside it) and an atlas in Aseprite's json-array form\n"
      "  .tsx   the sheet and a Tiled tileset of it\n"
      "  .h     a C header: the sprites' colour indices and the palette (8-bit and the VGA's 6-bit)\n"
      "Examples:\n"
      "  sprite16 export b.dat -o b.png --scale 2\n"
      "  sprite16 export b.dat -o b.gif\n"
      "  sprite16 export walk.dat -o walk.apng --frames --fps 10\n"
      "  sprite16 export b.dat -o b.aseprite\n"
      "  sprite16 export b.dat -o b.json\n"
      "  sprite16 export b.dat -o tiles.tsx --transparent 0\n"
      "  sprite16 export b.dat -o sprites.h\n"
      "The sheet records its sprite count, columns, scale and --transparent in a text chunk, so that import gives back "
      "exactly the bank (an APNG's first frame too; an Aseprite file by its frames). A bank whose size is not a whole "
      "number of sprites has its partial last sprite left out, as the editor's load leaves it out, and one line says so. Every format takes the palette and --transparent; an animation's see-through colour "
      "must not cycle. Nothing is written until every file is made. A file that exists is replaced only with --force, "
      "and never a file that the export reads (a bank or the palette, by any name or link of it).");

  import_ = cli.add_subcommand("import", "Make a bank of a PNG sheet or an Aseprite file of 16x16 sprites");
  import_->add_option("IN.png", importOptions_.input,
                      "Any PNG (every colour type and bit depth, interlaced or not) of cells of 16x16, or an Aseprite "
                      "file (.aseprite, .ase; told by its contents)")
      ->required();
  import_->add_option("-o", importOptions_.output, "The bank to write")->required()->option_text("BANK.dat");
  import_->add_option("--palette", importOptions_.palette, kPaletteHelp)->option_text("FILE");
  // The pointer is kept only so that --keep-indices can name this flag as the one it excludes.
  CLI::Option* nearest = import_->add_flag(
      "--nearest", importOptions_.nearest, "Take a colour not in the palette to the nearest entry (else it is an error)");
  // Keeping the indices matches no colours, which leaves --nearest nothing to do. CLI11 refuses
  // the pair at the parse, whichever comes first.
  import_->add_flag("--keep-indices", importOptions_.keepIndices,
                    "Take an indexed picture's indices as they are, whatever its palette")
      ->excludes(nearest);
  // Left out, the optional stays empty and the count comes from the sheet's record or its last
  // used cell. The range starts at 1 because a bank has at least one sprite.
  import_->add_option("--sprites", importOptions_.sprites, "Take exactly the first N cells as the sprites")
      ->check(CLI::Range(1, kMaxSprites))
      ->option_text("N");
  // Three cases need the optional: a given index wins, else the sheet's record, else 0. For a
  // sheet that records 255, --transparent 0 gives 0, while leaving the option out gives 255.
  import_->add_option("--transparent", importOptions_.transparent,
                      "The index of fully transparent pixels (default: the one the sheet's text chunk records, else 0)")
      ->check(CLI::Range(0, 255))
      ->option_text("INDEX");
  import_->add_flag("--force", importOptions_.force, "Replace BANK.dat if it exists");
  // The entries named here are those of the standard palette. By the lowest-entry rule a white
  // pixel drawn with 31 comes back from an RGB picture as 15, which is why the count of such
  // pixels is reported.
  import_->footer(
      "Colours: an indexed PNG whose palette has the editor's colours for the entries it uses gives its indices as "
      "they are; one with another palette (re-saved by another program) has each entry mapped to the editor's entry "
      "of exactly its colour (the same index where that has it, else the lowest), and one line tells how many were "
      "remapped. A grey, RGB or RGBA PNG must use colours of the palette; a colour that several entries share (the "
      "standard palette's 0, 16 and 248..255 are all black, 15 and 31 white) gives the lowest of them, and one line "
      "counts the pixels that took it. A colour of no entry is "
      "refused, naming its first pixel, unless --nearest. The colours of a .gpl or JASC palette match as the file "
      "wrote them as well as rounded to 6-bit steps.\n"
      "Sprites: the count in the text chunk of a sheet that export wrote; without it (other programs drop it) the "
      "cells up to the last that is not all index 0, at most 254 (the cells after must be empty), and one line says "
      "so; --sprites N takes exactly N. Cells after the sprites must hold only index 0. Fully transparent pixels take "
      "--transparent, else the index the sheet's text chunk records (so an RGBA re-save keeps it), else 0.\n"
      "Aseprite files: the visible layers of each frame drawn bottom to top at their cels' places, a layer's "
      "transparent index showing the one below; 16x16 frames are one sprite each (an export of ours comes back "
      "exactly), a larger frame is a sheet of cells, frame after frame. Indexed files map by their palette as an "
      "indexed PNG does, RGBA and grey ones by colour. Linked cels are followed; a layer or cel of an opacity other "
      "than 0 or 255, a blend mode other than normal, or a visible tilemap is refused (a bank's pixels are palette "
      "indices); chunks of no use to a bank (tags, slices, user data) are passed over, and a damaged one is refused "
      "naming it and its frame (counted from 1).\n"
      "The bank is written only when the whole picture was read and checked. A file that exists is replaced only "
      "with --force, and never a file that the import reads (the picture or the palette, by any name or link of it).");

  info_ = cli.add_subcommand("info", "Tell what banks hold: size, sprites, trailing partial sprite, empty sprites, colours");
  info_->add_option("BANK.dat", infoOptions_.banks, "The banks (regular files)")->required();
  info_->add_flag("--json", infoOptions_.json, "One JSON array of objects, for scripts");
  // A file name may hold bytes that are not UTF-8, but JSON text must be Unicode. U+FFFD does not
  // tell which byte it replaced, so a script needs the base64 form to open such a file.
  info_->footer(
      "A bank that cannot be read is named on standard error and the others are still reported (exit code 1). "
      "Names are shown in UTF-8: a byte that is no part of a UTF-8 character as U+FFFD, and in the text a control "
      "character as \\xNN. In the JSON, a name that is not UTF-8 is also given exactly, in \"file_base64\" (the "
      "RFC 4648 base64 of its bytes).");

  palette_ = cli.add_subcommand(
      "palette", "Write the palette as a GIMP palette, a JASC-PAL file, a raw 768-byte file or a 16x16-swatch PNG");
  // Not required, unlike the inputs of export, import and info: left out, it stays empty, which
  // stands for the editor's palette.
  palette_->add_option("FILE", paletteOptions_.input, kPaletteHelp);
  palette_->add_option("-o", paletteOptions_.output, "The file to write")->required()->option_text("OUT.gpl|OUT.pal|OUT.png");
  // The raw form has to be asked for here, since by its name a .pal output becomes JASC. A new
  // form must be added to the check, to the option text and to the usage line below.
  palette_->add_option("--format", paletteOptions_.format,
                       "gpl, jasc, raw (the editor's mervos.pal) or png (default: by the name: .gpl, .pal JASC, .png)")
      ->check(CLI::IsMember({"gpl", "jasc", "raw", "png"}))
      ->option_text("gpl|jasc|raw|png");
  palette_->add_flag("--force", paletteOptions_.force, "Replace the output file if it exists");
  palette_->footer(
      "A .gpl or JASC file gives 1 to 256 colours, entries 0 up; the entries it does not give keep the standard "
      "palette's, and a line says how many came from the file. Components that are not on the 6-bit steps are "
      "rounded to the nearest; the count is reported. A file that exists is replaced only with --force, and never "
      "the palette that is read (FILE, or mervos.pal without it, by any name or link of it).");

  help_ = cli.add_subcommand("help", "List the commands, or describe one");
  // The set must hold only names of subcommands added above, because Run passes the topic to
  // get_subcommand, which throws on a name it does not know.
  help_->add_option("COMMAND", helpTopic_, "export, import, info or palette")
      ->check(CLI::IsMember({"export", "import", "info", "palette"}));
  // None is allowed, as that starts the editor. The maximum of 1 also makes "help export" work:
  // once one subcommand is taken, CLI11 matches no second one, so the word export is read as
  // COMMAND instead of starting an export.
  cli.require_subcommand(0, 1);

  // The usage lines are written by hand, so an option added above must be added here too. The
  // descriptions are read back from the subcommands and need no second copy.
  help.AddForm({"export", "export BANK.dat... -o OUT|DIR/ [--format NAME] [--columns N] [--sprite N] [--scale N] "
                          "[--palette FILE] [--transparent INDEX] [--frames] [--fps N] [--force]",
                 export_->get_description()});
  help.AddForm({"import", "import IN.png -o BANK.dat [--palette FILE] [--nearest|--keep-indices] [--sprites N] "
                          "[--transparent INDEX] [--force]", import_->get_description()});
  help.AddForm({"info", "info BANK.dat... [--json]", info_->get_description()});
  help.AddForm({"palette", "palette [FILE] -o OUT.gpl|OUT.pal|OUT.png [--format gpl|jasc|raw|png] [--force]",
                palette_->get_description()});
  help.AddForm({"help", "help [COMMAND]", help_->get_description()});
}

// A new subcommand has to be added here and in Run; otherwise a command line that names it would
// pass for one that starts the editor.
bool ToolCommands::Chosen() const {
  return export_->parsed() || import_->parsed() || info_->parsed() || palette_->parsed() || help_->parsed();
}

// At most one subcommand can have been parsed, so the order of the tests does not matter. Each
// tool reports its own errors, and its exit code is passed on unchanged.
std::optional<int> ToolCommands::Run() const {
  if (export_->parsed()) return RunExport(exportOptions_);
  if (import_->parsed()) return RunImport(importOptions_);
  if (info_->parsed()) return RunInfo(infoOptions_);
  if (palette_->parsed()) return RunPalette(paletteOptions_);
  if (help_->parsed()) {
    // An empty topic means that help was given alone. Any other has passed the IsMember check, so
    // the lookup finds its subcommand; the program's name is handed over for the usage text, which
    // the subcommand would otherwise print without it.
    if (helpTopic_.empty())
      std::cout << "The commands (sprite16 help COMMAND describes one):\n" << helpFormat_.Overview();
    else
      std::cout << cli_.get_subcommand(helpTopic_)->help(cli_.get_name());
    return exit_codes::kCommandDone;
  }
  return std::nullopt;
}

}  // namespace commands
