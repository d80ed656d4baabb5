#include "services/amz_product_metadata_service.hpp"

#include "services/metadata_rows.hpp"

namespace services::amz_product_metadata_service {

using models::AmzProductMetadata;

kestrune::Result<std::optional<AmzProductMetadata>> get_detail(db::Connection& c,
                                                               int32_t product_id) {
  return metadata_rows::product_row<AmzProductMetadata>(c, product_id, /*newest=*/false);
}

kestrune::Result<AmzProductMetadata> create(
    db::Connection& c, int32_t product_id, std::optional<std::string> title,
    std::optional<std::string> description, std::optional<std::string> keywords,
    std::optional<std::string> sku, std::optional<std::string> image_url_1,
    std::optional<std::string> image_url_2, std::optional<std::string> image_url_3,
    std::optional<std::string> image_url_4, std::optional<std::string> image_url_5) {
  models::NewAmzProductMetadata row{product_id,
                                    std::move(title),
                                    std::move(description),
                                    std::move(keywords),
                                    std::move(sku),
                                    std::move(image_url_1),
                                    std::move(image_url_2),
                                    std::move(image_url_3),
                                    std::move(image_url_4),
                                    std::move(image_url_5)};
  return metadata_rows::create<AmzProductMetadata>(c, row, "Error creating amz metadata: ");
}

namespace {

const listing_generation::Member<AmzGenData> kGeneration{
    AmzGenData{"Title", "Description", "Keywords"}};

}  // namespace

kestrune::Result<AmzGenData> auto_generate(db::Connection& c, int32_t product_id,
                                           int32_t ai_prompt_id,
                                           const std::string& /*additional_info*/) {
  return listing_generation::generate_record(c, kGeneration, product_id, ai_prompt_id);
}

}  // namespace services::amz_product_metadata_service
