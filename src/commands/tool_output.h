// How the tools report and write.
#pragma once

#include <string>

namespace commands {

// Prints "sprite16 COMMAND: MESSAGE" on standard error and gives exit_codes::kCommandFailed.
int Fail(const char* command, const std::string& message);

// Prints "sprite16 COMMAND: MESSAGE" and the hint to the command's help on
// standard error, as a bad command line is reported, and gives exit_codes::kCommandBadUse.
int BadUse(const char* command, const std::string& message);

// The refusal of a command that would replace the existing file `name`
// without --force.
std::string ExistsMessage(const std::string& name);

// Writes `text` to standard output, whole. False with the reason (a full
// disk, a closed pipe).
bool WriteStandardOutput(const std::string& text, std::string& error);

// Writes the whole file with the editor's own save: a new file beside it
// put in its place, so that a failure leaves any file of that name as it
// was. False with the reason.
bool WriteWholeFile(const std::string& name, const std::string& bytes, std::string& error);

// Writes a new file, never over one of that name, even one made a moment
// before. False with the reason; `taken` set when the name was in use.
bool WriteNewWholeFile(const std::string& name, const std::string& bytes, bool& taken, std::string& error);

}  // namespace commands
