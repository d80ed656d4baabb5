#include "services/amz_product_metadata_service.hpp"

#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "services/metadata_rows.hpp"

namespace kestrune::services::amz_product_metadata_service {

using models::AmzProductMetadata;

kestrune::Result<std::optional<AmzProductMetadata>> get_detail(db::Connection& c,
                                                               int32_t product_id) {
  return metadata_rows::product_row<AmzProductMetadata>(c, product_id, /*newest=*/false);
}

kestrune::Result<AmzProductMetadata> create(db::Connection& c,
                                            const models::CreateAmzMetadataArgs& args) {
  models::NewAmzProductMetadata row{.product_id = args.product_id,
                                    .title = args.title,
                                    .description = args.description,
                                    .keywords = args.keywords,
                                    .sku = args.sku,
                                    .image_url_1 = args.image_url_1,
                                    .image_url_2 = args.image_url_2,
                                    .image_url_3 = args.image_url_3,
                                    .image_url_4 = args.image_url_4,
                                    .image_url_5 = args.image_url_5};
  return metadata_rows::create<AmzProductMetadata>(c, row, "Error creating amz metadata: ");
}

namespace {

const listing_generation::Member<AmzGenData> kGeneration{
    AmzGenData{"Title", "Description", "Keywords"}};

}  // namespace

kestrune::Result<AmzGenData> auto_generate(db::Connection& c,
                                           const models::GenAmzMetadataArgs& args) {
  return listing_generation::generate_record(c, kGeneration, args.product_id, args.ai_prompt_id);
}

}  // namespace kestrune::services::amz_product_metadata_service
