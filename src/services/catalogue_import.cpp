#include "services/catalogue_import.hpp"

#include <iostream>

#include "db/connection.hpp"
#include "models/models.hpp"
#include "models/query.hpp"

namespace services::catalogue_import {
namespace {

struct PreparedProduct {
  models::NewProduct product;
  std::vector<models::NewImage> images;  // product_id filled in once the product exists
};

// Everything that can be worked out before the write lock is taken.
std::vector<PreparedProduct> prepare(const Batch& batch) {
  std::vector<PreparedProduct> out;
  out.reserve(batch.candidates.size());
  for (const auto& c : batch.candidates) {
    auto now = db::DateTime::now_utc();
    PreparedProduct p;
    p.product.title = c.title;
    p.product.description = std::string();
    if (!c.images.empty()) p.product.link = c.images.front();
    p.product.price = p.product.sale_price = p.product.regular_price = 0;
    p.product.created_at = p.product.updated_at = now;
    p.product.design_color = c.design_color;
    p.product.product_type = batch.product_type;
    p.images.reserve(c.images.size());
    for (const auto& url : c.images) {
      p.images.push_back({0, url, url == c.images.front()});
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

int32_t store(const Batch& batch) {
  auto prepared = prepare(batch);
  auto c = db::establish_connection();
  if (!c) {
    std::cout << "Error when import product from folder: " << c.error() << std::endl;
    return 0;
  }
  auto tx = db::Transaction::begin(*c);
  if (!tx) {
    std::cout << "Error when import product from folder: " << tx.error() << std::endl;
    return 0;
  }
  int32_t process_id = 0;
  if (batch.existing_process_id) {
    process_id = *batch.existing_process_id;
  } else {
    auto process = models::insert_returning<models::ImportProcess>(
        *c, models::NewImportProcess{batch.note, batch.import_path});
    if (!process) {
      std::cout << "Error when import product from folder: " << process.error() << std::endl;
      return 0;
    }
    process_id = process->id;
  }
  db::StatementCache statements(*c);
  for (auto& p : prepared) {
    auto product = models::insert_returning<models::Product>(statements, p.product);
    if (!product) {
      std::cerr << "Error inserting product: " << product.error() << std::endl;
      return 0;  // the transaction rolls back: nothing of the batch stays
    }
    for (auto& image : p.images) {
      image.product_id = product->id;
      if (auto st = models::insert(statements, image); !st) {
        std::cerr << "Error inserting image: " << st.error() << std::endl;
        return 0;
      }
    }
    // A link that cannot be written is passed over; the product stays without it.
    (void)models::insert_returning<models::ProductImportProcess>(
        statements, models::NewProductImportProcess{product->id, process_id});
  }
  if (auto committed = tx->commit(); !committed) {
    std::cerr << "Error when import product from folder: " << committed.error() << std::endl;
    return 0;
  }
  return process_id;
}

}  // namespace services::catalogue_import
