#pragma once
// Large answers (every product of a year, say) fill buffers of tens of megabytes at once. Faulting
// such a buffer in 4 KB pages costs more than filling it, so these buffers ask the kernel for
// transparent huge pages, where it hands them out only on request.

#include <cstddef>

namespace kestrune {

// Buffers below this size are left to the ordinary pages.
inline constexpr size_t kHugePageWorthwhile = size_t{8} << 20;

// Asks for huge pages over the 2 MB-aligned part of [data, data + bytes). Only a hint: a kernel
// without transparent huge pages, or one that refuses, leaves the buffer as it is.
void advise_huge_pages(const void* data, size_t bytes);

}  // namespace kestrune

namespace kestrune {

// Lets the allocator's main heap use huge pages for its first `bytes`: the heap is grown once by
// that much (address space only; pages are still taken when first touched) and the range is
// marked, and trimming is held off so the marked range is not handed back and regrown unmarked.
// Call once, early in main, before threads start.
void reserve_huge_page_heap(size_t bytes);

// Room for the records and strings of a year of a large catalogue.
inline constexpr size_t kHugePageHeapBytes = size_t{256} << 20;

}  // namespace kestrune
