#pragma once
// The client of the upload server that runs beside the application on the loopback interface.
// Every call is one request whose values travel in the URL query, in the server's own key
// order, each value form-encoded; nothing goes in the body. An absent text is sent as an empty
// value. Each call is limited as a whole, so a server that stops answering frees its caller.

#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "net/http.hpp"

namespace kestrune::net::upload_server {

using Text = std::optional<std::string>;

inline constexpr std::chrono::seconds kConnectTimeout{5};
inline constexpr std::chrono::seconds kUploadTimeout{180};
inline constexpr std::chrono::seconds kTikTokShopTimeout{300};

// The answer of an upload as the batch runs read it.
struct UploadResponse {
  bool success = false;
  std::string message;
};

struct MerchUpload {
  Text remote_debug_address, title, description, bullet_1, bullet_2, brand, bg_color,
      upload_setting, design_url, driver_path, reset_setting;
};

struct TeepublicUpload {
  Text antidetect_name, remote_debug_address, title, description, main_tag, supporting_tags,
      bg_color, design_url, driver_path;
};

// The batch run sends a background colour and no manager name.
struct RedbubbleBatchUpload {
  Text remote_debug_address, title, description, tags, bg_color, design_url, driver_path;
};

// The single upload sends the manager name and no background colour.
struct RedbubbleSingleUpload {
  Text antidetect_name, remote_debug_address, title, description, tags, design_url, driver_path;
};

struct TiktokshopUpload {
  Text antidetect_name, remote_debug_address, title, brand, images, category, clone_url,
      product_description_generator, driver_path;
};

// ASCII letters, digits and "*-._" kept, space as "+", every other byte as %XX.
std::string form_encode(std::string_view value);

kestrune::Result<http::Response> connect();
// The connect answer's body as JSON, whatever its status: "Upload API Error" when no answer
// arrives, "Upload API Error: the answer is not JSON" for any other body.
kestrune::Result<nlohmann::ordered_json> connect_answer();
kestrune::Result<http::Response> upload_merch(const MerchUpload& upload);
kestrune::Result<http::Response> upload_teepublic(const TeepublicUpload& upload);
kestrune::Result<http::Response> upload_redbubble(const RedbubbleBatchUpload& upload);
kestrune::Result<http::Response> upload_redbubble(const RedbubbleSingleUpload& upload);
kestrune::Result<http::Response> upload_tiktokshop(const TiktokshopUpload& upload);
kestrune::Result<http::Response> remove_watermark(const Text& design_url);

// Whether a failed call found nothing listening at all (as opposed to a call that was sent and
// then failed or timed out).
bool is_unreachable(const std::string& failure);

// Reads an answer body as {success, message}; both members are required, others ignored.
kestrune::Result<UploadResponse> read_upload_response(std::string_view body);

}  // namespace kestrune::net::upload_server
