// Listing texts per marketplace.
#include <algorithm>

#include "dispatch/listing_rows.hpp"
#include "dispatch/rows.hpp"

namespace kestrune::dispatch {

namespace {

namespace listings = services::listings;

template <class Args>
void add_keys(std::vector<std::string>& keys) {
  for (auto& key : keys_of<Args>()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
}

template <class K>
listing_rows::CommandSet command_set() {
  using listing_rows::named;
  constexpr listings::Shape has = K::shape;
  listing_rows::CommandSet set{K::texts.wire, {}, {}};
  auto add = [&](const char* role, std::string name) {
    set.commands.emplace_back(role, std::move(name));
  };
  add("readByProduct", named<K>("get_", "_metadata"));
  if constexpr (has.rows_by_process) {
    add("readByFolder", named<K>("get_", "_metadata_by_import_progress_id"));
  }
  add("create", named<K>("create_", "_metadata"));
  add("update", named<K>("update_", "_metadata"));
  if constexpr (K::texts.uploaded_column != nullptr)
    add("toggle", named<K>("toggle_", "_uploaded"));
  add("generate", named<K>("gen_", "_metadata"));
  if constexpr (has.single_upload) add("upload", named<K>("upload_", ""));
  add_keys<typename K::CreateArgs>(set.save_keys);
  if constexpr (has.updates) add_keys<typename K::UpdateArgs>(set.save_keys);
  if constexpr (requires { K::unread_save_keys(); }) {
    for (auto& key : K::unread_save_keys()) set.save_keys.push_back(std::move(key));
  }
  return set;
}

}  // namespace

std::vector<CommandRow> metadata_commands() {
  std::vector<CommandRow> rows;
  listings::for_each_kind([&]<class K>() { listing_rows::add_metadata_rows<K>(rows); });
  return rows;
}

std::vector<listing_rows::CommandSet> listing_rows::command_sets() {
  std::vector<CommandSet> sets;
  listings::for_each_kind([&]<class K>() { sets.push_back(command_set<K>()); });
  return sets;
}

}  // namespace kestrune::dispatch
