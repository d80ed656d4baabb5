/*
 * Reads, writes and generates the TikTok Shop listing texts of products. Each database function
 * names the row type and leaves the statement to a `metadata_rows` helper, while `update` also
 * lists the columns to change. Both generation functions run on the same `kGeneration` and give
 * the texts back without passing them on to `create` or `update`.
 */
#include "services/tiktokshop_product_metadata_service.hpp"

#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "services/metadata_rows.hpp"

namespace kestrune::services::tiktokshop_product_metadata_service {

using models::TiktokShopProductMetadata;

kestrune::Result<std::optional<TiktokShopProductMetadata>> get_detail(db::Connection& c,
                                                                      int32_t product_id) {
  // `newest` false picks the lowest id, so this reads the row that `update` answers.
  return metadata_rows::product_row<TiktokShopProductMetadata>(c, product_id, /*newest=*/false);
}

kestrune::Result<TiktokShopProductMetadata> create(db::Connection& c,
                                                   const models::TiktokShopMetadataArgs& args) {
  // The fields must be named in the order the struct declares them, or the initializer does not
  // compile.
  models::NewTiktokShopProductMetadata row{
      .product_id = args.product_id,
      .title = args.title,
      .brand = args.brand,
      .category = args.category,
      .product_description_generator = args.product_description_generator};
  return metadata_rows::create<TiktokShopProductMetadata>(c, row,
                                                          "Error creating tiktokshop metadata: ");
}

kestrune::Result<TiktokShopProductMetadata> update(db::Connection& c,
                                                   const models::TiktokShopMetadataArgs& args) {
  db::Update change(TiktokShopProductMetadata::table);
  // Only the title can be absent and needs `bind_value` to become NULL. The other three are bound
  // as they come and replace what is stored on each call, so a caller must send their current
  // values to keep them.
  change.set("title", models::bind_value(args.title))
      .set("brand", args.brand)
      .set("category", args.category)
      .set("product_description_generator", args.product_description_generator);
  return metadata_rows::update_product_rows<TiktokShopProductMetadata>(
      c, args.product_id, std::move(change), "Error updating tiktokshop metadata: ");
}

kestrune::Result<std::vector<TiktokShopProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  return metadata_rows::rows_of_products<TiktokShopProductMetadata>(c, product_ids);
}

namespace {

// Placeholders by position, in the field order of `TiktokShopGenData`; the last two fields share
// the same text. `prints_answer` is not given here, so it keeps the default of `Member`.
const listing_generation::Member<TiktokShopGenData> kGeneration{
    TiktokShopGenData{"Title", "Description", "Keywords", "Keywords"}};

}  // namespace

kestrune::Result<TiktokShopGenData> auto_generate(db::Connection& c,
                                                  const models::GenMetadataArgs& args) {
  // Takes just the two ids from `args` and answers the record without the service's answer, which
  // `auto_generate_with_answer` includes.
  return listing_generation::generate_record(c, kGeneration, args.product_id, args.ai_prompt_id);
}

kestrune::Result<listing_generation::Generation<TiktokShopGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id) {
  return listing_generation::generate(c, kGeneration, product_id, ai_prompt_id);
}

}  // namespace kestrune::services::tiktokshop_product_metadata_service
