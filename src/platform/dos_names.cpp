/*
 * Fills both forms of a file name from whichever one is given.
 */
#include "platform/dos_names.h"

#include <utility>

#include "platform/code_page_437.h"

namespace platform::dos {

// text_ is declared before host_, so it is ready for the conversion.
FileName::FileName(std::string programText) : text_(std::move(programText)), host_(cp437::ToUtf8(text_)) {}

FileName FileName::OfHost(std::string hostBytes) {
  FileName name;
  bool exact = false;
  name.text_ = cp437::FromUtf8(hostBytes, exact);
  name.host_ = std::move(hostBytes);
  return name;
}

}  // namespace platform::dos
