// sprite16 in a browser page: the page (src/web/) starts it once
// the editor's folder is loaded from the browser's storage.
#include "web/web.h"

int main() { return web::RunInPage(app::RunOptions{}); }
