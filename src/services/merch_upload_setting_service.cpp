#include "services/merch_upload_setting_service.hpp"

#include "db/connection.hpp"
#include "models/query.hpp"

namespace services::merch_upload_setting_service {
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

kestrune::Result<std::optional<MerchUploadSetting>> get_detail(db::Connection& c, int32_t id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<MerchUploadSetting>().where(with_id(id)).first(c);
}

kestrune::Result<MerchUploadSetting> create(db::Connection& c, std::string name,
                                            std::string light_design_setting,
                                            std::string dark_design_setting) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  models::NewMerchUploadSetting row{std::move(name), std::move(light_design_setting),
                                    std::move(dark_design_setting)};
  if (auto stored = models::insert(c, row); !stored) return std::move(stored).take_error();
  auto newest = models::Select<MerchUploadSetting>().order_by_desc("id").first(c);
  if (!newest) return std::move(newest).take_error();
  if (!*newest) return kestrune::fail(db::kRecordNotFound);
  return std::move(**newest);
}

kestrune::Result<MerchUploadSetting> update(db::Connection& c, int32_t id,
                                            std::optional<std::string> name,
                                            std::optional<std::string> light_design_setting,
                                            std::optional<std::string> dark_design_setting) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  db::Update change(MerchUploadSetting::table);
  if (name) change.set("name", std::move(*name));
  if (light_design_setting) change.set("light_design_setting", std::move(*light_design_setting));
  if (dark_design_setting) change.set("dark_design_setting", std::move(*dark_design_setting));
  change.where(with_id(id));
  return models::update_returning<MerchUploadSetting>(c, change);
}

bool delete_(db::Connection& c, int32_t id) {
  if (!c.open()) return false;
  // RETURNING tells whether a row was there; the delete is complete at the first step.
  auto gone = models::fetch_optional<MerchUploadSetting>(
      c,
      "DELETE FROM " + db::quote(MerchUploadSetting::table) + " WHERE " + db::quote("id") +
          " = ? RETURNING " + models::select_list<MerchUploadSetting>(),
      {int64_t{id}});
  return gone && gone->has_value();
}

const std::string& setting_for(const MerchUploadSetting& setting, const std::string& bg_color) {
  return bg_color == "Dark" ? setting.dark_design_setting : setting.light_design_setting;
}

}  // namespace services::merch_upload_setting_service
