#include "antidetect/gpmlogin.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

#include "antidetect/json_reader.hpp"
#include "core/console.hpp"
#include "core/text.hpp"

namespace kestrune::antidetect::gpmlogin {
namespace {

using json_reader::check_record;
using json_reader::json;
using json_reader::Kind;

kestrune::Result<antidetect::StartProfile> read_start(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return std::move(v).take_error();
  if (auto checked =
          check_record(*v, "StartProfileResponse",
                       {{"success", Kind::boolean}, {"message", Kind::text}, {"data", Kind::any}});
      !checked)
    return std::move(checked).take_error();
  const json& data = (*v)["data"];
  if (auto checked = check_record(data, "GPMStartProfile",
                                  {{"remote_debugging_address", Kind::text},
                                   {"profile_id", Kind::text},
                                   {"browser_location", Kind::text},
                                   {"driver_path", Kind::text}});
      !checked)
    return std::move(checked).take_error();
  return antidetect::StartProfile{
      kestrune::erase_all(data["remote_debugging_address"].get<std::string>(), "127.0.0.1:"),
      data["driver_path"].get<std::string>()};
}

kestrune::Result<std::vector<ProfileEntry>> read_list(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return std::move(v).take_error();
  if (auto checked = check_record(
          *v, "ApiResponse",
          {{"success", Kind::boolean}, {"message", Kind::text}, {"data", Kind::array}});
      !checked)
    return std::move(checked).take_error();
  std::vector<ProfileEntry> entries;
  for (const json& item : (*v)["data"]) {
    if (auto checked = check_record(item, "ProfileItem",
                                    {{"id", Kind::text},
                                     {"name", Kind::text},
                                     {"browser_type", Kind::text},
                                     {"profile_path", Kind::text}});
        !checked)
      return std::move(checked).take_error();
    entries.push_back(
        {item["id"].get<std::string>(), item["name"].get<std::string>(), "gpm", "off"});
  }
  return entries;
}

}  // namespace

std::optional<antidetect::StartProfile> GPMLogin::start(const std::string& id) const {
  auto url = base_ + "/api/v3/profiles/start/" + encode(id);
  return start_reading_any_status(url, read_start);
}

void GPMLogin::close(const std::string& id) const {
  kestrune::best_effort(
      send("GET", base_ + "/api/v3/profiles/close/" + encode(id), kRequestTimeout),
      "closing is a courtesy: the manager's answer changes nothing here");
}

std::string GPMLogin::list_url() const {
  return base_ + "/api/v3/profiles";
}

ListAnswer GPMLogin::get_profiles() const {
  auto url = list_url();
  kestrune::print_line(url);
  return fetch_profiles(url, read_list);
}

}  // namespace kestrune::antidetect::gpmlogin
