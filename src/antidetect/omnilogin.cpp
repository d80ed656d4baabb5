#include "antidetect/omnilogin.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

#include "antidetect/json_reader.hpp"
#include "core/console.hpp"
#include "core/text.hpp"
#include "net/peers.hpp"

namespace kestrune::antidetect::omnilogin {
namespace {

using json_reader::check_record;
using json_reader::json;
using json_reader::Kind;

kestrune::Result<antidetect::StartProfile> read_start(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return std::move(v).take_error();
  if (auto checked =
          check_record(*v, "StartProfileResponse",
                       {{"drive_location", Kind::text}, {"remote_debug_address", Kind::text}});
      !checked)
    return std::move(checked).take_error();
  return antidetect::StartProfile{
      kestrune::erase_all((*v)["remote_debug_address"].get<std::string>(), "localhost:"),
      (*v)["drive_location"].get<std::string>()};
}

kestrune::Result<std::vector<ProfileEntry>> read_list(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return std::move(v).take_error();
  if (auto checked = check_record(*v, "ApiResponse", {{"docs", Kind::array}}); !checked)
    return std::move(checked).take_error();
  std::vector<ProfileEntry> entries;
  for (const json& item : (*v)["docs"]) {
    if (auto checked =
            check_record(item, "ProfileItem", {{"id", Kind::integer}, {"name", Kind::text}});
        !checked)
      return std::move(checked).take_error();
    entries.push_back({std::to_string(item["id"].get<int64_t>()), item["name"].get<std::string>(),
                       "omnilogin", "off"});
  }
  return entries;
}

}  // namespace

Omnilogin::Omnilogin() : base_(net::base(net::Peer::omnilogin)) {}

std::optional<antidetect::StartProfile> Omnilogin::start(const std::string& id) const {
  auto url = base_ + "/open?profile_id=" + encode(id);
  return start_reading_any_status(url, read_start);
}

void Omnilogin::stop(const std::string& id) const {
  kestrune::best_effort(send("GET", base_ + "/stop/" + encode(id), kRequestTimeout),
                        "stopping is a courtesy: the manager's answer changes nothing here");
}

std::string Omnilogin::list_url() const {
  return base_ + "/profiles";
}

ListAnswer Omnilogin::get_profiles() const {
  auto url = list_url();
  kestrune::print_line(url);
  return fetch_profiles(url, read_list);
}

}  // namespace kestrune::antidetect::omnilogin
