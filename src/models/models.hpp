/*
 * Declares plain structs for stored rows, inserts and answers, most of them with a constexpr tuple
 * of name and member-pointer pairs. The templates of the field layer walk that tuple:
 * `column_indexes` looks each name up in a statement, `read_row` fills the members in the same
 * order, and `to_json` or `write_json` emit them under the same names, so one name serves as
 * column and JSON key. The member's type picks the codec, and `optional` alone decides whether a
 * null column is accepted. SettingRead and ProductWithImages have no tuple and bring their own
 * JSON code instead.
 */
#pragma once
// The catalogue's records, each declared once. A record's field table gives its column names,
// its declared order (the key order of its JSON form) and its value types.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/datetime.hpp"
#include "models/field.hpp"
#include "models/json_writer.hpp"

namespace kestrune::models {

using db::DateTime;
using std::optional;
using std::string;

// A non-optional member makes `read_row` fail on a null in its column, so `id` and the five flags
// must hold a value in the row. The optional members read a null as an empty optional and write it
// as JSON null.
struct Product {
  // The `{}` initialisers give a plain `Product p;` zero, false and empty members instead of
  // indeterminate numbers.
  int32_t id{};
  optional<string> product_sku{}, original_product_id{}, link{}, title{}, description{};
  optional<DateTime> created_at{};
  optional<int32_t> user_id{};
  optional<DateTime> updated_at{}, deleted_at{};
  // These are whole numbers of 32 bits: a stored 2147483648 fails the read of the whole row
  // instead of being cut to fit.
  optional<int32_t> design_id{}, price{}, sale_price{}, regular_price{}, feature_image_id{};
  optional<string> design_color{}, product_type{};
  // Any non-zero integer reads as true. These four names are also spelled out in models.cpp, where
  // the answer with images regroups them; another flag of this kind has to be added there too, or
  // it stays at its own place in the table order.
  bool teepublic_uploaded{}, merch_uploaded{}, redbubble_uploaded{}, tiktokshop_uploaded{};
  bool removed_watermark{};

  // Kept beside the field table, not in it, so the table name never becomes a column to look up or
  // a key in the JSON.
  static constexpr const char* table = "products";
  static constexpr auto fields() {
    using P = Product;
    // A member missing from this tuple still compiles, but `read_row` leaves it at its default and
    // the JSON omits it. Reordering the entries does not disturb reading, since columns are found
    // by name, but it does change the key order of the JSON.
    return std::make_tuple(
        field("id", &P::id), field("product_sku", &P::product_sku),
        field("original_product_id", &P::original_product_id), field("link", &P::link),
        field("title", &P::title), field("description", &P::description),
        field("created_at", &P::created_at), field("user_id", &P::user_id),
        field("updated_at", &P::updated_at), field("deleted_at", &P::deleted_at),
        field("design_id", &P::design_id), field("price", &P::price),
        field("sale_price", &P::sale_price), field("regular_price", &P::regular_price),
        field("feature_image_id", &P::feature_image_id), field("design_color", &P::design_color),
        field("product_type", &P::product_type),
        field("teepublic_uploaded", &P::teepublic_uploaded),
        field("merch_uploaded", &P::merch_uploaded),
        field("redbubble_uploaded", &P::redbubble_uploaded),
        field("tiktokshop_uploaded", &P::tiktokshop_uploaded),
        field("removed_watermark", &P::removed_watermark));
  }
};

// Also the element type of the `images` array in ProductWithImages, where the generic `to_json`
// and `write_json` write it.
struct Image {
  int32_t id{};
  int32_t product_id{};
  string url{};
  // Three states: null reads as empty and is written as `null`, 0 as false, and any other integer
  // as true. Test for a value before reading it, as an empty optional is not the same as a stored
  // false.
  optional<bool> is_featured{};

