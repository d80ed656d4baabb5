/*
 * Counts Teepublic metadata for a list of product ids through the service. A failure gets "Query
 * error: " in front of its text; a successful count passes through unchanged.
 */
#include "commands/metadata.hpp"

#include "services/teepublic_product_metadata_service.hpp"

namespace kestrune::commands::metadata {

kestrune::Result<int64_t> count_teepublic_metadata_by_product_ids(
    db::Connection& c, const models::MetadataProductIdsArgs& args) {
  auto count =
      services::teepublic_product_metadata_service::count_teepublic_metadata_by_product_ids(
          c, args.product_ids);
  if (!count) return kestrune::fail("Query error: " + count.error());
  return count;
}

}  // namespace kestrune::commands::metadata
