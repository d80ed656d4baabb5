#pragma once
// Writes of one import process: its name, its mockup choice, the bookkeeping of the batch
// uploads, and the removal of a product from it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct DeleteProductImportProcessArgs;
struct UpdateImportProgressArgs;
struct UpdateMockupSettingToImportProcessArgs;
}  // namespace kestrune::models

namespace kestrune::services::import_process_service {

// Sets the columns, in the order given, on the import process and answers the stored row, or
// `failure_text` followed by the database error ("Record not found" for an unknown id).
kestrune::Result<models::ImportProcess> update_columns(
    db::Connection& c, int32_t import_process_id,
    std::initializer_list<std::pair<const char*, db::Value>> columns,
    const std::string& failure_text);

// The command's `title` is stored in the `note` column.
kestrune::Result<models::ImportProcess> update(db::Connection& c,
                                               const models::UpdateImportProgressArgs& args);
kestrune::Result<models::ImportProcess> update_mockup_setting(
    db::Connection& c, const models::UpdateMockupSettingToImportProcessArgs& args);

kestrune::Result<models::ImportProcess> update_uploading_merch(db::Connection& c,
                                                               int32_t import_process_id,
                                                               bool value);
kestrune::Result<models::ImportProcess> update_uploading_teepublic(db::Connection& c,
                                                                   int32_t import_process_id,
                                                                   bool value);
kestrune::Result<models::ImportProcess> update_uploading_redbubble(db::Connection& c,
                                                                   int32_t import_process_id,
                                                                   bool value);
// Stored as given, zero and negative numbers included.
kestrune::Result<models::ImportProcess> update_number_of_upload_product(db::Connection& c,
                                                                        int32_t import_process_id,
                                                                        int32_t value);
kestrune::Result<models::ImportProcess> update_upload_merch_setting_id(
    db::Connection& c, int32_t import_process_id, int32_t merch_upload_setting_id);

// Each prints the manager's profile id on a line, looks the profile row up by it and stores that
// row's `id` (not the manager's id) as the marketplace's profile of the import process.
kestrune::Result<models::ImportProcess> update_merch_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id);
kestrune::Result<models::ImportProcess> update_teepublic_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id);
kestrune::Result<models::ImportProcess> update_redbubble_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id);
kestrune::Result<models::ImportProcess> update_tiktokshop_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id);

// Counts one more upload for today, or starts again at 1 when the last counted upload's stored
// (UTC) date is not today's local date.
kestrune::Status update_upload_count(db::Connection& c, int32_t import_process_id);

// Removes every link of the product to the import process; the product itself stays. A failure
// is also told on standard output as "error".
kestrune::Status delete_product_import_progress(db::Connection& c,
                                                const models::DeleteProductImportProcessArgs& args);

}  // namespace kestrune::services::import_process_service
