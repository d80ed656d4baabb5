#pragma once
// The write side shared by both imports: one import process, then per candidate a product,
// its images and its link, all in one transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::services::catalogue_import {

struct Candidate {
  std::string title;
  std::vector<std::string> images;
  std::string design_color;
};

struct Batch {
  // An existing import process to add to; nothing means a new one with `note`/`import_path`.
  std::optional<int32_t> existing_process_id;
  std::string note;
  std::string import_path;
  std::string product_type;
  std::vector<Candidate> candidates;
};

// The import process id. On a failure, which is also printed, nothing of the batch is stored.
kestrune::Result<int32_t> store(db::Connection& c, const Batch& batch);

}  // namespace kestrune::services::catalogue_import
