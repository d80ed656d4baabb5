/*
 * Runs each product of an import process through the step of one marketplace and tallies how far
 * it got. A step looks up the product's row first, which decides whether to skip it or which write
 * to use, and then hands the generation result and a write callback to `store_generated`. That
 * function alone decides whether the callback runs, and its `Step` goes back through the loop to
 * `count`. An error in place of a `Step` ends the loop, while an unanswered or unwritten product
 * only shows in the tally.
 */
#include "publishing/metadata_batch.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "models/args/ai.hpp"
#include "services/listings.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::publishing::metadata_batch {
namespace {

namespace listings = services::listings;
using services::listing_generation::Generation;
using services::listing_generation::print_line;

// The separator goes before every tag but the first, so {"cat", "dog"} gives "cat, dog", one tag
// stands alone and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& tags) {
  std::string text;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i > 0) text += ", ";
    text += tags[i];
  }
  return text;
}

// How far one product got.
enum class Step { skipped, unanswered, unwritten, written };

// Stores the generated texts with `write`, but only texts worth storing. Placeholders (a
// missing prompt or product) and a failed or empty exchange store nothing: they would replace
// good texts with empty ones, block a later generation, or be published as they are. Only a
// missing settings row is an error, and it ends the run; a row that cannot be written keeps
// what it had, and the run goes on with the next product.
template <class Gen, class Write>
kestrune::Result<Step> store_generated(kestrune::Result<Generation<Gen>> generation,
                                       int32_t product_id, Write write) {
  if (!generation) return std::move(generation).take_error();
  // A missing answer returns without a message from here; the line below is printed only when an
  // answer came but held no listing texts.
  if (!generation->answer) return Step::unanswered;
  if (!generation->has_listing_text()) {
    print_line("No listing texts were generated for product " + std::to_string(product_id));
    return Step::unanswered;
  }
  // The write's error text is dropped here; a failure shows only as a product counted in
  // `answered` but not in `written`.
  return write(generation->record) ? Step::written : Step::unwritten;
}

kestrune::Result<Step> merch_product(db::Connection& c, const models::Product& product,
                                     int32_t prompt_id) {
  auto existing = listings::get_detail<listings::Merch>(c, product.id);
  // Only a row actually found skips the product. A failed lookup is treated like no row, so
  // generation goes ahead and ends in a create.
  if (existing && *existing) return Step::skipped;
  return store_generated(
      listings::auto_generate_with_answer<listings::Merch>(c, product.id, prompt_id), product.id,
      [&](const models::MerchGenData& t) {
        // The generated section is stored as the description, while the design link comes from the
        // product. Capturing by reference is sound because `store_generated` calls the lambda
        // before it returns.
        return listings::create<listings::Merch>(c, {.product_id = product.id,
                                                     .title = t.title,
                                                     .bullet1 = t.bullet_1,
                                                     .bullet2 = t.bullet_2,
                                                     .brand = t.brand,
                                                     .description = t.section,
                                                     .design_link = product.link,
                                                     .design_width = 0,
                                                     .design_height = 0});
      });
}

kestrune::Result<Step> tiktokshop_product(db::Connection& c, const models::Product& product,
                                          int32_t prompt_id) {
  auto existing = listings::get_detail<listings::TiktokShop>(c, product.id);
  // An existing row never skips the product here, it only selects update over create. The choice
  // is made before the generation and is not checked again afterwards. Both functions share one
  // signature, so a single argument list serves either.
  auto write = existing && *existing ? &listings::update<listings::TiktokShop>
                                     : &listings::create<listings::TiktokShop>;
  return store_generated(
      listings::auto_generate_with_answer<listings::TiktokShop>(c, product.id, prompt_id),
      product.id, [&](const models::TiktokShopGenData& t) {
        return write(c, {.product_id = product.id,
                         .title = t.title,
                         .brand = t.brand,
                         .category = t.category,
                         .product_description_generator = t.product_description_generator});
      });
}

// A row keeps its texts once it has a title; a title of spaces counts as one.
bool has_title(const std::optional<models::TeepublicProductMetadata>& row) {
  // A null title and an empty one both leave the row open to generation.
  return row && row->title && !row->title->empty();
}

