#pragma once
// The Merch spreadsheet maker: a folder's CSV list of designs becomes a workbook of listing
// texts, one chat-completions request per design whose file exists.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace kestrune::models {
struct CreateMerchExcelArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::merch {

inline constexpr std::string_view kInputFileName = "products_with_design.csv";
inline constexpr std::string_view kOutputFileName = "merch.xlsx";

// One spreadsheet row, in column order.
struct MerchResponse {
  std::string title;
  std::string new_title;
  std::string bullet_1;
  std::string bullet_2;
  std::string section;
  std::string brand;
  std::string color;
  std::string file_path;
};

// Reads the folder's CSV list, asks the service for each usable row with the key, and writes the
// workbook next to the list. A row the service could not answer is reported and skipped; an
// unreadable list or workbook fails the whole run, and then no workbook is left behind.
kestrune::Status write_merch_workbook(const models::CreateMerchExcelArgs& args);

// A design title cleaned for the spreadsheet: trimmed, then line feeds, double quotes and the
// product words removed (the ends are not trimmed again).
std::string reformat_str(std::string_view text);

// Writes the header row and one row per response to a new workbook at `path`.
kestrune::Status write_to_xlsx(const std::vector<MerchResponse>& rows,
                               const std::filesystem::path& path);

}  // namespace kestrune::publishing::merch
