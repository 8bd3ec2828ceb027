// The heap of the stand-in PC. Blocks are freed with the size they were
// taken with. A run may be given a budget, so that running out of memory can
// be tried; without one the heap is as large as the machine's memory.
#pragma once

#include <cstddef>

namespace platform::heap {

// Allocates without a room test: when the budget cannot supply the block the
// program ends with run-time error 203.
void* Allocate(size_t bytes);
void Free(void* block, size_t bytes);
// The largest block that Allocate can supply now.
size_t LargestFreeBlock();
size_t BytesInUse();

void SetBudget(size_t bytes);
// A new run: no budget, nothing in use.
void Reset();

}  // namespace platform::heap
