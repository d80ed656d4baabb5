/*
 * Lists, looks up, stores, changes and deletes mockup templates. Each function opens the
 * connection first and returns at once with that error when it fails. Lookup, update and deletion
 * by id share one condition, while the group search compares the name column.
 */
#include "services/mockups_service.hpp"

#include "db/connection.hpp"
#include "models/args/mockups.hpp"
#include "models/query.hpp"

namespace kestrune::services::mockups_service {
namespace {

using models::Mockup;

db::Condition with_id(int32_t id) {
  return db::eq(Mockup::table, "id", int64_t{id});
}

}  // namespace

kestrune::Result<std::vector<Mockup>> get_all(db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  // Templates with the same creation time have no promised order among themselves.
  return models::Select<Mockup>().order_by_desc("created_at").all(c);
}

kestrune::Result<std::optional<Mockup>> get_detail(db::Connection& c,
                                                   const models::MockupSettingIdArgs& args) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<Mockup>().where(with_id(args.mockup_id)).first(c);
}

kestrune::Result<std::vector<Mockup>> get_by_group(db::Connection& c,
                                                   const std::string& group_name) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<Mockup>().where(db::eq(Mockup::table, "group_name", group_name)).all(c);
}

kestrune::Result<Mockup> create(db::Connection& c, const models::NewMockup& row) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  // The row comes back from the insert itself, so no second query has to find it.
  return models::insert_returning<Mockup>(c, row);
}

kestrune::Result<Mockup> update(db::Connection& c, int32_t id, const models::NewMockup& texts) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  db::Update change(Mockup::table);
  // All five texts are written, so a caller changing one of them passes the others as well.
  change.set("name", texts.name)
      .set("group_name", texts.group_name)
      .set("background_color", texts.background_color)
      .set("crop_coordinates", texts.crop_coordinates)
      .set("mockup_files", texts.mockup_files)
      .set("updated_at", models::bind_value(texts.updated_at))
      .where(with_id(id));
  return models::update_returning<Mockup>(c, change);
}

kestrune::Status delete_(db::Connection& c, const models::MockupIdArgs& args) {
  // `opened` is already a status, so it is returned as it is instead of being turned into another
  // result type.
  if (auto opened = c.open(); !opened) return opened;
  return db::delete_where(c, Mockup::table, with_id(args.mockup_id));
}

}  // namespace kestrune::services::mockups_service
