/*
 * Hands out blocks from the heap or, from 2 MiB up where MADV_HUGEPAGE exists, as mappings aligned
 * to huge pages. AllocateBlock and ReleaseBlock both choose through IsBig, so the granted size
 * must come back unchanged: it selects the way of release and the length to unmap.
 */
#include "platform/Memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr bool kMapsBigBlocks = true;

// The mapping of whole huge pages, from a mapping one huge page longer whose ends are given back.
void* MapHugePages(size_t bytes) {
  const size_t length = bytes + kHugePage;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(mapped);
  // The distance to the next 2 MiB boundary: a start at 5 MiB gives 1 MiB, so the block begins at
  // 6 MiB. The outer remainder turns a full huge page into 0 for an aligned start.
  const size_t skip = (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
  char* const block = start + skip;
  if (block > start) munmap(start, size_t(block - start));
  char* const end = block + bytes;
  if (end < start + length) munmap(end, size_t(start + length - end));
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

void UnmapHugePages(void* block, size_t bytes) { munmap(block, bytes); }
#else
constexpr bool kMapsBigBlocks = false;
void* MapHugePages(size_t) { return nullptr; }
void UnmapHugePages(void*, size_t) {}
#endif

bool IsBig(size_t bytes) { return kMapsBigBlocks && bytes >= kHugePage; }

}  // namespace

void* AllocateBlock(size_t bytes, size_t& granted) {
  if (IsBig(bytes)) {
    // Rounds up to whole huge pages, so 3 MiB is granted as 4 MiB.
    granted = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    return MapHugePages(granted);
  }
  granted = bytes;
  return std::malloc(bytes);
}

void ReleaseBlock(void* block, size_t granted) {
  if (block && IsBig(granted))
    UnmapHugePages(block, granted);
  else
    std::free(block);
}

}  // namespace platform
