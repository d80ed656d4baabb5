#pragma once
// The marketplace listings, each declared once: its records, its wire name, the texts of its
// failures, its uploaded flag, which commands it has and how it is generated. `listings.hpp`
// gives every kind its service functions from this, and `dispatch/listing_rows.hpp` its command
// rows. Where kinds differ, the difference is a member here and nowhere else.

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "models/args/ai.hpp"
#include "models/args/metadata.hpp"
#include "models/field.hpp"
#include "models/gen_data.hpp"
#include "models/models.hpp"
#include "services/listing_generation.hpp"

namespace kestrune::services::listings {

// A kind's records: its table's row, the arguments of its create and update commands (`void`
// when it has no update), of its generation, and the generated texts.
template <class RowT, class CreateT, class UpdateT, class GenArgsT, class GenDataT>
struct Records {
  using Row = RowT;
  using CreateArgs = CreateT;
  using UpdateArgs = UpdateT;
  using GenArgs = GenArgsT;
  using GenData = GenDataT;
};

// A kind's names and texts. Its commands are named after `wire`: `get_<wire>_metadata`,
// `count_uploaded_<wire>_by_import_progress_id`, ...
struct Texts {
  const char* wire;
  // The products' column that marks the product uploaded; nullptr for none.
  const char* uploaded_column;
  const char* create_failure;
  const char* update_failure = nullptr;
};

// Where a kind differs from the others: the row a read takes and the commands it has beyond get,
// create, update and generate.
struct Shape {
  // A read takes the product's newest row (highest id) instead of its first (lowest id).
  bool newest_first = false;
  // The colour can be set on its own (`update_color`).
  bool has_color = false;
  // `get_<wire>_metadata` answers null on a failed read instead of rejecting.
  bool read_answers_null = false;
  // `update_<wire>_metadata` changes rows; without it the command decodes its key and answers
  // null.
  bool updates = true;
  bool rows_by_process = true;
  bool count_by_process = false;
  bool count_by_product_ids = false;
  bool count_uploaded_by_process = false;
  // `upload_<wire>` sends one product's listing.
  bool single_upload = false;
};

// The page's read takes Merch's newest row; the others read their first.
struct Merch
    : Records<models::MerchProductMetadata, models::CreateMerchMetadataArgs,
              models::UpdateMerchMetadataArgs, models::GenMetadataArgs, models::MerchGenData> {
  static constexpr Texts texts{"merch", "merch_uploaded", "Error creating merch metadata: ",
                               "Error updating merch metadata: "};
  static constexpr Shape shape{.newest_first = true,
                               .has_color = true,
                               .read_answers_null = true,
                               .count_by_process = true,
                               .count_uploaded_by_process = true,
                               .single_upload = true};

  // `color` is never written by a create.
  static models::NewMerchProductMetadata new_row(const CreateArgs& a) {
    return {.product_id = a.product_id,
            .title = a.title,
            .bullet1 = a.bullet1,
            .bullet2 = a.bullet2,
            .brand = a.brand,
            .description = a.description,
            .design_link = a.design_link,
            .design_width = a.design_width,
            .design_height = a.design_height};
  }
  // Every column an update writes, from its argument; an absent value writes NULL.
  static constexpr auto update_columns() {
    using A = UpdateArgs;
    using models::field;
    return std::make_tuple(
        field("title", &A::title), field("bullet1", &A::bullet1), field("bullet2", &A::bullet2),
        field("brand", &A::brand), field("color", &A::color), field("description", &A::description),
        field("design_link", &A::design_link), field("design_width", &A::design_width),
        field("design_height", &A::design_height));
  }
  static constexpr auto gen_product_id = &GenArgs::product_id;
  static listing_generation::Member<GenData> generation() {
    return {GenData{"Title", "Bullet 1", "Bullet 2", "Section", "Brand"}};
  }
};

// Amazon rows are read and added, never changed.
struct Amz : Records<models::AmzProductMetadata, models::CreateAmzMetadataArgs, void,
                     models::GenAmzMetadataArgs, models::AmzGenData> {
  static constexpr Texts texts{"amz", nullptr, "Error creating amz metadata: "};
  static constexpr Shape shape{.updates = false, .rows_by_process = false};

  static models::NewAmzProductMetadata new_row(const CreateArgs& a) {
    return {.product_id = a.product_id,
            .title = a.title,
            .description = a.description,
            .keywords = a.keywords,
            .sku = a.sku,
            .image_url_1 = a.image_url_1,
            .image_url_2 = a.image_url_2,
            .image_url_3 = a.image_url_3,
            .image_url_4 = a.image_url_4,
            .image_url_5 = a.image_url_5};
  }
  // Its generation names the product under `product_id_value`.
  static constexpr auto gen_product_id = &GenArgs::product_id;
  static listing_generation::Member<GenData> generation() {
    return {GenData{"Title", "Description", "Keywords"}};
  }
};

struct TiktokShop
    : Records<models::TiktokShopProductMetadata, models::TiktokShopMetadataArgs,
              models::TiktokShopMetadataArgs, models::GenMetadataArgs, models::TiktokShopGenData> {
  static constexpr Texts texts{
      "tiktokshop", "tiktokshop_uploaded",
      "Error creating tiktokshop metadata: ", "Error updating tiktokshop metadata: "};
  static constexpr Shape shape{};

  static models::NewTiktokShopProductMetadata new_row(const CreateArgs& a) {
    return {.product_id = a.product_id,
            .title = a.title,
            .brand = a.brand,
            .category = a.category,
            .product_description_generator = a.product_description_generator};
  }
  // Only the title may be absent (and then writes NULL).
  static constexpr auto update_columns() {
    using A = UpdateArgs;
    using models::field;
    return std::make_tuple(
        field("title", &A::title), field("brand", &A::brand), field("category", &A::category),
        field("product_description_generator", &A::product_description_generator));
  }
  static constexpr auto gen_product_id = &GenArgs::product_id;
  static listing_generation::Member<GenData> generation() {
    return {GenData{"Title", "Description", "Keywords", "Keywords"}};
  }
};

struct Teepublic
    : Records<models::TeepublicProductMetadata, models::TeepublicMetadataArgs,
              models::TeepublicMetadataArgs, models::GenMetadataArgs, models::TeepublicGenData> {
  static constexpr Texts texts{
      "teepublic", "teepublic_uploaded",
      "Error creating teepublic metadata: ", "Error updating teepublic metadata: "};
  static constexpr Shape shape{.has_color = true,
                               .count_by_process = true,
                               .count_by_product_ids = true,
                               .count_uploaded_by_process = true,
                               .single_upload = true};

  // Keys the page sends with every save that no command reads.
  static std::vector<std::string> unread_save_keys() {
    return {"print_on_front", "width", "height"};
  }

  // `print_on_front` and `print_on_back` stay NULL.
  static models::NewTeepublicProductMetadata new_row(const CreateArgs& a) {
    return {.product_id = a.product_id,
            .description = a.description,
            .title = a.title,
            .main_tag = a.main_tag,
            .supporting_tags = a.supporting_tags,
            .color = a.color};
  }
  static constexpr auto update_columns() {
    using A = UpdateArgs;
    using models::field;
    return std::make_tuple(field("title", &A::title), field("description", &A::description),
                           field("main_tag", &A::main_tag),
                           field("supporting_tags", &A::supporting_tags),
                           field("color", &A::color));
  }
  static constexpr auto gen_product_id = &GenArgs::product_id;
  // The whole answer is traced before it is read.
  static listing_generation::Member<GenData> generation() {
    return {GenData{"Title", "Description", "Main Tags", {}}, /*prints_answer=*/true};
  }
};

struct Redbubble : Records<models::RedbubbleProductMetadata, models::CreateRedbubbleMetadataArgs,
                           models::UpdateRedbubbleMetadataArgs, models::GenMetadataArgs,
                           models::RedbubbleGenData> {
  static constexpr Texts texts{
      "redbubble", "redbubble_uploaded",
      "Error creating redbubble metadata: ", "Error updating redbubble metadata: "};
  static constexpr Shape shape{.single_upload = true};

  // Keys the page sends with every save that no command reads.
  static std::vector<std::string> unread_save_keys() { return {"width", "height"}; }

  static models::NewRedbubbleProductMetadata new_row(const CreateArgs& a) {
    return {.product_id = a.product_id,
            .description = a.description,
            .title = a.title,
            .tags = a.tags,
            .color = a.color};
  }
  // An update needs the tags; the other texts write NULL when absent.
  static constexpr auto update_columns() {
    using A = UpdateArgs;
    using models::field;
    return std::make_tuple(field("title", &A::title), field("description", &A::description),
                           field("tags", &A::tags), field("color", &A::color));
  }
  static constexpr auto gen_product_id = &GenArgs::product_id;
  static listing_generation::Member<GenData> generation() {
    return {GenData{"Title", "Description", {}}};
  }
};

// Every kind, in the order the command table lists their commands.
using Kinds = std::tuple<Merch, Amz, TiktokShop, Teepublic, Redbubble>;

// Calls `f.template operator()<K>()` for each kind, in that order.
template <class F>
void for_each_kind(F&& f) {
  [&]<class... K>(std::type_identity<std::tuple<K...>>) {
    (f.template operator()<K>(), ...);
  }(std::type_identity<Kinds>{});
}

}  // namespace kestrune::services::listings
