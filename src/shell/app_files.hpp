#pragma once
// Files the page writes into the application data directory (mockup template photos).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kestrune::shell {

// Writes `bytes` to the file `name` directly inside `dir` and answers its absolute path. The
// name must be one plain file name: not empty, no "/", no "..", no NUL; names beginning with
// "." or with the catalogue file's name (the default one, or the one DATABASE_URL names in
// `dir`) are the directory's own and refused; an existing link
// of that name is refused rather than replaced or followed.
kestrune::Result<std::filesystem::path> write_app_file(const std::filesystem::path& dir,
                                                       std::string_view name,
                                                       std::string_view bytes);

}  // namespace kestrune::shell
