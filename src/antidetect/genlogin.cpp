#include "antidetect/genlogin.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

#include "antidetect/json_reader.hpp"
#include "core/console.hpp"
#include "net/peers.hpp"

namespace kestrune::antidetect::genlogin {
namespace {

using json_reader::check_record;
using json_reader::json;
using json_reader::Kind;

constexpr int kRunningStatus = 2;

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

kestrune::Status check_profile_item(const json& item) {
  if (auto checked = check_record(item, "ProfileItem",
                                  {{"id", Kind::optional_integer},
                                   {"profile_data", Kind::any},
                                   {"status", Kind::integer},
                                   {"wsEndpoint", Kind::optional_text}});
      !checked)
    return checked;
  return check_record(item["profile_data"], "Profile", {{"name", Kind::text}});
}

// The frame of GenLogin's answers; `data` is checked by each reader.
kestrune::Status check_envelope(const json& v, std::string_view record) {
  return check_record(v, record,
                      {{"success", Kind::boolean},
                       {"code", Kind::text},
                       {"message", Kind::text},
                       {"data", Kind::any}});
}

kestrune::Result<json> read_detail(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return v;
  if (auto checked = check_envelope(*v, "ProfileApiResponse"); !checked)
    return std::move(checked).take_error();
  if (auto checked = check_profile_item((*v)["data"]); !checked)
    return std::move(checked).take_error();
  return v;
}

kestrune::Result<StartProfile> read_start(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return std::move(v).take_error();
  if (auto checked = check_record(*v, "StartProfileApiResponse",
                                  {{"success", Kind::boolean}, {"data", Kind::any}});
      !checked)
    return std::move(checked).take_error();
  const json& data = (*v)["data"];
  if (auto checked = check_record(data, "StartProfile",
                                  {{"port", Kind::text}, {"driver_path", Kind::optional_text}});
      !checked)
    return std::move(checked).take_error();
  StartProfile started{data["port"].get<std::string>(), std::nullopt};
  if (auto it = data.find("driver_path"); it != data.end() && it->is_string())
    started.driver_path = it->get<std::string>();
  return started;
}

kestrune::Result<std::vector<ProfileEntry>> read_list(const std::string& body) {
  auto v = json_reader::parse(body);
  if (!v) return std::move(v).take_error();
  if (auto checked = check_envelope(*v, "ApiResponse"); !checked)
    return std::move(checked).take_error();
  const json& data = (*v)["data"];
  if (auto checked =
          check_record(data, "Data", {{"items", Kind::array}, {"pagination", Kind::any}});
      !checked)
    return std::move(checked).take_error();
  std::vector<ProfileEntry> entries;
  for (const json& item : data["items"]) {
    if (auto checked = check_profile_item(item); !checked) return std::move(checked).take_error();
    auto id = item.find("id");
    bool has_id = id != item.end() && !id->is_null();
    entries.push_back({has_id ? std::to_string(id->get<int64_t>()) : "0",
                       item["profile_data"]["name"].get<std::string>(), "genlogin",
                       item["status"].get<int64_t>() == kRunningStatus ? "running" : "off"});
  }
  return entries;
}

}  // namespace

Genlogin::Genlogin() : base_(net::base(net::Peer::genlogin) + "/backend/profiles") {}

std::string Genlogin::profile_url(int64_t id) const {
  return base_ + "/" + std::to_string(id);
}

kestrune::Result<std::optional<std::string>> Genlogin::get_ws_endpoint(int64_t id) const {
  auto answer = send("GET", profile_url(id), kRequestTimeout);
  if (!answer) return std::move(answer).take_error();
  if (!is_success(answer->status)) return std::optional<std::string>{};
  auto detail = read_detail(answer->body);
  if (!detail) return std::move(detail).take_error();
  const json& data = (*detail)["data"];
  auto ws = data.find("wsEndpoint");
  if (ws == data.end() || ws->is_null()) return std::optional<std::string>{};
  return std::optional<std::string>(ws->get<std::string>());
}

std::optional<StartProfile> Genlogin::start(int64_t id) const {
  kestrune::print_line("running profile");
  if (!get_ws_endpoint(id)) return std::nullopt;
  auto answer = send("PUT", profile_url(id) + "/start", kStartTimeout);
  if (!answer) return std::nullopt;
  if (!is_success(answer->status)) {
    kestrune::print_line("failed to run");
    return std::nullopt;
  }
  auto started = read_start(answer->body);
  if (!started) return std::nullopt;
  return std::move(*started);
}

void Genlogin::stop(int64_t id) const {
  auto answer = send("PUT", profile_url(id) + "/stop", kRequestTimeout);
  if (!answer) return;
  kestrune::print_line(is_success(answer->status) ? "ok to stop" : "failed to stip");
}

std::string Genlogin::list_url() const {
  return base_ + "?limit=1000";
}

ListAnswer Genlogin::get_profiles() const {
  return fetch_profiles(list_url(), read_list);
}

}  // namespace kestrune::antidetect::genlogin
