#include "antidetect/manager.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

#include "core/console.hpp"

namespace kestrune::antidetect {

std::string encode(std::string_view value) {
  return net::http::percent_encode(value);
}

kestrune::Result<net::http::Response> send(std::string method, std::string url,
                                           std::chrono::seconds limit) {
  return net::http::send({std::move(method), std::move(url), {}, {}, limit});
}

std::optional<antidetect::StartProfile> start_reading_any_status(const std::string& url,
                                                                 StartReader read) {
  auto answer = send("GET", url, kStartTimeout);
  if (!answer) return std::nullopt;
  kestrune::print_line("Response { url: \"" + url +
                       "\", status: " + std::to_string(answer->status) +
                       ", body bytes: " + std::to_string(answer->body.size()) + " }");
  auto started = read(answer->body);
  if (!started) {
    kestrune::print_line("error, " + started.error());
    return std::nullopt;
  }
  return std::move(*started);
}

ListAnswer fetch_profiles(const std::string& url, ListReader read) {
  auto answer = send("GET", url, kRequestTimeout);
  if (!answer) return std::nullopt;
  auto entries = read(answer->body);
  if (!entries) {
    kestrune::print_line(entries.error());
    return kestrune::fail("the profile list could not be read (HTTP " +
                          std::to_string(answer->status) + "): " + entries.error());
  }
  return entries;
}

}  // namespace kestrune::antidetect
