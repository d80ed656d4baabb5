#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct ImportDesignsArgs;
}  // namespace kestrune::models

namespace kestrune::services::import_designs_service {

// "#RRGGBB"-shaped colours (7 bytes, leading "#") are kept; names are looked up; anything
// else is "#000000".
std::string normalize_color(const std::string& color);

// Stores the designs in a new import process, or in `import_process_id` when that names one
// (0 counts as none); answers the process id.
kestrune::Result<int32_t> import_designs(db::Connection& c, const models::ImportDesignsArgs& args);

}  // namespace kestrune::services::import_designs_service
