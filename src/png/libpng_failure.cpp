/*
 * Keeps libpng's error message and jumps away, since an error handler must not return; warnings
 * are dropped.
 */
#include "png/libpng_failure.h"

namespace png {

void OnError(png_structp png, png_const_charp message) {
  static_cast<Failure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace png
