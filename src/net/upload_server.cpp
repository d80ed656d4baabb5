#include "net/upload_server.hpp"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/json_text.hpp"
#include "net/peers.hpp"

namespace kestrune::net::upload_server {
namespace {

using Parameter = std::pair<std::string_view, const Text&>;

std::string query_of(std::initializer_list<Parameter> parameters) {
  std::string query;
  for (const auto& [key, value] : parameters) {
    if (!query.empty()) query += '&';
    query += key;
    query += '=';
    query += form_encode(value.value_or(""));
  }
  return query;
}

std::string address(std::string_view operation) {
  return std::string(kUploadServerBase) + "api/v1/" + std::string(operation);
}

kestrune::Result<http::Response> post(std::string_view operation, std::string query,
                                      std::chrono::seconds limit) {
  return http::send({"POST", address(operation) + "?" + query, {}, {}, limit});
}

}  // namespace

std::string form_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '*' || c == '-' || c == '.' || c == '_';
    if (kept) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

kestrune::Result<http::Response> connect() {
  return http::send({"GET", address("connect"), {}, {}, kConnectTimeout});
}

kestrune::Result<nlohmann::ordered_json> connect_answer() {
  auto answer = connect();
  if (!answer) return kestrune::fail("Upload API Error");
  auto body = kestrune::parse_json(answer->body, kestrune::RepeatedMembers::last_wins);
  if (!body) return kestrune::fail("Upload API Error: the answer is not JSON");
  return body;
}

kestrune::Result<http::Response> upload_merch(const MerchUpload& u) {
  return post("upload_merch",
              query_of({{"remote_debug_address", u.remote_debug_address},
                        {"title", u.title},
                        {"description", u.description},
                        {"bullet_1", u.bullet_1},
                        {"bullet_2", u.bullet_2},
                        {"brand", u.brand},
                        {"bg_color", u.bg_color},
                        {"upload_setting", u.upload_setting},
                        {"design_url", u.design_url},
                        {"driver_path", u.driver_path},
                        {"reset_setting", u.reset_setting}}),
              kUploadTimeout);
}

kestrune::Result<http::Response> upload_teepublic(const TeepublicUpload& u) {
  return post("upload_teepublic",
              query_of({{"antidetect_name", u.antidetect_name},
                        {"remote_debug_address", u.remote_debug_address},
                        {"title", u.title},
                        {"description", u.description},
                        {"main_tag", u.main_tag},
                        {"supporting_tags", u.supporting_tags},
                        {"bg_color", u.bg_color},
                        {"design_url", u.design_url},
                        {"driver_path", u.driver_path}}),
              kUploadTimeout);
}

kestrune::Result<http::Response> upload_redbubble(const RedbubbleBatchUpload& u) {
  return post("upload_redbubble",
              query_of({{"remote_debug_address", u.remote_debug_address},
                        {"title", u.title},
                        {"description", u.description},
                        {"tags", u.tags},
                        {"bg_color", u.bg_color},
                        {"design_url", u.design_url},
                        {"driver_path", u.driver_path}}),
              kUploadTimeout);
}

kestrune::Result<http::Response> upload_redbubble(const RedbubbleSingleUpload& u) {
  return post("upload_redbubble",
              query_of({{"antidetect_name", u.antidetect_name},
                        {"remote_debug_address", u.remote_debug_address},
                        {"title", u.title},
                        {"description", u.description},
                        {"tags", u.tags},
                        {"design_url", u.design_url},
                        {"driver_path", u.driver_path}}),
              kUploadTimeout);
}

kestrune::Result<http::Response> upload_tiktokshop(const TiktokshopUpload& u) {
  return post("upload_tiktokshop",
              query_of({{"antidetect_name", u.antidetect_name},
                        {"remote_debug_address", u.remote_debug_address},
                        {"title", u.title},
                        {"brand", u.brand},
                        {"images", u.images},
                        {"category", u.category},
                        {"clone_url", u.clone_url},
                        {"product_description_generator", u.product_description_generator},
                        {"driver_path", u.driver_path}}),
              kTikTokShopTimeout);
}

kestrune::Result<http::Response> remove_watermark(const Text& design_url) {
  return post("remove_watermark", query_of({{"design_url", design_url}}), kUploadTimeout);
}

kestrune::Result<UploadResponse> read_upload_response(std::string_view body) {
  auto parsed = kestrune::parse_json(body, kestrune::RepeatedMembers::last_wins);
  if (!parsed) return std::move(parsed).take_error();
  const auto& v = *parsed;
  if (!v.is_object()) return kestrune::fail("the upload answer is not a JSON object");
  auto success = v.find("success");
  auto message = v.find("message");
  if (success == v.end() || !success->is_boolean())
    return kestrune::fail("the upload answer has no boolean `success`");
  if (message == v.end() || !message->is_string())
    return kestrune::fail("the upload answer has no text `message`");
  return UploadResponse{success->get<bool>(), message->get<std::string>()};
}

bool is_unreachable(const std::string& failure) {
  return failure.find("Couldn't connect to server") != std::string::npos ||
         failure.find("Connection refused") != std::string::npos;
}

}  // namespace kestrune::net::upload_server
