// File names at the edge of the DOS file services: the program's names are
// bytes of code page 437, the host's are UTF-8 (or any bytes a directory
// holds). Every service that takes a name takes a FileName and opens the
// host's bytes it stands for; no caller converts a name itself.
//
// A name the program made or the user typed is its own characters, in
// UTF-8 on the host. A name that came from the host (an entry of a
// directory search, a bank given on the command line) keeps the host's
// exact bytes beside the text the program shows, in which a character the
// code page lacks is the stand-in: so the entry picked from a list opens the
// very file it came from, while a typed name that merely looks like it
// ("?uro.dat" for "€uro.dat") is a name of its own.
#pragma once

#include <string>

namespace platform::dos {

class FileName {
 public:
  FileName() = default;
  // A name the program holds in its own text (typed, or made by it): on the
  // host, its characters in UTF-8. A literal converts by itself; other text
  // says which kind of name it is.
  FileName(const char* programText) : FileName(std::string(programText)) {}
  explicit FileName(std::string programText);
  // A name as the host has it: the program sees it in the code page, the
  // services use its bytes as they are.
  static FileName OfHost(std::string hostBytes);

  // The name as the program shows and compares it, in code page 437.
  const std::string& text() const { return text_; }
  // The bytes of the name on the host: what the services open, and what a
  // front end shows or looks up for the file (the page's list of files, the
  // window's title).
  const std::string& host() const { return host_; }
  bool empty() const { return text_.empty(); }
  bool operator==(const FileName&) const = default;

 private:
  std::string text_, host_;
};

}  // namespace platform::dos