  static constexpr const char* table = "images";
  static constexpr auto fields() {
    return std::make_tuple(field("id", &Image::id), field("product_id", &Image::product_id),
                           field("url", &Image::url), field("is_featured", &Image::is_featured));
  }
};

// Mixes required and optional columns, so a row reads only when each required one is non-null. The
// first error ends the conversion of further fields, and no partly filled record is returned.
struct ImportProcess {
  int32_t id{};
  optional<string> note{}, status{};
  optional<DateTime> created_at{}, updated_at{};
  string import_path{};
  // One optional profile id per marketplace, each under a column of its own. An empty one stays in
  // the JSON as `null`, so the key set does not depend on which profiles are set.
  optional<int32_t> teepublic_uploaded_antidetect_profile_id{};
  optional<int32_t> merch_uploaded_antidetect_profile_id{};
  optional<int32_t> redbubble_uploaded_antidetect_profile_id{};
  optional<int32_t> tiktokshop_uploaded_antidetect_profile_id{};
  // The count is required while the date below may be null: a row with count 0 and no date reads
  // without error.
  int32_t today_upload_count_teepublic{};
  optional<DateTime> last_upload_teepublic_date{};
  // None of these may be null in the row. The three uploading flags cover Merch, TeePublic and
  // Redbubble, with no member for TikTok Shop.
  bool deleted{}, uploading_merch{}, uploading_teepublic{}, uploading_redbubble{};
  optional<int32_t> upload_merch_setting_id{};
  string mockup_group_name{};
  // Not optional, unlike the setting id above: a null here fails the row, so having no mockup
  // cannot be expressed as null.
  int32_t mockup_id{};
  string mockup_output_folder{};
  int32_t number_of_upload_product{};

  static constexpr const char* table = "import_processes";
  static constexpr auto fields() {
    using I = ImportProcess;
    return std::make_tuple(
        field("id", &I::id), field("note", &I::note), field("status", &I::status),
        field("created_at", &I::created_at), field("updated_at", &I::updated_at),
        field("import_path", &I::import_path),
        field("teepublic_uploaded_antidetect_profile_id",
              &I::teepublic_uploaded_antidetect_profile_id),
        field("merch_uploaded_antidetect_profile_id", &I::merch_uploaded_antidetect_profile_id),
        field("redbubble_uploaded_antidetect_profile_id",
              &I::redbubble_uploaded_antidetect_profile_id),
        field("tiktokshop_uploaded_antidetect_profile_id",
              &I::tiktokshop_uploaded_antidetect_profile_id),
        field("today_upload_count_teepublic", &I::today_upload_count_teepublic),
        field("last_upload_teepublic_date", &I::last_upload_teepublic_date),
        field("deleted", &I::deleted), field("uploading_merch", &I::uploading_merch),
        field("uploading_teepublic", &I::uploading_teepublic),
        field("uploading_redbubble", &I::uploading_redbubble),
        field("upload_merch_setting_id", &I::upload_merch_setting_id),
        field("mockup_group_name", &I::mockup_group_name), field("mockup_id", &I::mockup_id),
        field("mockup_output_folder", &I::mockup_output_folder),
        field("number_of_upload_product", &I::number_of_upload_product));
  }
};

// The JSON of this record contains the key columns as they stand in the members; `to_json` masks
// nothing, so whoever sends it decides what those members hold at that moment.
struct Setting {
  int32_t id{};
  // An empty optional means a null column and differs from an empty text, which reads as a present
  // value. The spelling `perperplexity_api_key` is used for the column lookup and the JSON key
  // alike, so it can only change together with both.
  optional<string> open_api_key{}, anthropic_api_key{}, perperplexity_api_key{}, flux_pro_api_key{};
  // Required texts: an empty string is accepted, a null fails the read of the settings row.
  string gpm_url{}, genlogin_url{}, gologin_url{}, multilogin_url{};
  optional<string> gemini_api_key{}, deepseek_api_key{};

  static constexpr const char* table = "settings";
  static constexpr auto fields() {
    using S = Setting;
    return std::make_tuple(
        field("id", &S::id), field("open_api_key", &S::open_api_key),
        field("anthropic_api_key", &S::anthropic_api_key),
        field("perperplexity_api_key", &S::perperplexity_api_key),
        field("flux_pro_api_key", &S::flux_pro_api_key), field("gpm_url", &S::gpm_url),
        field("genlogin_url", &S::genlogin_url), field("gologin_url", &S::gologin_url),
        field("multilogin_url", &S::multilogin_url), field("gemini_api_key", &S::gemini_api_key),
        field("deepseek_api_key", &S::deepseek_api_key));
  }
};

// Why the AI keys cannot be read or saved in this process, and which stored keys (by column)
// cannot be read.
struct KeysUnavailable {
  // Written even when it is empty, as a plain string never becomes JSON null.
  string reason{};
  // A list of strings has a codec for JSON only, so a record with this member can be written out
  // but not filled by `read_row`. An empty list is written as `[]`.
  std::vector<string> keys{};

