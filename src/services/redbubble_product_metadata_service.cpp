/*
 * Reads, writes and generates Redbubble listing texts for products. The row functions turn their
 * arguments into a row or a change and leave the database work to the shared metadata code. The
 * two generating functions share one set of placeholder texts and differ in what they return: the
 * texts alone, or the texts with the service's answer. Generating does not store anything through
 * the row functions here; a caller that wants the texts kept passes them on itself.
 */
#include "services/redbubble_product_metadata_service.hpp"

#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "services/metadata_rows.hpp"

namespace kestrune::services::redbubble_product_metadata_service {

using models::RedbubbleProductMetadata;

kestrune::Result<std::optional<RedbubbleProductMetadata>> get_detail(db::Connection& c,
                                                                     int32_t product_id) {
  // A product may have several rows; with newest off, rows 3 and 8 give row 3, the same one that
  // update answers.
  return metadata_rows::product_row<RedbubbleProductMetadata>(c, product_id, /*newest=*/false);
}

kestrune::Result<RedbubbleProductMetadata> create(db::Connection& c,
                                                  const models::CreateRedbubbleMetadataArgs& args) {
  models::NewRedbubbleProductMetadata row{.product_id = args.product_id,
                                          .description = args.description,
                                          .title = args.title,
                                          .tags = args.tags,
                                          .color = args.color};
  return metadata_rows::create<RedbubbleProductMetadata>(c, row,
                                                         "Error creating redbubble metadata: ");
}

kestrune::Result<RedbubbleProductMetadata> update(db::Connection& c,
                                                  const models::UpdateRedbubbleMetadataArgs& args) {
  db::Update change(RedbubbleProductMetadata::table);
  // All four columns are set on each call, so an absent title clears the stored one instead of
  // leaving it. A caller changing one text must send the others along.
  change.set("title", models::bind_value(args.title))
      .set("description", models::bind_value(args.description))
      .set("tags", args.tags)
      .set("color", models::bind_value(args.color));
  // The change carries no condition of its own; the product id passed beside it picks the rows.
  return metadata_rows::update_product_rows<RedbubbleProductMetadata>(
      c, args.product_id, std::move(change), "Error updating redbubble metadata: ");
}

kestrune::Result<std::vector<RedbubbleProductMetadata>> get_details(
    db::Connection& c, const std::vector<int32_t>& product_ids) {
  return metadata_rows::rows_of_products<RedbubbleProductMetadata>(c, product_ids);
}

namespace {

// Both generating functions use this one object, so they fall back to the same placeholders: these
// two texts and an empty third member.
const listing_generation::Member<RedbubbleGenData> kGeneration{
    RedbubbleGenData{"Title", "Description", {}}};

}  // namespace

kestrune::Result<RedbubbleGenData> auto_generate(db::Connection& c,
                                                 const models::GenMetadataArgs& args) {
  // Only the two ids are taken from the arguments, so anything else the caller fills in has no
  // effect on the texts.
  return listing_generation::generate_record(c, kGeneration, args.product_id, args.ai_prompt_id);
}

kestrune::Result<listing_generation::Generation<RedbubbleGenData>> auto_generate_with_answer(
    db::Connection& c, int32_t product_id, int32_t ai_prompt_id) {
  return listing_generation::generate(c, kGeneration, product_id, ai_prompt_id);
}

}  // namespace kestrune::services::redbubble_product_metadata_service