kestrune::Result<Step> teepublic_product(db::Connection& c, const models::Product& product,
                                         int32_t prompt_id) {
  auto existing = listings::get_detail<listings::Teepublic>(c, product.id);
  // Stays false when the lookup fails, so that case ends in a create, as for a product without a
  // row.
  bool has_row = false;
  if (existing) {
    has_row = existing->has_value();
    print_line(std::string("teepublic_metadata.clone().is_some(): ") +
               (has_row ? "true" : "false"));
    if (has_title(*existing)) return Step::skipped;
  }
  // A row that gets this far has no title, so it is updated in place rather than created a second
  // time.
  auto write =
      has_row ? &listings::update<listings::Teepublic> : &listings::create<listings::Teepublic>;
  return store_generated(
      listings::auto_generate_with_answer<listings::Teepublic>(c, product.id, prompt_id),
      product.id, [&](const models::TeepublicGenData& t) {
        return write(c, {.product_id = product.id,
                         .title = t.title,
                         .description = t.description,
                         .main_tag = t.main_tag,
                         .supporting_tags = joined(t.supporting_tags),
                         .color = product.design_color});
      });
}

kestrune::Result<Step> redbubble_product(db::Connection& c, const models::Product& product,
                                         int32_t prompt_id) {
  auto existing = listings::get_detail<listings::Redbubble>(c, product.id);
  // Decides only between update and create; a product that already has texts is generated again
  // and its row overwritten.
  bool has_row = existing && *existing;
  return store_generated(
      listings::auto_generate_with_answer<listings::Redbubble>(c, product.id, prompt_id),
      product.id, [&](const models::RedbubbleGenData& t) {
        auto tags = joined(t.tags);
        return has_row ? listings::update<listings::Redbubble>(c, {.product_id = product.id,
                                                                   .title = t.title,
                                                                   .tags = tags,
                                                                   .description = t.description,
                                                                   .color = product.design_color})
                       : listings::create<listings::Redbubble>(c, {.product_id = product.id,
                                                                   .title = t.title,
                                                                   .tags = tags,
                                                                   .description = t.description,
                                                                   .color = product.design_color});
      });
}

using ProductStep = kestrune::Result<Step> (*)(db::Connection&, const models::Product&,
                                               int32_t prompt_id);

// The one place that ties a platform text to its step; a new marketplace needs a function of the
// `ProductStep` signature and an entry here.
constexpr std::pair<std::string_view, ProductStep> kPlatforms[] = {
    {"merch", merch_product},
    {"tiktokshop", tiktokshop_product},
    {"teepublic", teepublic_product},
    {"redbubble", redbubble_product},
};

// Compared byte for byte: any other text names no marketplace and nothing is done.
ProductStep step_for(std::string_view platform) {
  for (const auto& [name, step] : kPlatforms)
    if (name == platform) return step;
  // Null stands for an unknown platform, so the caller must test the result before calling it.
  return nullptr;
}

// Each stage includes the ones after it, so written <= answered <= needed. One product each of
// skipped, unanswered, unwritten and written gives needed 3, answered 2, written 1.
void count(GeneratedListings& tally, Step step) {
  if (step == Step::skipped) return;
  ++tally.needed;
  if (step == Step::unanswered) return;
  ++tally.answered;
  if (step == Step::written) ++tally.written;
}

}  // namespace

kestrune::Result<GeneratedListings> generate_for_import_process(
    db::Connection& c, const models::GenImportProcessMetadataArgs& args) {
  print_line(args.platform);
  print_line(args.additional_info);
  print_line(std::to_string(args.ai_prompt_id));
  auto products =
      services::query_products_service::get_products_by_import_process(c, args.import_process_id);
  // The list is read before the platform is looked up, so an unreadable list is an error even for
  // an unknown platform.
  if (!products) return kestrune::fail("Error retrieving product: " + products.error());
  GeneratedListings tally;
  ProductStep step = step_for(args.platform);
  // An unknown platform is a success with three zeros, the same result as a run in which every
  // product was skipped.
  if (!step) return tally;
  for (const auto& item : *products) {
    // Each step finishes its write before the next product's lookup. If the list repeats a
    // product, "merch" therefore finds the row just written and skips it, while "tiktokshop"
    // generates again.
    auto done = step(c, item.product, args.ai_prompt_id);
    // The tally so far is lost with this return; the caller gets only the error.
    if (!done) return std::move(done).take_error();
    count(tally, *done);
  }
  return tally;
}

}  // namespace kestrune::publishing::metadata_batch
