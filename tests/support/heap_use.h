// What the editor holds in the PC's heap while it waits in its main loop,
// for tests that give a run just a little more or less than it needs.
#pragma once

#include <cstddef>

namespace testing_support {

// The heap in use at the main loop's keyboard look, in a run with no heap
// limit started in the current directory (its font and palette files count).
size_t HeapInUseInTheMainLoop();

}  // namespace testing_support
