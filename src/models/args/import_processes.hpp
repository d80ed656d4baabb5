#pragma once
// The argument records of the import process (folder) commands.

#include <cstdint>
#include <string>
#include <tuple>

#include "models/field.hpp"

namespace kestrune::models {

// The arguments of `get_import_process`, `count_products_by_import_progress_id`,
// `delete_import_processes` and `get_products_by_import_process`.
struct ImportProcessIdArgs {
  int32_t import_process_id{};
  static constexpr auto fields() {
    return std::make_tuple(field("import_process_id", &ImportProcessIdArgs::import_process_id));
  }
};

// The arguments of `update_import_progress`.
struct UpdateImportProgressArgs {
  int32_t import_process_id{};
  std::string title{};
  static constexpr auto fields() {
    using A = UpdateImportProgressArgs;
    return std::make_tuple(field("import_process_id", &A::import_process_id),
                           field("title", &A::title));
  }
};

// The arguments of `delete_product_import_process`.
struct DeleteProductImportProcessArgs {
  int32_t import_process_id{};
  int32_t product_id{};
  static constexpr auto fields() {
    using A = DeleteProductImportProcessArgs;
    return std::make_tuple(field("import_process_id", &A::import_process_id),
                           field("product_id", &A::product_id));
  }
};

}  // namespace kestrune::models
