#pragma once
// Removing files of one folder whose content equals that of an earlier file of the folder.

#include <filesystem>
#include <functional>
#include <string>

#include "core/result.hpp"

namespace kestrune::models {
struct InputFolderArgs;
}  // namespace kestrune::models

namespace kestrune::imaging::find_and_remove_duplicate_design {

// The SHA-256 digest of the file's whole content as 64 lower-case hexadecimal characters.
kestrune::Result<std::string> calculate_hash(const std::filesystem::path& path);

// Among the regular files directly in `input_folder` (symbolic links left out: removing a
// link's target would leave the link dangling), removes each file whose content equals a file
// earlier in the listing, printing "Removed duplicate file: " and its quoted path. A file whose
// size no other file has is not read; two files alone in their size are compared byte for
// byte; where three or more share a size their first 4 KiB are hashed first, and those that
// agree there too are compared byte for byte in small sets, or digested whole in larger ones
// and then compared byte for byte with the file they repeat. This finds the same copies as
// hashing every file, and nothing is removed before every candidate was read; all reading and
// comparing is done on every core. Just before a copy is removed, it and the file kept must
// still be the files that were compared (device, inode, size, modification and change time),
// and a file changed since the run began is compared byte for byte once more; otherwise both
// stay, with one line on standard error naming the copy.
kestrune::Status remove_duplicate_files(const models::InputFolderArgs& args);

// Called with each duplicate just before it is checked and removed; for tests that change a
// file in that moment. An empty function (the default) calls nothing.
void set_before_removal_hook(std::function<void(const std::filesystem::path&)> hook);

}  // namespace kestrune::imaging::find_and_remove_duplicate_design
