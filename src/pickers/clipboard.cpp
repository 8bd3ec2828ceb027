#include "pickers/clipboard.h"

namespace pickers {

ClipboardT Clipboard;

void ResetClipboard() { Clipboard = ClipboardT{}; }

}  // namespace pickers
