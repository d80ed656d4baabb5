#include "models/list_room.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kestrune::models {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

void advise_range(uintptr_t begin, uintptr_t end) {
  auto first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  auto last = end & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void advise_huge_pages(const void* data, size_t bytes) {
  if (bytes < kHugePageWorthwhile) return;
  auto begin = reinterpret_cast<uintptr_t>(data);
  advise_range(begin, begin + bytes);
}

void reserve_huge_page_heap(size_t bytes) {
  auto* before = static_cast<char*>(::sbrk(0));
  if (before == reinterpret_cast<char*>(-1)) return;
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + (size_t{64} << 20)));
  // Setting the trim threshold also stops the allocator from raising its mmap threshold as large
  // blocks are freed. Left at 128 KB, every strip buffer of an image read would be mapped and
  // unmapped afresh, and in a process of many threads each unmapping stalls the page faults of
  // all the others; this is about where the allocator's own raising would take it.
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit));
  ::mallopt(M_TOP_PAD, static_cast<int>(bytes));
  // Small blocks until the heap has to grow: that one growth takes the whole pad.
  std::vector<void*> blocks;
  while (::sbrk(0) == before && blocks.size() < 64) blocks.push_back(::malloc(32 * 1024));
  ::mallopt(M_TOP_PAD, 128 * 1024);
  auto* after = static_cast<char*>(::sbrk(0));
  for (void* b : blocks) ::free(b);
  if (after - before >= static_cast<ptrdiff_t>(kHugePageWorthwhile)) {
    advise_range(reinterpret_cast<uintptr_t>(before), reinterpret_cast<uintptr_t>(after));
  }
}

}  // namespace kestrune::models
