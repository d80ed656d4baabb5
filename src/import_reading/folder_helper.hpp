#pragma once
// Reading import sources into candidates: a folder tree of design images grouped into
// products, and a CSV list of designs.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/result.hpp"
#include "models/inputs.hpp"

namespace kestrune::models {
struct FilePathArgs;
struct FolderPathArgs;
}  // namespace kestrune::models

namespace kestrune::import_reading::folder_helper {

using Groups = std::unordered_map<std::string, std::vector<std::string>>;

// Adds every file under `dir` to its group: image files directly in `root` by their name
// without image extensions, any file of a subfolder by its folder path without `root` and
// separators. Links to folders are followed; a link cycle is cut, and a folder reached a 64th
// time through links ends the scan with the system's text for too many links. The first
// file-system error ends the scan.
kestrune::Status scan_import_folder(const std::string& root, const std::string& dir,
                                    Groups& groups);

// One candidate per group, its paths sorted bytewise; "Error scanning folder: " + cause.
kestrune::Result<std::vector<models::FolderFiles>> import_product_from_folder(
    const models::FolderPathArgs& args);

// The designs of a CSV list (header row skipped): title, image path, colour, kept exactly as
// written. Rows whose image is missing are left out; any unreadable record, or a file over
// 256 MB, empties the answer. A path that is not a regular file cannot be opened: [] at once.
std::vector<models::DesignFiles> import_designs_from_file(const models::FilePathArgs& args);

}  // namespace kestrune::import_reading::folder_helper
