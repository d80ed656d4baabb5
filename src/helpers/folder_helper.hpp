#pragma once
// Reading import sources into candidates: a folder tree of design images grouped into
// products, and a CSV list of designs.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"
#include "models/inputs.hpp"

namespace helpers::folder_helper {

using Groups = std::unordered_map<std::string, std::vector<std::string>>;

// Adds every file under `dir` to its group: image files directly in `root` by their name
// without image extensions, any file of a subfolder by its folder path without `root` and
// separators. The first file-system error ends the scan.
kestrune::Status scan_import_folder(const std::string& root, const std::string& dir,
                                    Groups& groups);

// One candidate per group, its paths sorted bytewise; "Error scanning folder: " + cause.
kestrune::Result<std::vector<models::FolderFiles>> import_product_from_folder(
    const std::string& folder_path);

// The designs of a CSV list (header row skipped): title, image path, colour, kept exactly as
// written. Rows whose image is missing are left out; any unreadable record empties the answer.
std::vector<models::DesignFiles> import_designs_from_file(const std::string& file_path);

}  // namespace helpers::folder_helper
