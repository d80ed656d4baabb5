#include "services/update_product_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "models/field.hpp"
#include "services/merch_product_metadata_service.hpp"
#include "services/teepublic_product_metadata_service.hpp"

namespace services::update_product_service {
namespace {

kestrune::Status run(db::Update update, const Ids& ids) {
  update.where(db::in("products", "id", ids));
  auto c = db::establish_connection();
  auto done = c ? update.run(*c) : kestrune::Status(std::move(c).take_error());
  if (!done) return kestrune::Error{"Error updating products: " + done.error()};
  return {};
}

kestrune::Status set_flag(const char* column, const Ids& ids, bool value) {
  return run(db::Update("products")
                 .set(column, models::bind_value(value))
                 .set("updated_at", db::DateTime::now_utc().stored()),
             ids);
}

}  // namespace

kestrune::Status uploaded_to_teepublic(const Ids& ids, bool v) {
  return set_flag("teepublic_uploaded", ids, v);
}
kestrune::Status uploaded_to_merch(const Ids& ids, bool v) {
  return set_flag("merch_uploaded", ids, v);
}
kestrune::Status uploaded_to_redbubble(const Ids& ids, bool v) {
  return set_flag("redbubble_uploaded", ids, v);
}
kestrune::Status uploaded_to_tiktokshop(const Ids& ids, bool v) {
  return set_flag("tiktokshop_uploaded", ids, v);
}

kestrune::Status update_products_design_color(const Ids& ids, const std::string& design_color) {
  return run(db::Update("products")
                 .set("design_color", design_color)
                 .set("updated_at", db::DateTime::now_utc().stored()),
             ids);
}

kestrune::Status update_design_color_with_metadata(const Ids& ids,
                                                   const std::string& design_color) {
  for (int32_t id : ids) {
    [[maybe_unused]] auto merch = merch_product_metadata_service::update_color(id, design_color);
    [[maybe_unused]] auto teepublic =
        teepublic_product_metadata_service::update_color(id, design_color);
  }
  return update_products_design_color(ids, design_color);
}

kestrune::Status removed_watermark(const Ids& ids) {
  return run(db::Update("products").set("removed_watermark", models::bind_value(true)), ids);
}

kestrune::Status call(const Ids& ids, const std::optional<std::string>& title,
                      const std::optional<std::string>& description) {
  db::Update update("products");
  if (title) update.set("title", *title);
  if (description) update.set("description", *description);
  update.set("updated_at", db::DateTime::now_utc().stored());
  return run(std::move(update), ids);
}

}  // namespace services::update_product_service
