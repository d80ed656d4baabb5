#pragma once
// Opening files the user names for reading, where only an ordinary file makes sense: a FIFO
// would hold the caller until a writer comes, and a device such as /dev/zero never ends.

#include <filesystem>

#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace kestrune {

// Opens `path` (links followed) for reading without waiting on it, and refuses anything but a
// regular file. The error is the system's text, or "not a regular file".
Result<UniqueFd> open_regular_file(const std::filesystem::path& path);

}  // namespace kestrune
