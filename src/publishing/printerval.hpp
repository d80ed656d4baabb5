#pragma once
// The Printerval test upload: one test design sent to the seller interface as a form, with the
// seller account's token. The application carries no built-in token, file or host: all three
// come from the environment (or ".env") when the upload runs.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace kestrune::publishing::printerval {

inline constexpr const char* kTokenVariable = "KESTRUNE_PRINTERVAL_API_TOKEN";
inline constexpr const char* kDesignFileVariable = "KESTRUNE_PRINTERVAL_DESIGN_FILE";
inline constexpr const char* kSellerHostVariable = "KESTRUNE_PRINTERVAL_SELLER_HOST";

struct Settings {
  std::string printerval_api_token;
  std::string printerval_design_file;
  std::string printerval_seller_host;
};

// The three settings, or which one is missing or unusable (never the token's value).
kestrune::Result<Settings> settings_from_environment();

// A host name or IP address (IPv6 in brackets) with an optional ":port", and nothing else.
bool is_seller_host(std::string_view text);

// Sends the design named by the settings and prints the outcome: "Success: " and the answer
// body on standard output, or "Failed: " and the status on standard error. Settings that cannot
// be used are printed on standard error and nothing is sent. The failure that ended the upload
// early is answered for the caller's information only.
kestrune::Status upload_design();

}  // namespace kestrune::publishing::printerval
