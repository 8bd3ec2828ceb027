// File names at the edge of the DOS file services: the program's names are
// bytes of code page 437, the host's are UTF-8. A name the program hands to
// the services becomes UTF-8 on the host; a host name the directory search
// reports is given to the program in the code page. A host name with a
// character the code page lacks shows it as the stand-in, and the name the
// program sees is remembered with the host's own bytes, so that a listed
// name still opens and saves the very file it came from: listing never
// loses or changes a name.
#pragma once

#include <string>

namespace platform::dos {

// The host's name for a name of the program's.
std::string HostName(const std::string& programName);
// The program's name for a host name, remembered when it does not lead back.
std::string ProgramName(const std::string& hostName);
// Makes `programName` lead to `hostName` from now on: the entry picked from
// a list in which two host names looked the same.
void Remember(const std::string& programName, const std::string& hostName);
// Forgets the remembered names (a new run).
void ForgetHostNames();

}  // namespace platform::dos
