#pragma once
// The command rows of a marketplace listing, built from its kind (`services/listing_kinds.hpp`):
// its name in each command is the kind's wire name, and which rows it has is the kind's
// `shape`.

#include <string>
#include <utility>
#include <vector>

#include "commands/metadata.hpp"
#include "dispatch/table.hpp"
#include "models/args/metadata.hpp"
#include "publishing/metadata.hpp"
#include "services/listings.hpp"

namespace kestrune::dispatch::listing_rows {

template <class K>
std::string named(const char* before, const char* after) {
  return before + std::string(K::texts.wire) + after;
}

// The listing's rows of the metadata area: get, create, update, then the reads and counts over
// an import process or a list of products it has.
template <class K>
void add_metadata_rows(std::vector<CommandRow>& rows) {
  namespace listings = services::listings;
  namespace by_process = kestrune::publishing::metadata;
  using commands::metadata::product_listing;
  constexpr listings::Shape has = K::shape;
  const auto get = named<K>("get_", "_metadata");
  if constexpr (has.read_answers_null) {
    rows.push_back(sync<null_on_failure<&product_listing<&listings::get_detail<K>>>>(get.c_str()));
  } else {
    rows.push_back(sync<&product_listing<&listings::get_detail<K>>>(get.c_str()));
  }
  rows.push_back(sync<&listings::create<K>>(named<K>("create_", "_metadata").c_str()));
  const auto update = named<K>("update_", "_metadata");
  if constexpr (has.updates) {
    rows.push_back(sync<&listings::update<K>>(update.c_str()));
  } else {
    rows.push_back(stub<models::MetadataProductArgs>(update.c_str()));
  }
  if constexpr (has.rows_by_process) {
    rows.push_back(sync<empty_on_failure<&by_process::rows_of_import_process<K>>>(
        named<K>("get_", "_metadata_by_import_progress_id").c_str()));
  }
  if constexpr (has.count_by_process) {
    rows.push_back(sync<&by_process::count_with_rows_of_import_process<K>>(
        named<K>("count_", "_metadata_by_import_progress_id").c_str()));
  }
  if constexpr (has.count_by_product_ids) {
    rows.push_back(sync<&commands::metadata::count_with_rows_of_products<K>>(
        named<K>("count_", "_metadata_by_product_ids").c_str()));
  }
}

// The listing's generation, in the AI area.
template <class K>
void add_generation_row(std::vector<CommandRow>& rows) {
  rows.push_back(
      async<&services::listings::auto_generate<K>>(named<K>("gen_", "_metadata").c_str()));
}

// The count of the import process's products marked uploaded, in the publishing area.
template <class K>
void add_uploaded_count_row(std::vector<CommandRow>& rows) {
  if constexpr (K::shape.count_uploaded_by_process) {
    rows.push_back(sync<&kestrune::publishing::metadata::count_uploaded_of_import_process<K>>(
        named<K>("count_uploaded_", "_by_import_progress_id").c_str()));
  }
}

// What the page's command map says of one listing: its commands by the role the page gives
// them, and every key a save of it may carry.
struct CommandSet {
  std::string market;
  std::vector<std::pair<std::string, std::string>> commands;
  std::vector<std::string> save_keys;
};

// Every listing's command set, in the table's order of kinds.
std::vector<CommandSet> command_sets();

}  // namespace kestrune::dispatch::listing_rows
