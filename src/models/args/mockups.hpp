#pragma once
// The argument records of the mockup commands. Each field table names the wire keys in the
// order they are decoded.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "models/field.hpp"
#include "models/inputs.hpp"

namespace kestrune::models {

// The arguments of `create_mockup_setting`.
struct CreateMockupSettingArgs {
  std::string name{};
  std::string background_color{};
  std::string group{};
  std::vector<CropList> crop_list{};
  std::vector<std::string> file_list{};

  static constexpr auto fields() {
    using A = CreateMockupSettingArgs;
    return std::make_tuple(field("name_value", &A::name),
                           field("background_color_value", &A::background_color),
                           field("group_str_value", &A::group), field("crop_list", &A::crop_list),
                           field("file_list", &A::file_list));
  }
};

// The arguments of `get_mockup_setting`.
struct MockupSettingIdArgs {
  int32_t mockup_id{};

  static constexpr auto fields() {
    return std::make_tuple(field("id_value", &MockupSettingIdArgs::mockup_id));
  }
};

// The arguments of `update_mockup`: the template's id, then those of `create_mockup_setting`.
struct UpdateMockupArgs : CreateMockupSettingArgs {
  int32_t mockup_id{};

  static constexpr auto fields() {
    return std::tuple_cat(std::make_tuple(field("mockup_id", &UpdateMockupArgs::mockup_id)),
                          CreateMockupSettingArgs::fields());
  }
};

// The arguments of `delete_mockup`.
struct MockupIdArgs {
  int32_t mockup_id{};

  static constexpr auto fields() {
    return std::make_tuple(field("mockup_id", &MockupIdArgs::mockup_id));
  }
};

// The arguments of `delete_image`.
struct DeleteImageArgs {
  int32_t image_id{};

  static constexpr auto fields() {
    return std::make_tuple(field("image_id", &DeleteImageArgs::image_id));
  }
};

// The arguments of `update_mockup_setting_to_import_process`.
struct UpdateMockupSettingToImportProcessArgs {
  int32_t import_process_id{};
  std::string group_name{};
  int32_t mockup_id{};
  std::string output_folder{};

  static constexpr auto fields() {
    using A = UpdateMockupSettingToImportProcessArgs;
    return std::make_tuple(field("import_process_id", &A::import_process_id),
                           field("group_name", &A::group_name), field("mockup_id", &A::mockup_id),
                           field("output_folder", &A::output_folder));
  }
};

// The arguments of `create_product_mockup`; mockup_id 0 picks a template of the group.
struct CreateProductMockupArgs {
  int32_t product_id{};
  int32_t mockup_id{};
  std::string output_path{};
  std::string mockup_group_name{};

  static constexpr auto fields() {
    using A = CreateProductMockupArgs;
    return std::make_tuple(field("product_id", &A::product_id), field("mockup_id", &A::mockup_id),
                           field("output_path", &A::output_path),
                           field("mockup_group_name", &A::mockup_group_name));
  }
};

// The arguments of `create_mockup_images_for_import_process`; mockup_id 0 picks a template of
// the group for each product.
struct CreateMockupImagesForImportProcessArgs {
  int32_t import_process_id{};
  std::string group{};
  int32_t mockup_id{};
  std::string output_path{};

  static constexpr auto fields() {
    using A = CreateMockupImagesForImportProcessArgs;
    return std::make_tuple(field("import_process_id", &A::import_process_id),
                           field("group", &A::group), field("mockup_id", &A::mockup_id),
                           field("output_path", &A::output_path));
  }
};

}  // namespace kestrune::models
