// How the tools report and write, and which files they never write over.
#pragma once

#include <string>
#include <vector>

#include "commands/bank_file.h"

namespace commands {

// Prints "sprite16 COMMAND: MESSAGE" on standard error and gives exit_codes::kCommandFailed.
int Fail(const char* command, const std::string& message);

// Prints "sprite16 COMMAND: MESSAGE" and the hint to the command's help on
// standard error, as a bad command line is reported, and gives exit_codes::kCommandBadUse.
int BadUse(const char* command, const std::string& message);

// The refusal of a command that would replace the existing file `name`
// without --force.
std::string ExistsMessage(const std::string& name);

// True when something (a file, a link, even one that leads nowhere) has the
// name `name`.
bool Exists(const std::string& name);

// What keeps `output` from being written before any work is done, or empty:
// a directory or any other file that is not a regular file (links
// followed), whatever --force says; a file that exists, without `force`.
std::string OutputRefusal(const std::string& output, bool force);

// A file that a command reads, by what its name led to when it was read.
struct ReadFile {
  std::string name;
  FileIdentity identity;
};
// Adds the palette file that a command reads: `paletteFile`, else the
// editor's mervos.pal when there is one.
void AddPaletteInput(const std::string& paletteFile, std::vector<ReadFile>& inputs);
// The refusal of writing `output` over one of `inputs`, by device and
// inode, so that a link or another name of an input is caught too; empty
// when it is none of them. No --force overrides it.
std::string InputRefusal(const std::string& output, const std::vector<ReadFile>& inputs);

// Writes `text` to standard output, whole. False with the reason (a full
// disk, a closed pipe).
bool WriteStandardOutput(const std::string& text, std::string& error);

// Writes the whole file with the editor's own save: a new file beside it
// put in its place, so that a failure leaves any file of that name as it
// was. False with "cannot write NAME: REASON".
bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error);

// Writes a new file, never over one of that name, even one made a moment
// before. False with the reason; `taken` set when the name was in use.
bool WriteNewWholeFile(const std::string& name, const std::string& bytes, bool& taken, std::string& error);

// The output of a command: with `force` WriteWholeFile, else
// WriteNewWholeFile, whose taken name is refused with ExistsMessage.
bool WriteOutput(const std::string& name, const std::string& bytes, bool force, std::string& error);

}  // namespace commands
