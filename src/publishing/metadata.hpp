#pragma once
// One marketplace's listing texts for every product of an import process.

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/args/metadata.hpp"
#include "models/args/publishing.hpp"
#include "models/models.hpp"
#include "services/listings.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::publishing::metadata {

// Ids of the import process's products, highest first, once per link.
kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(db::Connection& c,
                                                                     int32_t import_process_id);

// A count over the import process's products: "Error retrieving product: " followed by the
// database error when the database cannot be opened, "Query error: " when the count fails.
kestrune::Result<int64_t> process_count(services::query_products_service::ProcessCount count);

// The kind's rows of the import process's products. Rows come in ascending row id, not in
// product order; a product with several rows gives all of them. The error is that of whichever
// read failed, unchanged.
template <class K>
kestrune::Result<std::vector<typename K::Row>> rows_of_import_process(
    db::Connection& c, const models::MetadataImportProcessArgs& args) {
  auto ids = product_ids_of_import_process(c, args.import_process_id);
  if (!ids) return ids;
  return services::listings::get_details<K>(c, *ids);
}

// How many distinct products of the import process have at least one row of the kind, counted
// in one statement.
template <class K>
kestrune::Result<int64_t> count_with_rows_of_import_process(
    db::Connection& c, const models::MetadataImportProcessArgs& args) {
  return process_count(
      services::listings::count_with_rows_in_process<K>(c, args.import_process_id));
}

// How many products of the import process carry the kind's uploaded flag, in one statement.
template <class K>
kestrune::Result<int64_t> count_uploaded_of_import_process(db::Connection& c,
                                                           const models::UploadedCountArgs& args) {
  return process_count(services::listings::count_uploaded_in_process<K>(c, args.import_process_id));
}

}  // namespace kestrune::publishing::metadata
