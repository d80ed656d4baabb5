/*
 * Declares two kinds of import step: functions that turn a path into file lists, and functions
 * that take such lists with an open connection and answer with a number or an error.
 */
#pragma once
// Import of designs and products: one function per command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/inputs.hpp"

namespace commands::design_import {

kestrune::Result<std::vector<models::FolderFiles>> import_product_from_folder(
    std::string folder_path);
// The plain vector has no room for an error, unlike the Result of import_product_from_folder, so a
// caller sees only the list.
std::vector<models::DesignFiles> import_designs_from_file(std::string file_path);
kestrune::Result<int32_t> import_designs(db::Connection& c, std::string import_name,
                                         std::string import_path,
                                         std::vector<models::DesignFiles> design_params,
                                         std::optional<int32_t> import_process_id);
kestrune::Result<int32_t> import_products(db::Connection& c, std::string import_path,
                                          std::vector<models::FolderFiles> product_params);

}  // namespace commands::design_import
