/*
 * Reads, writes, counts and generates the Teepublic listing texts of products. Database work goes
 * to the `metadata_rows` helpers, which are told the row type or, for upload counts, a flag
 * column; what is decided here is which columns are written and how an error begins. Generation
 * goes to `listing_generation` with the shared `kGeneration`, and its texts are handed back to the
 * caller, not passed on to `create` or `update`.
 */
#include "services/teepublic_product_metadata_service.hpp"

#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "services/metadata_rows.hpp"

namespace kestrune::services::teepublic_product_metadata_service {

namespace {

using models::TeepublicProductMetadata;

// Shared by `update` and `update_color`, so a failure of either begins with the same words.
constexpr const char* kUpdateFailure = "Error updating teepublic metadata: ";

}  // namespace

// With `newest` false the row with the lowest id is read, the same row `update` answers when a
// product has several.
kestrune::Result<std::optional<TeepublicProductMetadata>> get_detail(db::Connection& c,
                                                                     int32_t product_id) {
  return metadata_rows::product_row<TeepublicProductMetadata>(c, product_id, /*newest=*/false);
}

kestrune::Result<TeepublicProductMetadata> create(db::Connection& c,
                                                  const models::TeepublicMetadataArgs& args) {
  // Designated initializers must follow the order in which the struct declares its fields, so this
  // order cannot be changed freely.
  models::NewTeepublicProductMetadata row{.product_id = args.product_id,
                                          .description = args.description,
                                          .title = args.title,
                                          .main_tag = args.main_tag,
                                          .supporting_tags = args.supporting_tags,
                                          .color = args.color};
  return metadata_rows::create<TeepublicProductMetadata>(c, row,
                                                         "Error creating teepublic metadata: ");
}

kestrune::Result<TeepublicProductMetadata> update(db::Connection& c,
                                                  const models::TeepublicMetadataArgs& args) {
  db::Update change(TeepublicProductMetadata::table);
  // All five columns are set whatever `args` holds. With only a title given, the description, both
  // tag columns and the colour become NULL, so a caller changing one text has to send the others
  // along with it.
  change.set("title", models::bind_value(args.title))
      .set("description", models::bind_value(args.description))
      .set("main_tag", models::bind_value(args.main_tag))
      .set("supporting_tags", models::bind_value(args.supporting_tags))
      .set("color", models::bind_value(args.color));
  // `change` has no condition of its own; the product id passed beside it selects the rows.
  return metadata_rows::update_product_rows<TeepublicProductMetadata>(
      c, args.product_id, std::move(change), kUpdateFailure);
}

kestrune::Result<TeepublicProductMetadata> update_color(db::Connection& c, int32_t product_id,
                                                        const std::string& color) {
  // Only `color` enters the statement, so the other four texts keep their stored values, unlike in
  // `update`.
  db::Update change(TeepublicProductMetadata::table);
  change.set("color", color);
  return metadata_rows::update_product_rows<TeepublicProductMetadata>(
      c, product_id, std::move(change), kUpdateFailure);
}

kestrune::Result<int64_t> count_teepublic_metadata_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  return metadata_rows::count_products_with_rows<TeepublicProductMetadata>(c, product_ids);
}

kestrune::Result<int64_t> count_uploaded_teepublic_by_product_ids(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  // Counts by a flag column instead of a row type; `mark_uploaded_to_teepublic` and
  // `toggle_teepublic_uploaded` set the flag of this name on `products`.
  return metadata_rows::count_uploaded(c, product_ids, "teepublic_uploaded");
}

query_products_service::ProcessCount count_teepublic_metadata_by_import_process(
    db::Connection& c, int32_t import_process_id) {
  return metadata_rows::count_process_products_with_rows<TeepublicProductMetadata>(
      c, import_process_id);
}

query_products_service::ProcessCount count_uploaded_teepublic_by_import_process(
    db::Connection& c, int32_t import_process_id) {
  return metadata_rows::count_process_products_uploaded(c, import_process_id, "teepublic_uploaded");
}

kestrune::Result<std::vector<TeepublicProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  return metadata_rows::rows_of_products<TeepublicProductMetadata>(c, product_ids);
}

namespace {

// The placeholder texts, given by position, so they must stay in the field order of
// `TeepublicGenData`; the fourth field starts empty. Both generation functions below use this one
// object and so fall back to the same record.
const listing_generation::Member<TeepublicGenData> kGeneration{
    TeepublicGenData{"Title", "Description", "Main Tags", {}}, /*prints_answer=*/true};

}  // namespace

kestrune::Result<TeepublicGenData> auto_generate(db::Connection& c,
                                                 const models::GenMetadataArgs& args) {
  // Answers the record alone; `auto_generate_with_answer` calls `generate` with the same member to
  // get the service's answer too.
  return listing_generation::generate_record(c, kGeneration, args.product_id, args.ai_prompt_id);
}

kestrune::Result<listing_generation::Generation<TeepublicGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id) {
  return listing_generation::generate(c, kGeneration, product_id, ai_prompt_id);
}

}  // namespace kestrune::services::teepublic_product_metadata_service
