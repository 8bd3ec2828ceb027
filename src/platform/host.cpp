#include "platform/host.h"

#include "disk/file_service_hooks.h"

namespace platform {

namespace {
Host* host = nullptr;
}

void SetHost(Host* h) {
  host = h;
  // The disk's calls ask the front end before they open a file, as the DOS
  // services do.
  if (h == nullptr) disk::SetBeforeOpening(nullptr);
  else disk::SetBeforeOpening([h](const std::string& name) { return h->BeforeFileOpened(name); });
}

Host* CurrentHost() { return host; }

}  // namespace platform
