#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>

#include "platform/runtime.h"
#include "exit_codes.h"

namespace platform::heap {

namespace {
constexpr size_t kUnlimited = SIZE_MAX;

// Every live block is linked in a list, so that a run that ends without
// freeing its blocks (a run-time error, Ctrl+Break) gives them all back.
struct alignas(std::max_align_t) BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  size_t bytes;
};

size_t budget = kUnlimited;
size_t inUse = 0;
BlockHeader* liveBlocks = nullptr;
}  // namespace

void* Allocate(size_t bytes) {
  if (bytes > LargestFreeBlock()) runtime::RuntimeError(exit_codes::kHeapOverflow);
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
  if (header == nullptr) runtime::RuntimeError(exit_codes::kHeapOverflow);
  header->prev = nullptr;
  header->next = liveBlocks;
  header->bytes = bytes;
  if (liveBlocks != nullptr) liveBlocks->prev = header;
  liveBlocks = header;
  inUse += bytes;
  return header + 1;
}

void Free(void* block, size_t bytes) {
  (void)bytes;  // the block knows its size; callers pass it as on the PC
  if (block == nullptr) return;
  auto* header = static_cast<BlockHeader*>(block) - 1;
  if (header->prev != nullptr) header->prev->next = header->next;
  else liveBlocks = header->next;
  if (header->next != nullptr) header->next->prev = header->prev;
  inUse -= header->bytes;
  std::free(header);
}

size_t LargestFreeBlock() {
  if (budget == kUnlimited) return kUnlimited / 4;
  return budget > inUse ? budget - inUse : 0;
}

size_t BytesInUse() { return inUse; }

void SetBudget(size_t bytes) { budget = bytes; }

void Reset() {
  while (liveBlocks != nullptr) {
    BlockHeader* next = liveBlocks->next;
    std::free(liveBlocks);
    liveBlocks = next;
  }
  budget = kUnlimited;
  inUse = 0;
}

}  // namespace platform::heap