  static constexpr auto fields() {
    using K = KeysUnavailable;
    return std::make_tuple(field("reason", &K::reason), field("keys", &K::keys));
  }
};

// The settings row as the settings screens read it: the row's own fields, then whether its keys
// can be used in this process (null when they can).
struct SettingRead {
  // Without a `fields()` of its own, this struct is not accepted by the generic `to_json`; the
  // member function below writes the row's fields at the top level, not nested under `setting`.
  Setting setting;
  // Its key is present in the JSON either way: an object with `reason` and `keys`, or `null` when
  // empty.
  optional<KeysUnavailable> keys_unavailable;

  json to_json() const;
};

// Read by name like the other rows, so its field order may differ from NewAIPrompt, which puts the
// two times last.
struct AiPrompt {
  int32_t id{};
  optional<string> prompt{}, output_json_format{}, additional_info{};
  // Both times must be present and parse as date and time; a null or an unreadable text fails the
  // whole row.
  DateTime created_at{}, updated_at{};
  string llm{}, model{}, platform{}, name{};

  static constexpr const char* table = "ai_prompts";
  static constexpr auto fields() {
    using A = AiPrompt;
    return std::make_tuple(field("id", &A::id), field("prompt", &A::prompt),
                           field("output_json_format", &A::output_json_format),
                           field("additional_info", &A::additional_info),
                           field("created_at", &A::created_at), field("updated_at", &A::updated_at),
                           field("llm", &A::llm), field("model", &A::model),
                           field("platform", &A::platform), field("name", &A::name));
  }
};

// The background colour, names and both lists are required texts, so a null in any of them fails
// the read.
struct Mockup {
  int32_t id{};
  // `crop_coordinates` and `mockup_files` stay undecoded strings in this record. Its JSON form
  // therefore carries them as quoted text, not as nested arrays; `read_crop_list` and
  // `read_file_list` turn such texts into lists.
  string name{}, group_name{}, background_color{}, crop_coordinates{}, mockup_files{};
  DateTime created_at{}, updated_at{};

  static constexpr const char* table = "mockups";
  static constexpr auto fields() {
    using M = Mockup;
    return std::make_tuple(
        field("id", &M::id), field("name", &M::name), field("group_name", &M::group_name),
        field("background_color", &M::background_color),
        field("crop_coordinates", &M::crop_coordinates), field("mockup_files", &M::mockup_files),
        field("created_at", &M::created_at), field("updated_at", &M::updated_at));
  }
};

// Carries two different profile identifiers that are easy to swap: `profile_id` is a 32-bit number
// and `antidetect_profile_id` is a text.
struct AntidetectProfile {
  int32_t id{};
  int32_t profile_id{};
  string name{};
  string antidetect_profile_id{};
  // The one member that may be null; an empty value is written as JSON `null`.
  optional<string> status{};
  DateTime created_at{};
  string antidetect_name{};

  static constexpr const char* table = "antidetect_profiles";
  static constexpr auto fields() {
    using A = AntidetectProfile;
    return std::make_tuple(
        field("id", &A::id), field("profile_id", &A::profile_id), field("name", &A::name),
        field("antidetect_profile_id", &A::antidetect_profile_id), field("status", &A::status),
        field("created_at", &A::created_at), field("antidetect_name", &A::antidetect_name));
  }
};

// The two design settings are carried as plain texts: nothing in this record parses or checks
// them, and the JSON form quotes them as strings.
struct MerchUploadSetting {
  int32_t id{};
  string name{};
  string light_design_setting{};
  string dark_design_setting{};

