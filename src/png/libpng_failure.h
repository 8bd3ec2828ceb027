// How the png library takes libpng's errors: the message is kept and the
// call returns to the setjmp of the function that made the png struct.
#pragma once

#include <png.h>

#include <string>

namespace png {

struct Failure {
  std::string message;
};

// The error and warning functions of a png struct made with a Failure as
// its error pointer.
void OnError(png_structp png, png_const_charp message);
void OnWarning(png_structp png, png_const_charp message);

}  // namespace png
