/*
 * Changes columns of `products` for a list of ids. Each public function decides which columns to
 * set, and the statement then goes through `run`, which adds the id condition, executes it and
 * words the error. The upload flags take one more step through `set_flag`, which also renews
 * `updated_at`. Changing the design colour can first carry the colour over to the Merch and
 * TeePublic listing rows.
 */
#include "services/update_product_service.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "models/args/products.hpp"
#include "models/args/publishing.hpp"
#include "models/field.hpp"
#include "services/listings.hpp"

namespace kestrune::services::update_product_service {
namespace {

// Takes the update by value because it adds the condition itself: callers pass only columns, and
// one without this step would have no id filter. On success the result of the statement is
// dropped, so callers do not learn how many products matched.
kestrune::Status run(db::Connection& c, db::Update update, const Ids& ids) {
  update.where(db::in("products", "id", ids));
  auto done = update.run(c);
  if (!done) return kestrune::Error{"Error updating products: " + done.error()};
  return {};
}

// `column` names the column to write, and the callers here pass literals. The time is taken once
// for the single statement, so all the listed products get the same `updated_at`.
kestrune::Status set_flag(db::Connection& c, const char* column, const Ids& ids, bool value) {
  return run(c,
             db::Update("products")
                 .set(column, models::bind_value(value))
                 .set("updated_at", db::DateTime::now_utc().stored()),
             ids);
}

}  // namespace

kestrune::Status mark_uploaded_to_teepublic(db::Connection& c, const Ids& ids, bool v) {
  return set_flag(c, "teepublic_uploaded", ids, v);
}
kestrune::Status mark_uploaded_to_merch(db::Connection& c, const Ids& ids, bool v) {
  return set_flag(c, "merch_uploaded", ids, v);
}
kestrune::Status mark_uploaded_to_redbubble(db::Connection& c, const Ids& ids, bool v) {
  return set_flag(c, "redbubble_uploaded", ids, v);
}
kestrune::Status mark_uploaded_to_tiktokshop(db::Connection& c, const Ids& ids, bool v) {
  return set_flag(c, "tiktokshop_uploaded", ids, v);
}

// Despite the name nothing is flipped: the value in `args` is written as given, so repeating a
// call leaves the flag the same. The braces make a list holding that one id, so product 7 becomes
// {7}.
kestrune::Status toggle_merch_uploaded(db::Connection& c, const models::MerchUploadedArgs& args) {
  return set_flag(c, "merch_uploaded", {args.product_id}, args.merch_uploaded);
}
kestrune::Status toggle_teepublic_uploaded(db::Connection& c,
                                           const models::TeepublicUploadedArgs& args) {
  return set_flag(c, "teepublic_uploaded", {args.product_id}, args.teepublic_uploaded);
}
kestrune::Status toggle_redbubble_uploaded(db::Connection& c,
                                           const models::RedbubbleUploadedArgs& args) {
  return set_flag(c, "redbubble_uploaded", {args.product_id}, args.redbubble_uploaded);
}
kestrune::Status toggle_tiktokshop_uploaded(db::Connection& c,
                                            const models::TeepublicUploadedArgs& args) {
  // The value arrives in `teepublic_uploaded` but is written to the `tiktokshop_uploaded` column;
  // the product's TeePublic flag is left alone.
  return set_flag(c, "tiktokshop_uploaded", {args.product_id}, args.teepublic_uploaded);
}

kestrune::Status update_products_design_color(db::Connection& c, const Ids& ids,
                                              const std::string& design_color) {
  return run(c,
             db::Update("products")
                 .set("design_color", design_color)
                 .set("updated_at", db::DateTime::now_utc().stored()),
             ids);
}

kestrune::Status update_design_color_with_metadata(
    db::Connection& c, const models::UpdateProductsDesignColorArgs& args) {
  for (int32_t id : args.product_ids) {
    // A product without listing rows has no colour to follow; its own colour is written below.
    kestrune::best_effort(listings::update_color<listings::Merch>(c, id, args.design_color),
                          "a product without a Merch row");
    // Tried whether or not the Merch step found a row, since `best_effort` does not end the loop.
    kestrune::best_effort(listings::update_color<listings::Teepublic>(c, id, args.design_color),
                          "a product without a TeePublic row");
  }
  // The status answered is that of this write alone; the outcome of the listing steps above does
  // not reach the caller.
  return update_products_design_color(c, args.product_ids, args.design_color);
}

kestrune::Status mark_watermark_removed(db::Connection& c, const Ids& ids) {
  // Calls `run` directly, because `set_flag` would also write `updated_at`.
  return run(c, db::Update("products").set("removed_watermark", models::bind_value(true)), ids);
}

kestrune::Status update_title_and_description(db::Connection& c, const Ids& ids,
                                              const std::optional<std::string>& title,
                                              const std::optional<std::string>& description) {
  db::Update update("products");
  // Presence is tested, not content: an empty title that is given overwrites the stored one, while
  // an absent title leaves its column out of the statement.
  if (title) update.set("title", *title);
  if (description) update.set("description", *description);
  // Set without a condition, so the statement still has a column to write when both texts are
  // absent.
  update.set("updated_at", db::DateTime::now_utc().stored());
  return run(c, std::move(update), ids);
}

}  // namespace kestrune::services::update_product_service
