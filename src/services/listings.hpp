#pragma once
// The service functions of every marketplace listing, written once over its kind
// (`listing_kinds.hpp`). A function the kind has no use for is never instantiated; one that needs
// a part the kind lacks (an update without `update_columns`) does not compile for it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "services/listing_generation.hpp"
#include "services/listing_kinds.hpp"
#include "services/metadata_rows.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::services::listings {

template <class K>
concept Updatable = requires {
  K::update_columns();
};

// The product's row: the newest (highest id) or the first (lowest id), as the kind says; or
// nothing.
template <class K>
kestrune::Result<std::optional<typename K::Row>> get_detail(db::Connection& c, int32_t product_id) {
  return metadata_rows::product_row<typename K::Row>(c, product_id, K::shape.newest_first);
}

// Adds a row; values the argument leaves out take the column defaults.
template <class K>
kestrune::Result<typename K::Row> create(db::Connection& c, const typename K::CreateArgs& args) {
  return metadata_rows::create<typename K::Row>(c, K::new_row(args), K::texts.create_failure);
}

// Writes the kind's update columns on every row of the product and answers the updated row with
// the lowest id.
template <Updatable K>
kestrune::Result<typename K::Row> update(db::Connection& c, const typename K::UpdateArgs& args) {
  db::Update change(K::Row::table);
  std::apply(
      [&](const auto&... column) {
        (change.set(column.name, models::bind_value(args.*(column.member))), ...);
      },
      K::update_columns());
  return metadata_rows::update_product_rows<typename K::Row>(c, args.product_id, std::move(change),
                                                             K::texts.update_failure);
}

// Sets `color` on every row of the product; answers like `update`.
template <Updatable K>
kestrune::Result<typename K::Row> update_color(db::Connection& c, int32_t product_id,
                                               const std::string& color) {
  static_assert(K::shape.has_color, "the kind keeps no colour of its own");
  db::Update change(K::Row::table);
  change.set("color", color);
  return metadata_rows::update_product_rows<typename K::Row>(c, product_id, std::move(change),
                                                             K::texts.update_failure);
}

// Distinct products of the list that have at least one row.
template <class K>
kestrune::Result<int64_t> count_with_rows(db::Connection& c,
                                          const std::vector<int32_t>& product_ids) {
  return metadata_rows::count_products_with_rows<typename K::Row>(c, product_ids);
}

// Products of the list marked uploaded to the marketplace.
template <class K>
kestrune::Result<int64_t> count_uploaded(db::Connection& c,
                                         const std::vector<int32_t>& product_ids) {
  return metadata_rows::count_uploaded(c, product_ids, K::texts.uploaded_column);
}

// The same two counts over the products of an import process, each in one statement.
template <class K>
query_products_service::ProcessCount count_with_rows_in_process(db::Connection& c,
                                                                int32_t import_process_id) {
  return metadata_rows::count_process_products_with_rows<typename K::Row>(c, import_process_id);
}
template <class K>
query_products_service::ProcessCount count_uploaded_in_process(db::Connection& c,
                                                               int32_t import_process_id) {
  return metadata_rows::count_process_products_uploaded(c, import_process_id,
                                                        K::texts.uploaded_column);
}

// Every row of the listed products, in ascending row id.
template <class K>
kestrune::Result<std::vector<typename K::Row>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  return metadata_rows::rows_of_products<typename K::Row>(c, product_ids);
}

// The texts the prompt's service writes for the product, with what the service answered, for
// callers that store the texts. The kind's placeholders when the prompt or the product cannot be
// found; fails, before sending, only without a readable settings row.
template <class K>
kestrune::Result<listing_generation::Generation<typename K::GenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id) {
  return listing_generation::generate(c, K::generation(), product_id, ai_prompt_id);
}

// The generated texts alone, as the command answers them. The additional information is not
// used.
template <class K>
kestrune::Result<typename K::GenData> auto_generate(db::Connection& c,
                                                    const typename K::GenArgs& args) {
  return listing_generation::generate_record(c, K::generation(), args.*(K::gen_product_id),
                                             args.ai_prompt_id);
}

}  // namespace kestrune::services::listings
