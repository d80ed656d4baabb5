#pragma once
// Ownership of a C library's handle: the pointer and the function that frees it, named once.

#include <memory>

namespace kestrune {

// Hands the pointer to `free_fn` when the owner drops it (never called with null).
template <auto free_fn>
struct Deleter {
  template <class T>
  void operator()(T* handle) const {
    free_fn(handle);
  }
};

// `std::unique_ptr<T, ...>` that frees its handle with `free_fn`, e.g. Unique<DIR, &::closedir>.
template <class T, auto free_fn>
using Unique = std::unique_ptr<T, Deleter<free_fn>>;

}  // namespace kestrune
