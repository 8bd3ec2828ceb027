// sprite16 in a browser page: the page (src/frontend/web/) starts it once
// the editor's folder is loaded from the browser's storage.
#include "frontend/web.h"

int main() { return frontend::RunInPage(frontend::PageOptions{}, app::RunOptions{}); }
