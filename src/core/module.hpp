#pragma once
// Modules that hold a heavy library (and the tree of libraries it brings) are loaded from the
// running program's own directory on first use, so that work which never needs them starts
// without them.

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "core/result.hpp"

namespace kestrune {

// The exported `entry` of the module file `module_name` beside the running program, opened once
// and kept for the life of the process. A module that is missing or lacks the entry is an error
// that starts with `what`, e.g. "cannot load the image library: ...".
Result<void*> module_entry(const char* module_name, const char* entry, const char* what);

// A shared library of the system, found by the loader under its file name `soname` (e.g.
// "libcrypto.so.3") and kept open for the life of the process. The error starts with `what`,
// e.g. "cannot load libcrypto: ...".
Result<void*> open_system_library(const char* soname, const char* what);

// Points `function` at the symbol `name` of the opened `library`; false when it has none.
template <class Function>
bool bind_symbol(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library ? ::dlsym(library, name) : nullptr);
  return function != nullptr;
}

// The loader's text for its last failure (it has none for a symbol whose value is null).
std::string load_failure();

// The calls a program makes into a system library, bound the first time they are asked for:
// `bind` points each member of `Calls` at its symbol, false when one is missing. Loading is
// tried once; its failure is the error of every later ask, e.g. "cannot load libcrypto: ...".
template <class Calls>
Result<const Calls*> system_library_calls(const char* soname, const char* what,
                                          bool (*bind)(void* library, Calls& calls)) {
  static std::once_flag once;
  static Calls calls;
  static std::string failure;
  std::call_once(once, [&] {
    auto library = open_system_library(soname, what);
    if (!library)
      failure = library.error();
    else if (!bind(*library, calls))
      failure = std::string("cannot load ") + what + ": " + load_failure();
  });
  if (!failure.empty()) return Error{failure};
  return &calls;
}

}  // namespace kestrune
