#pragma once
// Listing-text commands that add to the service they reach: the read failure texts.

#include <cstdint>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/args/metadata.hpp"
#include "services/listings.hpp"

namespace kestrune::commands::metadata {

// A product's row for one marketplace. Every marketplace's read failure carries the same text,
// which names Merch whatever the table; the Merch command answers null instead.
template <auto get_detail>
auto product_listing(db::Connection& c, const models::MetadataProductArgs& args)
    -> decltype(get_detail(c, args.product_id)) {
  auto row = get_detail(c, args.product_id);
  if (!row) return kestrune::fail("Error retrieving merch_metadata: " + row.error());
  return row;
}

// How many distinct products of the list have at least one row of the kind.
template <class K>
kestrune::Result<int64_t> count_with_rows_of_products(db::Connection& c,
                                                      const models::MetadataProductIdsArgs& args) {
  auto count = services::listings::count_with_rows<K>(c, args.product_ids);
  if (!count) return kestrune::fail("Query error: " + count.error());
  return count;
}

}  // namespace kestrune::commands::metadata
