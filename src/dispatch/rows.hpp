#pragma once
// The command table, one area to a file; the table lists the areas in this order.

#include <vector>

#include "dispatch/table.hpp"

namespace kestrune::dispatch {

std::vector<CommandRow> products_commands();
std::vector<CommandRow> import_processes_commands();
std::vector<CommandRow> metadata_commands();
std::vector<CommandRow> settings_commands();
std::vector<CommandRow> design_import_commands();
std::vector<CommandRow> images_commands();
std::vector<CommandRow> mockups_commands();
std::vector<CommandRow> ai_commands();
std::vector<CommandRow> publishing_commands();

}  // namespace kestrune::dispatch
