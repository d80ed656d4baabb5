/*
 * Keeps the merch upload templates in their table and picks the text that suits a design's
 * background. Each database function opens the connection before its statement and, apart from
 * `delete_`, hands an open failure back as the error. A lookup by id tells a failed query from a
 * missing row: the first is an error, the second an empty optional. `setting_for` touches no
 * database and works on a template already loaded.
 */
#include "services/merch_upload_setting_service.hpp"

#include "db/connection.hpp"
#include "models/args/publishing.hpp"
#include "models/query.hpp"

namespace kestrune::services::merch_upload_setting_service {
namespace {

using models::MerchUploadSetting;

db::Condition with_id(int32_t id) {
  return db::eq(MerchUploadSetting::table, "id", int64_t{id});
}

}  // namespace

kestrune::Result<std::vector<MerchUploadSetting>> get_all(db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<MerchUploadSetting>().all(c);
}

kestrune::Result<std::optional<MerchUploadSetting>> get_detail(
    db::Connection& c, const models::MerchUploadSettingIdArgs& args) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<MerchUploadSetting>().where(with_id(args.merch_upload_setting_id)).first(c);
}

kestrune::Result<MerchUploadSetting> create(db::Connection& c,
                                            const models::CreateMerchUploadSettingArgs& args) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  models::NewMerchUploadSetting row{.name = args.name,
                                    .light_design_setting = args.light_design_setting,
                                    .dark_design_setting = args.dark_design_setting};
  if (auto stored = models::insert(c, row); !stored) return std::move(stored).take_error();
  // The insert answers no row here, so a second query fetches the stored template as the highest
  // id.
  auto newest = models::Select<MerchUploadSetting>().order_by_desc("id").first(c);
  if (!newest) return std::move(newest).take_error();
  if (!*newest) return kestrune::fail(db::kRecordNotFound);
  return std::move(**newest);
}

kestrune::Result<MerchUploadSetting> update(db::Connection& c,
                                            const models::UpdateMerchUploadSettingArgs& args) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  db::Update change(MerchUploadSetting::table);
  // Presence alone decides, so a given empty text is written while an absent one leaves its column
  // untouched.
  if (args.name) change.set("name", *args.name);
  if (args.light_design_setting) change.set("light_design_setting", *args.light_design_setting);
  if (args.dark_design_setting) change.set("dark_design_setting", *args.dark_design_setting);
  // Without this condition the change would reach every template.
  change.where(with_id(args.merch_upload_setting_id));
  return models::update_returning<MerchUploadSetting>(c, change);
}

bool delete_(db::Connection& c, const models::MerchUploadSettingIdArgs& args) {
  if (!c.open()) return false;
  // RETURNING tells whether a row was there.
  auto gone = models::fetch_optional<MerchUploadSetting>(
      c,
      "DELETE FROM " + db::quote(MerchUploadSetting::table) + " WHERE " + db::quote("id") +
          " = ? RETURNING " + models::select_list<MerchUploadSetting>(),
      {int64_t{args.merch_upload_setting_id}});
  // The success test must come first, as a failed query leaves no optional to look into.
  return gone && gone->has_value();
}

const std::string& setting_for(const MerchUploadSetting& setting, const std::string& bg_color) {
  // The match is exact, so "dark" gets the light text. The result refers into `setting`, which
  // must outlive it.
  return bg_color == "Dark" ? setting.dark_design_setting : setting.light_design_setting;
}

}  // namespace kestrune::services::merch_upload_setting_service