  static constexpr const char* table = "merch_upload_settings";
  static constexpr auto fields() {
    using M = MerchUploadSetting;
    return std::make_tuple(field("id", &M::id), field("name", &M::name),
                           field("light_design_setting", &M::light_design_setting),
                           field("dark_design_setting", &M::dark_design_setting));
  }
};

// Apart from `id`, each column may be null, so a partly filled row still reads and its gaps appear
// as `null` in the JSON.
struct MerchProductMetadata {
  int32_t id{};
  optional<int32_t> product_id{};
  // `bullet1` and `bullet2` have no underscore here, unlike the keys of MerchGenData.
  // `description` is where that record's `section` goes.
  optional<string> title{}, bullet1{}, bullet2{}, brand{}, color{}, description{}, design_link{};
  optional<int32_t> design_width{}, design_height{};

  static constexpr const char* table = "merch_product_metadata";
  static constexpr auto fields() {
    using M = MerchProductMetadata;
    return std::make_tuple(
        field("id", &M::id), field("product_id", &M::product_id), field("title", &M::title),
        field("bullet1", &M::bullet1), field("bullet2", &M::bullet2), field("brand", &M::brand),
        field("color", &M::color), field("description", &M::description),
        field("design_link", &M::design_link), field("design_width", &M::design_width),
        field("design_height", &M::design_height));
  }
};

// Only `id` is required; a row without a product id is still readable.
struct AmzProductMetadata {
  int32_t id{};
  optional<int32_t> product_id{};
  optional<string> title{}, description{}, keywords{}, sku{};
  // Five fixed columns instead of a list, so a sixth image would need a new column, a member and
  // an entry in the field table. Unused ones are null, not skipped, and the JSON has all five
  // keys.
  optional<string> image_url_1{}, image_url_2{}, image_url_3{}, image_url_4{}, image_url_5{};

  static constexpr const char* table = "amz_product_metadata";
  static constexpr auto fields() {
    using A = AmzProductMetadata;
    return std::make_tuple(
        field("id", &A::id), field("product_id", &A::product_id), field("title", &A::title),
        field("description", &A::description), field("keywords", &A::keywords),
        field("sku", &A::sku), field("image_url_1", &A::image_url_1),
        field("image_url_2", &A::image_url_2), field("image_url_3", &A::image_url_3),
        field("image_url_4", &A::image_url_4), field("image_url_5", &A::image_url_5));
  }
};

// Here `product_id` is required, unlike in the Merch, Amz and TikTok Shop records: a null fails
// the read.
struct TeepublicProductMetadata {
  int32_t id{};
  int32_t product_id{};
  // `supporting_tags` is a single text, not a list, so it needs converting from the list in
  // TeepublicGenData before it is stored.
  optional<string> title{}, description{}, main_tag{}, supporting_tags{};
  // Null, false and true stay distinct, so a row that has never had a choice stored can be told
  // from one set to false.
  optional<bool> print_on_front{}, print_on_back{};
  optional<string> color{};

  static constexpr const char* table = "teepublic_product_metadata";
  static constexpr auto fields() {
    using T = TeepublicProductMetadata;
    return std::make_tuple(
        field("id", &T::id), field("product_id", &T::product_id), field("title", &T::title),
        field("description", &T::description), field("main_tag", &T::main_tag),
        field("supporting_tags", &T::supporting_tags), field("print_on_front", &T::print_on_front),
        field("print_on_back", &T::print_on_back), field("color", &T::color));
  }
};

// As with TeePublic, the product id is required and the listing texts may be null.
struct RedbubbleProductMetadata {
  int32_t id{};
  int32_t product_id{};
  // `tags` is one text here, while RedbubbleGenData holds a list under the same name; the types do
  // not convert by themselves.
  optional<string> title{}, description{}, tags{}, color{};

  static constexpr const char* table = "redbubble_product_metadata";
  static constexpr auto fields() {
    using R = RedbubbleProductMetadata;
    return std::make_tuple(field("id", &R::id), field("product_id", &R::product_id),
                           field("title", &R::title), field("description", &R::description),
                           field("tags", &R::tags), field("color", &R::color));
  }
};

// The split between null and required differs from the other listings: the product id and title
// may be null, but the three texts below may not.
struct TiktokShopProductMetadata {
  int32_t id{};
  optional<int32_t> product_id{};
  optional<string> title{};
  // An empty text is valid in these columns, a null is not.
  string brand{}, category{}, product_description_generator{};

