#include "publishing/printerval.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "core/console.hpp"
#include "net/http.hpp"
#include "net/peers.hpp"
#include "net/status_text.hpp"

namespace kestrune::publishing::printerval {

using kestrune::Error;

namespace {

constexpr std::string_view kDesignPath = "/api/store/design";
// The seller interface is given up on after this long, so the task always ends.
constexpr std::chrono::seconds kTimeout{120};

std::string setting(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? value : "";
}

bool is_label_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Dot-separated labels of letters, digits and inner hyphens; dotted IPv4 addresses are among them.
bool is_host_name(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  while (true) {
    auto dot = name.find('.');
    std::string_view label = name.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!is_label_character(c)) return false;
    if (dot == std::string_view::npos) return true;
    name.remove_prefix(dot + 1);
  }
}

bool is_ipv6_literal(std::string_view inside) {
  if (inside.find(':') == std::string_view::npos) return false;
  for (char c : inside) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return true;
}

net::http::Request design_request(const Settings& settings) {
  net::http::Request request;
  request.method = "POST";
  request.url = "https://" + settings.printerval_seller_host + std::string(kDesignPath);
  request.headers = {{"connect-api-token", settings.printerval_api_token}};
  request.timeout = kTimeout;
  // The interface takes the design as Base64 text, although the part is labelled a PNG image.
  // The text is made from the file while it is sent, so a large design is never held whole.
  request.form = {{"title", "New design title", "", ""},
                  {"tags", "tag1, tag2, tag3", "", ""},
                  {"templated_ids", "7,8,9", "", ""},
                  {"description", "This is a design description.", "", ""},
                  {"upload", "", "file.png", "image/png", settings.printerval_design_file}};
  return request;
}

}  // namespace

bool is_seller_host(std::string_view text) {
  std::string_view host = text;
  if (text.starts_with('[')) {
    auto close = text.find(']');
    if (close == std::string_view::npos || !is_ipv6_literal(text.substr(1, close - 1)))
      return false;
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && (!rest.starts_with(':') || !net::is_port(rest.substr(1)))) return false;
    return true;
  }
  if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
    if (!net::is_port(text.substr(colon + 1))) return false;
    host = text.substr(0, colon);
  }
  return is_host_name(host);
}

kestrune::Result<Settings> settings_from_environment() {
  Settings settings{setting(kTokenVariable), setting(kDesignFileVariable),
                    setting(kSellerHostVariable)};
  for (auto [variable, value] :
       {std::pair{kTokenVariable, &settings.printerval_api_token},
        std::pair{kDesignFileVariable, &settings.printerval_design_file},
        std::pair{kSellerHostVariable, &settings.printerval_seller_host}}) {
    if (value->empty()) return Error{std::string(variable) + " is not set"};
  }
  if (!net::http::check_header("connect-api-token", settings.printerval_api_token))
    return Error{std::string(kTokenVariable) + " holds a control character"};
  if (!is_seller_host(settings.printerval_seller_host)) {
    return Error{std::string(kSellerHostVariable) +
                 " must be a host name or IP address with an optional port"};
  }
  return settings;
}

kestrune::Status upload_design() {
  auto settings = settings_from_environment();
  if (!settings) {
    kestrune::print_error_line("Printerval: " + settings.error() + ", nothing was sent");
    return std::move(settings).take_error();
  }
  // Only a regular file: a folder reads as nothing and a pipe could keep the task waiting. A
  // file that cannot be opened fails the request before anything is sent.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(settings->printerval_design_file, ec))
    return Error{"cannot read the design file"};
  auto reply = net::http::send(design_request(*settings));
  if (!reply) return std::move(reply).take_error();
  if (reply->status >= 200 && reply->status <= 299) {
    kestrune::print_line("Success: " + reply->body);
  } else {
    kestrune::print_error_line("Failed: " + net::http::status_line(reply->status));
  }
  return {};
}

}  // namespace kestrune::publishing::printerval
