// The main loop runs thousands of passes a second: a pass with no key must
// not allocate, neither from the program's heap nor from the C++ one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/program.h"
#include "control/editor.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "screen/video_surface.h"

namespace {
std::atomic<long> newCalls{0};
}

void* operator new(std::size_t size) {
  ++newCalls;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A front end with nothing to deliver: the editor idles.
class IdleHost : public platform::Host {
 public:
  void WaitForInput() override { platform::runtime::EndProgram(0); }
};

TEST(MainLoop, PassWithoutKeyAllocatesNothing) {
  IdleHost host;
  app::ResetMachine();
  platform::SetHost(&host);
  screen::InitScreen();
  control::StartEditor();

  size_t heapBefore = platform::heap::BytesInUse();
  long newBefore = newCalls.load();
  // Enough passes for the blink to step and every colour range to rotate.
  for (int i = 0; i < 3000; ++i) control::MainLoopPass();
  EXPECT_EQ(newCalls.load(), newBefore);
  EXPECT_EQ(platform::heap::BytesInUse(), heapBefore);
  platform::SetHost(nullptr);
}

}  // namespace