  static constexpr const char* table = "tiktok_shop_product_metadata";
  static constexpr auto fields() {
    using T = TiktokShopProductMetadata;
    return std::make_tuple(
        field("id", &T::id), field("product_id", &T::product_id), field("title", &T::title),
        field("brand", &T::brand), field("category", &T::category),
        field("product_description_generator", &T::product_description_generator));
  }
};

// ---- Insert records: the columns one insert writes; absent optionals are left out. ----

struct NewProduct {
  // The only required column of this insert. Being a plain string it has no absent state, so a
  // title left unset is an empty text.
  string title{};
  optional<string> description{}, link{};
  optional<int32_t> design_id{}, price{}, sale_price{}, regular_price{};
  optional<DateTime> created_at{}, updated_at{};
  optional<string> design_color{}, product_type{};

  // The same table as Product with fewer columns. SQLite gives a column left out of an insert its
  // declared default, or null without one, so the five flags need non-null defaults for the new
  // row to read back as a Product.
  static constexpr const char* table = "products";
  static constexpr auto fields() {
    using N = NewProduct;
    return std::make_tuple(
        field("title", &N::title), field("description", &N::description), field("link", &N::link),
        field("design_id", &N::design_id), field("price", &N::price),
        field("sale_price", &N::sale_price), field("regular_price", &N::regular_price),
        field("created_at", &N::created_at), field("updated_at", &N::updated_at),
        field("design_color", &N::design_color), field("product_type", &N::product_type));
  }
};

// Only two columns are set; the required ones of ImportProcess, such as `mockup_id` and the flags,
// are left to the table's defaults and must not end up null if the row is read back.
struct NewImportProcess {
  // Always a text on insert, although ImportProcess also accepts a null note when reading.
  string note{};
  string import_path{};

  static constexpr const char* table = "import_processes";
  static constexpr auto fields() {
    return std::make_tuple(field("note", &NewImportProcess::note),
                           field("import_path", &NewImportProcess::import_path));
  }
};

// Both ids are plain numbers without an absent state, so one left unset is 0 and not null. The row
// this insert gives is read as ProductImportProcess, which adds the `id`.
struct NewProductImportProcess {
  int32_t product_id{};
  int32_t import_process_id{};

  static constexpr const char* table = "product_import_processes";
  static constexpr auto fields() {
    return std::make_tuple(field("product_id", &NewProductImportProcess::product_id),
                           field("import_process_id", &NewProductImportProcess::import_process_id));
  }
};

// Has no `id`, which is left to the database. `product_id` must be filled in by the caller, since
// its default is 0.
struct NewImage {
  int32_t product_id{};
  string url{};
  // Left empty, it differs from an explicit false, which is bound as the integer 0.
  optional<bool> is_featured{};

  static constexpr const char* table = "images";
  static constexpr auto fields() {
    return std::make_tuple(field("product_id", &NewImage::product_id), field("url", &NewImage::url),
                           field("is_featured", &NewImage::is_featured));
  }
};

// Matches Mockup without the `id`, and has no optional members, so all seven columns carry a
// value.
struct NewMockup {
  // `crop_coordinates` and `mockup_files` take ready JSON text, as `crop_list_text` and
  // `file_list_text` make it; an empty list is the text `[]`.
  string name{}, group_name{}, background_color{}, crop_coordinates{}, mockup_files{};
  DateTime created_at{}, updated_at{};

  static constexpr const char* table = "mockups";
  static constexpr auto fields() {
    using N = NewMockup;
    return std::make_tuple(
        field("name", &N::name), field("group_name", &N::group_name),
        field("background_color", &N::background_color),
        field("crop_coordinates", &N::crop_coordinates), field("mockup_files", &N::mockup_files),
        field("created_at", &N::created_at), field("updated_at", &N::updated_at));
  }
};

// Every column of MerchUploadSetting but the `id`, all required texts.
struct NewMerchUploadSetting {
  string name{}, light_design_setting{}, dark_design_setting{};

