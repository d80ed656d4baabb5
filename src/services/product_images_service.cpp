/*
 * Reads, adds and removes image rows in the database. The connection is opened before any
 * statement runs, and a failure to open it goes straight back to the caller. Removing several
 * images is the one job here that spans statements, so it alone runs in a transaction.
 */
#include "services/product_images_service.hpp"

#include "db/connection.hpp"
#include "models/args/mockups.hpp"
#include "models/args/products.hpp"
#include "models/query.hpp"

namespace kestrune::services::product_images_service {

kestrune::Result<std::vector<models::Image>> get_product_images(db::Connection& c,
                                                                const models::ProductIdArgs& args) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<models::Image>()
      .where(db::eq("images", "product_id", args.product_id))
      .all(c);
}

kestrune::Status create(db::Connection& c, const models::NewImage& image) {
  if (auto opened = c.open(); !opened) return opened;
  return models::insert(c, image);
}

kestrune::Status delete_(db::Connection& c, const models::DeleteImageArgs& args) {
  if (auto opened = c.open(); !opened) return opened;
  return db::delete_where(c, models::Image::table,
                          db::eq(models::Image::table, "id", int64_t{args.image_id}));
}

kestrune::Status delete_all(db::Connection& c, const std::vector<int32_t>& image_ids) {
  // An empty list succeeds before the connection is opened, so it gives success even when the
  // database cannot be opened.
  if (image_ids.empty()) return {};
  if (auto opened = c.open(); !opened) return opened;
  auto tx = db::Transaction::begin(c);
  if (!tx) return std::move(tx).take_error();
  for (int32_t id : image_ids) {
    auto deleted =
        db::delete_where(c, models::Image::table, db::eq(models::Image::table, "id", int64_t{id}));
    // Leaving without the commit undoes the deletions already made: for ids 4, 5 and 6 with a
    // failure at 5, row 4 stays and 6 is not tried.
    if (!deleted) return deleted;
  }
  return tx->commit();
}

}  // namespace kestrune::services::product_images_service
