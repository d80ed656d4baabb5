/*
 * Changes single columns of import process rows and removes product links. The column setters pass
 * a list of names and values to update_columns, which opens the connection, writes one row and
 * returns it as stored. Those that record a marketplace's profile go through record_profile, which
 * first turns the manager's profile id into the id of the stored profile row. The upload count
 * takes its own path, because the new value depends on the row read before.
 */
#include "services/import_process_service.hpp"

#include <cstdio>
#include <ctime>
#include <iostream>

#include "core/console.hpp"
#include "db/connection.hpp"
#include "db/datetime.hpp"
#include "models/args/import_processes.hpp"
#include "models/args/mockups.hpp"
#include "models/query.hpp"
#include "services/antidetect_profile_service.hpp"
#include "services/query_import_processes_service.hpp"

namespace kestrune::services::import_process_service {

namespace {

using models::ImportProcess;

// Shared by the title, mockup, uploading, product number and upload setting updates, so the text
// alone does not tell which of them failed.
constexpr const char* kTitleFailure = "Error updating import progress title: ";

// Booleans are stored as the integers 1 and 0.
db::Value flag(bool value) {
  return int64_t{value ? 1 : 0};
}
db::Value number(int32_t value) {
  return int64_t{value};
}

kestrune::Error prefixed(const std::string& text, const std::string& error) {
  return kestrune::fail(text + error);
}

// Texts of one marketplace's profile recording.
struct ProfileColumn {
  // The column and its two messages travel together, so that record_profile can serve several
  // marketplaces with one body.
  const char* column;
  const char* lookup_failure;
  const char* update_failure;
};

// Looks up the profile before it touches the process, so an unknown profile id leaves the process
// row unchanged.
kestrune::Result<ImportProcess> record_profile(db::Connection& c, int32_t import_process_id,
                                               const std::string& antidetect_profile_id,
                                               const ProfileColumn& target) {
  kestrune::print_line(antidetect_profile_id);
  auto profile = antidetect_profile_service::get_detail_by_profile_id(c, antidetect_profile_id);
  if (!profile) return prefixed(target.lookup_failure, profile.error());
  // A successful lookup without a row is turned into a failure here, since there is no id to
  // record.
  if (!*profile) return kestrune::fail("No antidetect profile has the id " + antidetect_profile_id);
  // What is stored is the profile row's own id, not the manager's text id that the caller passed.
  return update_columns(c, import_process_id, {{target.column, number((*profile)->id)}},
                        target.update_failure);
}

// Zero padding gives each date one spelling, so two dates can be compared as text: month 3 and day
// 5 become "03" and "05".
std::string date_text(int year, int month, int day) {
  // Three int values of at most 11 characters, two dashes and the end mark need 36 bytes, so the
  // text is not cut.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string local_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's buffer, whereas localtime shares one between calls.
  localtime_r(&now, &local);
  // The tm structure counts years from 1900 and months from 0: 124 and 0 stand for year 2024,
  // month 1.
  return date_text(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

// The column names are meant to be literals from this code and the values are passed separately.
// The list lives only for the duration of the call, so it must not be kept.
kestrune::Result<ImportProcess> update_columns(
    db::Connection& c, int32_t import_process_id,
    std::initializer_list<std::pair<const char*, db::Value>> columns,
    const std::string& failure_text) {
  if (auto opened = c.open(); !opened) return prefixed(failure_text, opened.error());
  db::Update update(ImportProcess::table);
  for (const auto& [column, value] : columns) update.set(column, value);
  // Limits the change to one process; without the condition it would apply to the whole table.
  update.where(db::eq(ImportProcess::table, "id", number(import_process_id)));
  // An id that matches no row is a failure here, not an empty success, so callers can rely on the
  // returned row.
  auto row = models::update_returning<ImportProcess>(c, update);
  if (!row) return prefixed(failure_text, row.error());
  return row;
}

kestrune::Result<ImportProcess> update(db::Connection& c,
                                       const models::UpdateImportProgressArgs& args) {
  // The title is kept in the column "note", the same one a new import process gets its note in.
  return update_columns(c, args.import_process_id, {{"note", args.title}}, kTitleFailure);
}

kestrune::Result<ImportProcess> update_mockup_setting(
    db::Connection& c, const models::UpdateMockupSettingToImportProcessArgs& args) {
  // The three columns go into one statement, so a process never holds the group of one setting
  // with the folder of another.
  return update_columns(c, args.import_process_id,
                        {{"mockup_group_name", args.group_name},
                         {"mockup_id", number(args.mockup_id)},
                         {"mockup_output_folder", args.output_folder}},
                        kTitleFailure);
}

kestrune::Result<ImportProcess> update_uploading_merch(db::Connection& c, int32_t import_process_id,
                                                       bool value) {
  return update_columns(c, import_process_id, {{"uploading_merch", flag(value)}}, kTitleFailure);
}

kestrune::Result<ImportProcess> update_uploading_teepublic(db::Connection& c,
                                                           int32_t import_process_id, bool value) {
  return update_columns(c, import_process_id, {{"uploading_teepublic", flag(value)}},
                        kTitleFailure);
}

kestrune::Result<ImportProcess> update_uploading_redbubble(db::Connection& c,
                                                           int32_t import_process_id, bool value) {
  return update_columns(c, import_process_id, {{"uploading_redbubble", flag(value)}},
                        kTitleFailure);
}

kestrune::Result<ImportProcess> update_number_of_upload_product(db::Connection& c,
                                                                int32_t import_process_id,
                                                                int32_t value) {
  return update_columns(c, import_process_id, {{"number_of_upload_product", number(value)}},
                        kTitleFailure);
}

kestrune::Result<ImportProcess> update_upload_merch_setting_id(db::Connection& c,
                                                               int32_t import_process_id,
                                                               int32_t merch_upload_setting_id) {
  return update_columns(c, import_process_id,
                        {{"upload_merch_setting_id", number(merch_upload_setting_id)}},
                        kTitleFailure);
}

kestrune::Result<ImportProcess> update_merch_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id) {
  // The column name and both messages have to name the same marketplace; nothing checks that they
  // agree.
  return record_profile(c, import_process_id, antidetect_profile_id,
                        {"merch_uploaded_antidetect_profile_id",
                         "Error retrieving merch_uploaded_antidetect_profile_id: ",
                         "Error updating merch_uploaded_antidetect_profile_id: "});
}

kestrune::Result<ImportProcess> update_teepublic_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id) {
  return record_profile(c, import_process_id, antidetect_profile_id,
                        {"teepublic_uploaded_antidetect_profile_id",
                         "Error retrieving teepublic_uploaded_antidetect_profile_id: ",
                         "Error updating teepublic_uploaded_antidetect_profile_id: "});
}

kestrune::Result<ImportProcess> update_redbubble_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id) {
  return record_profile(c, import_process_id, antidetect_profile_id,
                        {"redbubble_uploaded_antidetect_profile_id",
                         "Error retrieving redbubble_uploaded_antidetect_profile_id: ",
                         "Error updating redbubble_uploaded_antidetect_profile_id: "});
}

kestrune::Result<ImportProcess> update_tiktokshop_uploaded_antidetect_profile_id(
    db::Connection& c, int32_t import_process_id, const std::string& antidetect_profile_id) {
  return record_profile(c, import_process_id, antidetect_profile_id,
                        {"tiktokshop_uploaded_antidetect_profile_id",
                         "Error retrieving tiktokshop_uploaded_antidetect_profile_id: ",
                         "Error updating tiktokshop_uploaded_antidetect_profile_id: "});
}

// Reads the process, works out the next count from its last upload date and writes count and date
// back.
kestrune::Status update_upload_count(db::Connection& c, int32_t import_process_id) {
  auto process = query_import_processes_service::get_detail(c, import_process_id);
  if (!process) return std::move(process).take_error();
  if (!*process) {
    return kestrune::fail("No import process has the id " + std::to_string(import_process_id));
  }
  // The date is absent until a first upload has been recorded, and the count then starts at 1.
  const auto& last = (*process)->last_upload_teepublic_date;
  // The stored time is UTC and its date is compared, unconverted, with the local date. Between
  // local midnight and the UTC date change (or the other way round west of UTC) the two differ,
  // so every upload then restarts the count at 1; nothing reads the count, so this is kept.
  const bool same_day = last && date_text(last->year, last->month, last->day) == local_today();
  // With a stored count of 4, another upload on the same day gives 5; one on another day gives 1,
  // whatever was stored.
  const int32_t count = same_day ? (*process)->today_upload_count_teepublic + 1 : 1;

  if (auto opened = c.open(); !opened) return opened;
  // Count and date are written by one statement, because the next call trusts the count only as
  // far as the date beside it matches.
  return db::Update(ImportProcess::table)
      .set("today_upload_count_teepublic", number(count))
      .set("last_upload_teepublic_date", db::DateTime::now_utc().stored())
      .where(db::eq(ImportProcess::table, "id", number(import_process_id)))
      .run(c);
}

// Removes only the link between the two; the product and the import process both stay.
kestrune::Status delete_product_import_progress(
    db::Connection& c, const models::DeleteProductImportProcessArgs& args) {
  constexpr const char* kLinks = "product_import_processes";
  // Running both steps in a lambda gives a failed open and a failed delete the same report below.
  auto removed = [&]() -> kestrune::Status {
    if (auto opened = c.open(); !opened) return opened;
    // Both conditions are needed: with the process alone all its products would be unlinked, with
    // the product alone it would leave every process.
    return db::delete_where(c, kLinks,
                            db::eq(kLinks, "import_process_id", number(args.import_process_id)) &&
                                db::eq(kLinks, "product_id", number(args.product_id)));
  }();
  // The console gets only this word; the reason goes to the caller in the returned status.
  if (!removed) kestrune::print_line("error");
  return removed;
}

}  // namespace kestrune::services::import_process_service
