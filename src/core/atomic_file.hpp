#pragma once
// Whole-file writes that a reader (or a crash) never sees half done: the bytes go to a temporary
// file beside the target, are flushed to disk, and only then take the target's name.

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string_view>

#include "core/result.hpp"

namespace kestrune {

// The mode a new file made with permission bits 0666 gets under the process's file-creation
// mask (read without changing it, so files other threads create meanwhile are not affected).
mode_t new_file_mode();

// Writes `bytes` to `target`, replacing any file of that name. `mode` is the new file's mode.
Status write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                             mode_t mode = 0644);
// The same for a file made of `pieces` in order, gathered by the kernel instead of joined first.
Status write_file_atomically(const std::filesystem::path& target,
                             std::span<const std::string_view> pieces, mode_t mode = 0644);

// Creates `target` holding `bytes`, but never replaces an existing file: the finished file is
// linked into place. Answers false, leaving the file that is there untouched, when `target`
// already exists (for example because another process created it first).
Result<bool> create_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                    mode_t mode = 0644);

}  // namespace kestrune
