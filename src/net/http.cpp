/*
 * Vets an outgoing HTTP request, then passes it to a transfer function loaded from a separate
 * module. `send` is the common path: it checks method and headers before asking for the module, so
 * a malformed request fails without loading anything, and `answers` goes through it as well. The
 * function pointer and the load error are process-wide, set once and then only read.
 * `percent_encode` uses none of this.
 */
#include "net/http.hpp"

#include <cctype>
#include <mutex>
#include <string_view>

#include "core/module.hpp"
#include "net/http_transfer.hpp"
#include "net/peers.hpp"

namespace kestrune::net::http {

using kestrune::Error;

namespace {

// The module is loaded on the first request rather than at start-up: libcurl brings a few dozen
// shared libraries that catalogue work never needs.
kestrune::Result<Transfer> http_transfer() {
  static std::once_flag once;
  static Transfer transfer = nullptr;
  static std::string failure;
  // A failed load still returns normally, so it counts as the one run: later calls get the stored
  // error without another try. Threads arriving during the load wait here, which lets the statics
  // be read below without a lock.
  std::call_once(once, [] {
    auto entry = kestrune::module_entry(kTransferModule, kTransferEntry, "the HTTP client");
    if (!entry) {
      failure = entry.error();
      return;
    }
    using Entry = const TransferModule* (*)();
    transfer = reinterpret_cast<Entry>(*entry)()->transfer;
  });
  if (!transfer) return Error{failure};
  return transfer;
}

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (is_control(c) || c == ' ' || c >= 0x80) return false;
    if (std::string_view("\"(),/:;<=>?@[\\]{}").find(static_cast<char>(c)) !=
        std::string_view::npos)
      return false;
  }
  return true;
}

bool is_loopback_https(std::string_view url) {
  for (std::string_view host : {"https://127.0.0.1", "https://localhost", "https://[::1]"}) {
    if (!url.starts_with(host)) continue;
    std::string_view after = url.substr(host.size());
    if (after.empty() || after[0] == ':' || after[0] == '/') return true;
  }
  return false;
}

}  // namespace

// Tab and bytes from 0x80 up pass, so UTF-8 text is accepted; CR and LF, which could start another
// header line, are not.
bool has_control_character(std::string_view text) {
  for (unsigned char c : text)
    if (is_control(c) && c != '\t') return true;
  return false;
}

kestrune::Status check_header(std::string_view name, std::string_view value) {
  if (!is_token(name)) return Error{"a request header has an invalid name"};
  if (has_control_character(value))
    return Error{"the value of header " + std::string(name) +
                 " holds a control character and cannot be sent"};
  return {};
}

kestrune::Result<Response> send(const Request& request) {
  if (!is_token(request.method)) return Error{"invalid request method"};
  for (const auto& [name, value] : request.headers)
    if (auto refused = check_header(name, value); !refused) return std::move(refused).take_error();
  auto transfer = http_transfer();
  if (!transfer) return std::move(transfer).take_error();
  std::string certificates = is_loopback_https(request.url) ? extra_loopback_certificates() : "";
  return (*transfer)(request, certificates);
}

// Any error from `send` reads as false, a module that fails to load included.
bool answers(const std::string& url, std::chrono::milliseconds limit) {
  auto starts_with_scheme = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!starts_with_scheme("http://") && !starts_with_scheme("https://")) return false;
  Request probe{"GET", url, {}, {}, limit};
  probe.status_only = true;
  return send(probe).ok();
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up give a table index of 8 to 15 when shifted: 0xC3 becomes
  // "%C3". An existing '%' is encoded again, as "%25".
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace kestrune::net::http
