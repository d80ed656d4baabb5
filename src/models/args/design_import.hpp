#pragma once
// The argument records of the import commands, and of the commands that only decode their
// argument.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "models/field.hpp"
#include "models/inputs.hpp"

namespace kestrune::models {

// The arguments of `import_product_from_folder` and `import_product_from_gpmcrawler_output`.
struct FolderPathArgs {
  std::string folder_path{};
  static constexpr auto fields() {
    return std::make_tuple(field("folder_path", &FolderPathArgs::folder_path));
  }
};

// The arguments of `import_designs_from_file`.
struct FilePathArgs {
  std::string file_path{};
  static constexpr auto fields() {
    return std::make_tuple(field("file_path", &FilePathArgs::file_path));
  }
};

// The arguments of `import_designs`.
struct ImportDesignsArgs {
  std::string import_name{};
  std::string import_path{};
  std::vector<DesignFiles> design_params{};
  std::optional<int32_t> import_process_id{};
  static constexpr auto fields() {
    using A = ImportDesignsArgs;
    return std::make_tuple(field("import_name", &A::import_name),
                           field("import_path", &A::import_path),
                           field("design_params", &A::design_params),
                           field("import_process_id", &A::import_process_id));
  }
};

// The arguments of `import_products`.
struct ImportProductsArgs {
  std::string import_path{};
  std::vector<FolderFiles> product_params{};
  static constexpr auto fields() {
    using A = ImportProductsArgs;
    return std::make_tuple(field("import_path", &A::import_path),
                           field("product_params", &A::product_params));
  }
};

// The arguments of `query_designs` and `get_design`.
struct DesignIdArgs {
  int32_t design_id{};
  static constexpr auto fields() {
    return std::make_tuple(field("design_id", &DesignIdArgs::design_id));
  }
};

}  // namespace kestrune::models
