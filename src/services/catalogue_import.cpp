/*
 * Writes a batch of candidates to the database as products with their images and links to an
 * import process. The rows are first built in memory by prepare; store then opens the connection,
 * begins the transaction, settles the process id and inserts product by product. Ids flow
 * downwards: the process id goes into each link, and the id of a fresh product into its images and
 * its link. A failed link is tolerated, while any other failure ends the batch.
 */
#include "services/catalogue_import.hpp"

#include <iostream>

#include "core/console.hpp"
#include "db/connection.hpp"
#include "models/models.hpp"
#include "models/query.hpp"

namespace kestrune::services::catalogue_import {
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
    // The first image also serves as the product's link; a candidate without images gets none
    // assigned.
    if (!c.images.empty()) p.product.link = c.images.front();
    p.product.price = p.product.sale_price = p.product.regular_price = 0;
    p.product.created_at = p.product.updated_at = now;
    p.product.design_color = c.design_color;
    p.product.product_type = batch.product_type;
    p.images.reserve(c.images.size());
    for (const auto& url : c.images) {
      // The 0 stands in until store knows the product's id. The flag compares the text and not the
      // position: for the images a, b, a it is true, false, true.
      p.images.push_back({0, url, url == c.images.front()});
    }
    out.push_back(std::move(p));
  }
  return out;
}

// Prints the failure on its line and hands it back.
enum class Stream { out, err };

// The printed text and the returned error are the same string, so console and caller can be
// matched up.
kestrune::Error reported(Stream stream, const char* what, const std::string& error) {
  std::string text = what + error;
  if (stream == Stream::out) {
    kestrune::print_line(text);
  } else {
    kestrune::print_error_line(text);
  }
  return kestrune::fail(std::move(text));
}

constexpr const char* kImportFailure = "Error when import product from folder: ";

// A link that cannot be written is passed over; the product stays without it.
void link_if_possible(db::StatementCache& statements, int32_t product_id, int32_t process_id) {
  kestrune::best_effort(models::insert_returning<models::ProductImportProcess>(
                            statements, models::NewProductImportProcess{product_id, process_id}),
                        "the product stays without the link");
}

}  // namespace

kestrune::Result<int32_t> store(db::Connection& c, const Batch& batch) {
  // Done before the transaction begins, to keep the time under the lock short.
  auto prepared = prepare(batch);
  if (auto opened = c.open(); !opened) return reported(Stream::out, kImportFailure, opened.error());
  auto tx = db::Transaction::begin(c);
  if (!tx) return reported(Stream::out, kImportFailure, tx.error());
  int32_t process_id = 0;
  // An existing id is used without a check here; import_designs looks it up beforehand.
  if (batch.existing_process_id) {
    process_id = *batch.existing_process_id;
  } else {
    // A new process is inserted inside the transaction, so it disappears too if a later product
    // fails. With no candidates the process alone is stored.
    auto process = models::insert_returning<models::ImportProcess>(
        c, models::NewImportProcess{batch.note, batch.import_path});
    if (!process) return reported(Stream::out, kImportFailure, process.error());
    process_id = process->id;
  }
  // Any failure below returns before the commit: the transaction rolls back and nothing of the
  // batch stays.
  db::StatementCache statements(c);
  // Two candidates with 3 and 1 images give 2 products, 4 images and up to 2 links.
  for (auto& p : prepared) {
    auto product = models::insert_returning<models::Product>(statements, p.product);
    if (!product) return reported(Stream::err, "Error inserting product: ", product.error());
    for (auto& image : p.images) {
      // The id exists only once the product is inserted, so the images have to follow it.
      image.product_id = product->id;
      if (auto st = models::insert(statements, image); !st) {
        return reported(Stream::err, "Error inserting image: ", st.error());
      }
    }
    link_if_possible(statements, product->id, process_id);
  }
  if (auto committed = tx->commit(); !committed) {
    return reported(Stream::err, kImportFailure, committed.error());
  }
  return process_id;
}

}  // namespace kestrune::services::catalogue_import