  static constexpr const char* table = "merch_upload_settings";
  static constexpr auto fields() {
    using N = NewMerchUploadSetting;
    return std::make_tuple(field("name", &N::name),
                           field("light_design_setting", &N::light_design_setting),
                           field("dark_design_setting", &N::dark_design_setting));
  }
};

// The same columns as AiPrompt without the `id`. Nothing pairs the two tuples by position, so
// their different order does no harm, but a column added to one has to be added to the other by
// hand.
struct NewAIPrompt {
  optional<string> prompt{}, output_json_format{}, additional_info{};
  string llm{}, model{}, platform{}, name{};
  DateTime created_at{}, updated_at{};

  static constexpr const char* table = "ai_prompts";
  static constexpr auto fields() {
    using N = NewAIPrompt;
    return std::make_tuple(
        field("prompt", &N::prompt), field("output_json_format", &N::output_json_format),
        field("additional_info", &N::additional_info), field("llm", &N::llm),
        field("model", &N::model), field("platform", &N::platform), field("name", &N::name),
        field("created_at", &N::created_at), field("updated_at", &N::updated_at));
  }
};

// Unlike AntidetectProfile it has no `id`: `profile_id` is a separate column that the caller fills
// in, not the key of the new row.
struct NewAntidetectProfile {
  int32_t profile_id{};
  string name{}, antidetect_profile_id{};
  optional<string> status{};
  DateTime created_at{};
  string antidetect_name{};

  static constexpr const char* table = "antidetect_profiles";
  static constexpr auto fields() {
    using N = NewAntidetectProfile;
    return std::make_tuple(field("profile_id", &N::profile_id), field("name", &N::name),
                           field("antidetect_profile_id", &N::antidetect_profile_id),
                           field("status", &N::status), field("created_at", &N::created_at),
                           field("antidetect_name", &N::antidetect_name));
  }
};

// Has no `color`, though MerchProductMetadata reads that column, so an inserted row takes the
// table's default there.
struct NewMerchProductMetadata {
  optional<int32_t> product_id{};
  optional<string> title{}, bullet1{}, bullet2{}, brand{}, description{}, design_link{};
  // Each may be set without the other; nothing in the record ties them together.
  optional<int32_t> design_width{}, design_height{};

  static constexpr const char* table = "merch_product_metadata";
  static constexpr auto fields() {
    using N = NewMerchProductMetadata;
    return std::make_tuple(
        field("product_id", &N::product_id), field("title", &N::title),
        field("bullet1", &N::bullet1), field("bullet2", &N::bullet2), field("brand", &N::brand),
        field("description", &N::description), field("design_link", &N::design_link),
        field("design_width", &N::design_width), field("design_height", &N::design_height));
  }
};

// All members are optional, so a default record has no value to write in any column; the caller
// has to fill in at least what identifies the product.
struct NewAmzProductMetadata {
  optional<int32_t> product_id{};
  optional<string> title{}, description{}, keywords{}, sku{};
  optional<string> image_url_1{}, image_url_2{}, image_url_3{}, image_url_4{}, image_url_5{};

  static constexpr const char* table = "amz_product_metadata";
  static constexpr auto fields() {
    using N = NewAmzProductMetadata;
    return std::make_tuple(
        field("product_id", &N::product_id), field("title", &N::title),
        field("description", &N::description), field("keywords", &N::keywords),
        field("sku", &N::sku), field("image_url_1", &N::image_url_1),
        field("image_url_2", &N::image_url_2), field("image_url_3", &N::image_url_3),
        field("image_url_4", &N::image_url_4), field("image_url_5", &N::image_url_5));
  }
};

// Stricter than the record it is read back as: `product_id` is a plain number here but may be null
// in TiktokShopProductMetadata.
struct NewTiktokShopProductMetadata {
  int32_t product_id{};
  optional<string> title{};
  string brand{}, category{}, product_description_generator{};

  static constexpr const char* table = "tiktok_shop_product_metadata";
  static constexpr auto fields() {
    using N = NewTiktokShopProductMetadata;
    return std::make_tuple(
        field("product_id", &N::product_id), field("title", &N::title), field("brand", &N::brand),
        field("category", &N::category),
        field("product_description_generator", &N::product_description_generator));
  }
};

// Leaves out `print_on_front` and `print_on_back`, which TeepublicProductMetadata reads as
// optional, so a null in them is harmless to a later read.
struct NewTeepublicProductMetadata {
  int32_t product_id{};
  // `supporting_tags` is bound as one text, so a list of tags has to be turned into text first.
  optional<string> description{}, title{}, main_tag{}, supporting_tags{}, color{};

