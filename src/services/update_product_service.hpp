#pragma once
// Changes to products by id list; every failure reads "Error updating products: " + error.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct MerchUploadedArgs;
struct RedbubbleUploadedArgs;
struct TeepublicUploadedArgs;
struct UpdateProductsDesignColorArgs;
}  // namespace kestrune::models

namespace kestrune::services::update_product_service {

using Ids = std::vector<int32_t>;

kestrune::Status mark_uploaded_to_teepublic(db::Connection& c, const Ids& ids, bool value);
kestrune::Status mark_uploaded_to_merch(db::Connection& c, const Ids& ids, bool value);
kestrune::Status mark_uploaded_to_redbubble(db::Connection& c, const Ids& ids, bool value);
kestrune::Status mark_uploaded_to_tiktokshop(db::Connection& c, const Ids& ids, bool value);
// One product's flag as the interface toggles it; the TikTok Shop flag comes under the TeePublic
// key.
kestrune::Status toggle_merch_uploaded(db::Connection& c, const models::MerchUploadedArgs& args);
kestrune::Status toggle_teepublic_uploaded(db::Connection& c,
                                           const models::TeepublicUploadedArgs& args);
kestrune::Status toggle_redbubble_uploaded(db::Connection& c,
                                           const models::RedbubbleUploadedArgs& args);
kestrune::Status toggle_tiktokshop_uploaded(db::Connection& c,
                                            const models::TeepublicUploadedArgs& args);
kestrune::Status update_products_design_color(db::Connection& c, const Ids& ids,
                                              const std::string& design_color);
// The colour of each product's Merch and then TeePublic texts, id by id (a product without such
// texts is passed over), then `update_products_design_color` for all of them.
kestrune::Status update_design_color_with_metadata(
    db::Connection& c, const models::UpdateProductsDesignColorArgs& args);
// Sets the flag and keeps `updated_at` as it was.
kestrune::Status mark_watermark_removed(db::Connection& c, const Ids& ids);
// Title and description, each only when given; `updated_at` always.
kestrune::Status update_title_and_description(db::Connection& c, const Ids& ids,
                                              const std::optional<std::string>& title,
                                              const std::optional<std::string>& description);

}  // namespace kestrune::services::update_product_service
