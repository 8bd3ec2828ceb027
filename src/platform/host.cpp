/*
 * Stores one host pointer without owning it; null until set.
 */
#include "platform/host.h"

namespace platform {

namespace {
Host* host = nullptr;
}

void SetHost(Host* h) { host = h; }
Host* CurrentHost() { return host; }

}  // namespace platform
