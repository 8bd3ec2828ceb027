/*
 * Runs the editor on a short script and samples the heap at each keyboard look, every sample
 * replacing the one before, so the figure returned is from the final look.
 */
#include "support/heap_use.h"

#include <sstream>

#include "app/program.h"
#include "platform/heap.h"
#include "support/script_run.h"

namespace testing_support {

namespace {
class HeapWatchingHost : public AfterStartHost {
 public:
  HeapWatchingHost(script::Script script, size_t& last) : AfterStartHost(std::move(script), {}), last_(last) {}

 protected:
  void OnLook() override { last_ = platform::heap::BytesInUse(); }

 private:
  size_t& last_;
};
}  // namespace

size_t HeapInUseInTheMainLoop() {
  script::Script script;
  script::ScriptError error;
  // The about box closed, then two passes of the main loop.
  std::istringstream in("key enter\nidle 2\n");
  // A result of 0 means the script did not parse and nothing ran.
  if (!script::ParseScript(in, script, error)) return 0;
  size_t last = 0;
  HeapWatchingHost host(std::move(script), last);
  app::ResetMachine();
  app::RunProgram(host, {});
  app::ResetMachine();
  return last;
}

}  // namespace testing_support
