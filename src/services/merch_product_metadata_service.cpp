/*
 * Stores, reads, counts and generates the Merch texts of a product by passing each request to
 * shared templates, adding just the row type, the failure texts and the uploaded column. The row
 * functions rely on `metadata_rows` to open the connection, so they do not open it themselves.
 * Both updates build a change without a condition and leave it to `update_product_rows` to limit
 * it to the product. The two generation functions share one set of placeholders and leave storing
 * the texts to the caller.
 */
#include "services/merch_product_metadata_service.hpp"

#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "services/metadata_rows.hpp"

namespace kestrune::services::merch_product_metadata_service {

namespace {

using models::MerchProductMetadata;

// Stands before the cause in the errors of both updates, so a product without rows gives this text
// followed by `db::kRecordNotFound`.
constexpr const char* kUpdateFailure = "Error updating merch metadata: ";

}  // namespace

kestrune::Result<std::optional<MerchProductMetadata>> get_detail(db::Connection& c,
                                                                 int32_t product_id) {
  // With rows 4 and 9 for a product this answers row 9, while `update` changes both and answers
  // row 4.
  return metadata_rows::product_row<MerchProductMetadata>(c, product_id, /*newest=*/true);
}

kestrune::Result<MerchProductMetadata> create(db::Connection& c,
                                              const models::CreateMerchMetadataArgs& args) {
  // No earlier row is looked for, so a second call for the same product adds a second row.
  models::NewMerchProductMetadata row{.product_id = args.product_id,
                                      .title = args.title_value,
                                      .bullet1 = args.bullet1,
                                      .bullet2 = args.bullet2,
                                      .brand = args.brand,
                                      .description = args.description,
                                      .design_link = args.design_link,
                                      .design_width = args.design_width,
                                      .design_height = args.design_height};
  return metadata_rows::create<MerchProductMetadata>(c, row, "Error creating merch metadata: ");
}

kestrune::Result<MerchProductMetadata> update(db::Connection& c,
                                              const models::UpdateMerchMetadataArgs& args) {
  db::Update change(MerchProductMetadata::table);
  // Every column is set whether or not a value came, so a caller changing just the title must send
  // the other eight values too or lose them.
  change.set("title", models::bind_value(args.title_value))
      .set("bullet1", models::bind_value(args.bullet1))
      .set("bullet2", models::bind_value(args.bullet2))
      .set("brand", models::bind_value(args.brand))
      .set("color", models::bind_value(args.color))
      .set("description", models::bind_value(args.description))
      .set("design_link", models::bind_value(args.design_link))
      .set("design_width", models::bind_value(args.design_width))
      .set("design_height", models::bind_value(args.design_height));
  return metadata_rows::update_product_rows<MerchProductMetadata>(
      c, args.product_id, std::move(change), kUpdateFailure);
}

kestrune::Result<MerchProductMetadata> update_color(db::Connection& c, int32_t product_id,
                                                    const std::string& color) {
  db::Update change(MerchProductMetadata::table);
  change.set("color", color);
  return metadata_rows::update_product_rows<MerchProductMetadata>(c, product_id, std::move(change),
                                                                  kUpdateFailure);
}

kestrune::Result<int64_t> count_merch_metadata_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  // A listed product with three rows counts once.
  return metadata_rows::count_products_with_rows<MerchProductMetadata>(c, product_ids);
}

kestrune::Result<int64_t> count_uploaded_merch_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  // The flag sits on the products table, so a product marked uploaded counts even when it has no
  // metadata row.
  return metadata_rows::count_uploaded(c, product_ids, "merch_uploaded");
}

query_products_service::ProcessCount count_merch_metadata_by_import_process(
    db::Connection& c, int32_t import_process_id) {
  return metadata_rows::count_process_products_with_rows<MerchProductMetadata>(c,
                                                                               import_process_id);
}

query_products_service::ProcessCount count_uploaded_merch_by_import_process(
    db::Connection& c, int32_t import_process_id) {
  return metadata_rows::count_process_products_uploaded(c, import_process_id, "merch_uploaded");
}

kestrune::Result<std::vector<MerchProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  // A product with several rows appears several times; the last of them is the one `get_detail`
  // answers.
  return metadata_rows::rows_of_products<MerchProductMetadata>(c, product_ids);
}

namespace {

// The texts are matched to the fields of `MerchGenData` by position, so reordering those fields
// would move the placeholders.
const listing_generation::Member<MerchGenData> kGeneration{
    MerchGenData{"Title", "Bullet 1", "Bullet 2", "Section", "Brand"}};

}  // namespace

kestrune::Result<MerchGenData> auto_generate(db::Connection& c,
                                             const models::GenMetadataArgs& args) {
  return listing_generation::generate_record(c, kGeneration, args.product_id, args.ai_prompt_id);
}

kestrune::Result<listing_generation::Generation<MerchGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id) {
  return listing_generation::generate(c, kGeneration, product_id, ai_prompt_id);
}

}  // namespace kestrune::services::merch_product_metadata_service
