#pragma once
// The room long lists are written into. Large answers (every product of a year, say) fill
// buffers of tens of megabytes at once: the records read for them and the JSON text written from
// them. Faulting such a buffer in 4 KB pages costs more than filling it, so these buffers ask the
// kernel for transparent huge pages, where it hands them out only on request; and a list answered
// whole gets its room up front, so that its text never grows by copies.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kestrune::models {

// Buffers below this size are left to the ordinary pages.
inline constexpr size_t kHugePageWorthwhile = size_t{8} << 20;

// Asks for huge pages over the 2 MB-aligned part of [data, data + bytes). Only a hint: a kernel
// without transparent huge pages, or one that refuses, leaves the buffer as it is.
void advise_huge_pages(const void* data, size_t bytes);

// Lets the allocator's main heap use huge pages for its first `bytes`: the heap is grown once by
// that much (address space only; pages are still taken when first touched) and the range is
// marked, and trimming is held off so the marked range is not handed back and regrown unmarked.
// Call once, early in main, before threads start.
void reserve_huge_page_heap(size_t bytes);

// Blocks up to this size come from the allocator's heaps once reserve_huge_page_heap has run;
// larger ones are mapped for themselves.
inline constexpr size_t kHeapBlockLimit = size_t{4} << 20;

// Room for the records and strings of a year of a large catalogue.
inline constexpr size_t kHugePageHeapBytes = size_t{256} << 20;

// Written answers keep this much room in front of their text, so that a transport can wrap
// the text in its reply without copying it.
inline constexpr size_t kWrittenHeadroom = 32;

// A list answered whole whose length is not known ahead keeps room for a year of a large
// catalogue up front: room not written to costs address space only, while growing by copies
// would fault it in and copy it again.
inline constexpr size_t kWholeListRoom = size_t{64} << 20;

// The room a written list of `items` records starts with: the headroom, the brackets and about
// what a record's text takes.
constexpr size_t written_list_room(size_t items) {
  return kWrittenHeadroom + 64 + items * 640;
}

// Makes room for one more record in a list being read, once it is full: twice the room, at
// least 16 records, in huge pages once it is large.
template <class T>
void make_room_for_one_more(std::vector<T>& items) {
  if (items.size() < items.capacity()) return;
  items.reserve(std::max<size_t>(16, 2 * items.capacity()));
  advise_huge_pages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace kestrune::models