  static constexpr const char* table = "teepublic_product_metadata";
  static constexpr auto fields() {
    using N = NewTeepublicProductMetadata;
    return std::make_tuple(
        field("product_id", &N::product_id), field("description", &N::description),
        field("title", &N::title), field("main_tag", &N::main_tag),
        field("supporting_tags", &N::supporting_tags), field("color", &N::color));
  }
};

// Covers every column of RedbubbleProductMetadata but the `id`, with `description` ahead of
// `title`; the names, not the order, connect the two.
struct NewRedbubbleProductMetadata {
  int32_t product_id{};
  optional<string> description{}, title{}, tags{}, color{};

  static constexpr const char* table = "redbubble_product_metadata";
  static constexpr auto fields() {
    using N = NewRedbubbleProductMetadata;
    return std::make_tuple(field("product_id", &N::product_id),
                           field("description", &N::description), field("title", &N::title),
                           field("tags", &N::tags), field("color", &N::color));
  }
};

// Two required numbers of the same type: swapping them compiles, so set them by name.
struct NewProductTag {
  int32_t product_id{};
  int32_t tag_id{};

  static constexpr const char* table = "product_tags";
  static constexpr auto fields() {
    return std::make_tuple(field("product_id", &NewProductTag::product_id),
                           field("tag_id", &NewProductTag::tag_id));
  }
};

// The same shape as NewProductTag, for another table; both ids default to 0 when left unset.
struct NewProductCategory {
  int32_t product_id{};
  int32_t category_id{};

  static constexpr const char* table = "product_categories";
  static constexpr auto fields() {
    return std::make_tuple(field("product_id", &NewProductCategory::product_id),
                           field("category_id", &NewProductCategory::category_id));
  }
};

// A link of a product to an import process, as its insert reads it back.
struct ProductImportProcess {
  // Lists `import_process_id` before `product_id`, the reverse of NewProductImportProcess. Reading
  // goes by column name, so the difference shows only in the JSON key order.
  int32_t id{};
  int32_t import_process_id{};
  int32_t product_id{};

  static constexpr const char* table = "product_import_processes";
  static constexpr auto fields() {
    using P = ProductImportProcess;
    return std::make_tuple(field("id", &P::id), field("import_process_id", &P::import_process_id),
                           field("product_id", &P::product_id));
  }
};

// A product followed by its images. Its JSON form lists the uploaded flags in the order
// TeePublic, TikTok Shop, Merch, Redbubble.
struct ProductWithImages {
  // Its fields are written at the top level of the answer, followed by the key `images`; there is
  // no `product` key.
  Product product;
  // With no images the answer still has the key, with `[]` as its value.
  std::vector<Image> images;

  json to_json() const;
};

// The same text as dumping `to_json()`.
void write_json(JsonWriter& w, const ProductWithImages& p);

// The five totals of the product counters.
struct ProductsCount {
  // 64 bits wide, so these totals are not subject to the range check of the 32-bit columns. They
  // are required: a null result fails the read.
  int64_t total{}, total_merch_uploaded{}, total_teepublic_uploaded{}, total_tiktok_uploaded{},
      total_redbubble_uploaded{};

  // With no `table`, this record fits the result of a query whose columns are named exactly like
  // these keys; a missing name fails in `column_indexes`. Note `total_tiktok_uploaded`, while the
  // product's flag is `tiktokshop_uploaded`.
  static constexpr auto fields() {
    using P = ProductsCount;
    return std::make_tuple(field("total", &P::total),
                           field("total_merch_uploaded", &P::total_merch_uploaded),
                           field("total_teepublic_uploaded", &P::total_teepublic_uploaded),
                           field("total_tiktok_uploaded", &P::total_tiktok_uploaded),
                           field("total_redbubble_uploaded", &P::total_redbubble_uploaded));
  }
};

}  // namespace kestrune::models
