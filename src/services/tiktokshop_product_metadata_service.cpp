#include "services/tiktokshop_product_metadata_service.hpp"

#include "services/metadata_rows.hpp"

namespace services::tiktokshop_product_metadata_service {

using models::TiktokShopProductMetadata;

kestrune::Result<std::optional<TiktokShopProductMetadata>> get_detail(db::Connection& c,
                                                                      int32_t product_id) {
  return metadata_rows::product_row<TiktokShopProductMetadata>(c, product_id, /*newest=*/false);
}

kestrune::Result<TiktokShopProductMetadata> create(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    const std::string& brand, const std::string& category,
    const std::string& product_description_generator) {
  models::NewTiktokShopProductMetadata row{product_id, std::move(title), brand, category,
                                           product_description_generator};
  return metadata_rows::create<TiktokShopProductMetadata>(c, row,
                                                          "Error creating tiktokshop metadata: ");
}

kestrune::Result<TiktokShopProductMetadata> update(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    const std::string& brand, const std::string& category,
    const std::string& product_description_generator) {
  db::Update change(TiktokShopProductMetadata::table);
  change.set("title", models::bind_value(title))
      .set("brand", brand)
      .set("category", category)
      .set("product_description_generator", product_description_generator);
  return metadata_rows::update_product_rows<TiktokShopProductMetadata>(
      c, product_id, std::move(change), "Error updating tiktokshop metadata: ");
}

kestrune::Result<std::vector<TiktokShopProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  return metadata_rows::rows_of_products<TiktokShopProductMetadata>(c, product_ids);
}

namespace {

const listing_generation::Member<TiktokShopGenData> kGeneration{
    TiktokShopGenData{"Title", "Description", "Keywords", "Keywords"}};

}  // namespace

kestrune::Result<TiktokShopGenData> auto_generate(db::Connection& c, int32_t product_id,
                                                  int32_t ai_prompt_id,
                                                  const std::string& /*additional_info*/) {
  return listing_generation::generate_record(c, kGeneration, product_id, ai_prompt_id);
}

kestrune::Result<listing_generation::Generation<TiktokShopGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id) {
  return listing_generation::generate(c, kGeneration, product_id, ai_prompt_id);
}

}  // namespace services::tiktokshop_product_metadata_service
