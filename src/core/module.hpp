#pragma once
// Modules that hold a heavy library (and the tree of libraries it brings) are loaded from the
// running program's own directory on first use, so that work which never needs them starts
// without them.

#include "core/result.hpp"

namespace kestrune {

// The exported `entry` of the module file `module_name` beside the running program, opened once
// and kept for the life of the process. A module that is missing or lacks the entry is an error
// that starts with `what`, e.g. "cannot load the image library: ...".
Result<void*> module_entry(const char* module_name, const char* entry, const char* what);

}  // namespace kestrune
