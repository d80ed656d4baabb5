#pragma once
// One marketplace's listing texts for every product of an import process.

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct MetadataImportProcessArgs;
struct UploadedCountArgs;
}  // namespace kestrune::models

namespace kestrune::controllers::metadata {

// Ids of the import process's products, highest first, once per link.
kestrune::Result<std::vector<int32_t>> product_ids_of_import_process(db::Connection& c,
                                                                     int32_t import_process_id);

// Rows come in ascending row id, not in product order; a product with several rows gives all of
// them. The error is that of whichever read failed, unchanged.
kestrune::Result<std::vector<models::MerchProductMetadata>>
get_merch_metadata_by_import_progress_id(db::Connection& c,
                                         const models::MetadataImportProcessArgs& args);
kestrune::Result<std::vector<models::TeepublicProductMetadata>>
get_teepublic_metadata_by_import_progress_id(db::Connection& c,
                                             const models::MetadataImportProcessArgs& args);
kestrune::Result<std::vector<models::RedbubbleProductMetadata>>
get_redbubble_metadata_by_import_progress_id(db::Connection& c,
                                             const models::MetadataImportProcessArgs& args);
kestrune::Result<std::vector<models::TiktokShopProductMetadata>>
get_tiktokshop_metadata_by_import_progress_id(db::Connection& c,
                                              const models::MetadataImportProcessArgs& args);

// How many distinct products of the import process have at least one row, or carry the
// uploaded flag, counted in one statement: "Error retrieving product: " followed by the database
// error when the database cannot be opened, "Query error: " when the count fails.
kestrune::Result<int64_t> count_merch_metadata_by_import_progress_id(
    db::Connection& c, const models::MetadataImportProcessArgs& args);
kestrune::Result<int64_t> count_teepublic_metadata_by_import_progress_id(
    db::Connection& c, const models::MetadataImportProcessArgs& args);
kestrune::Result<int64_t> count_uploaded_merch_by_import_progress_id(
    db::Connection& c, const models::UploadedCountArgs& args);
kestrune::Result<int64_t> count_uploaded_teepublic_by_import_progress_id(
    db::Connection& c, const models::UploadedCountArgs& args);

}  // namespace kestrune::controllers::metadata
