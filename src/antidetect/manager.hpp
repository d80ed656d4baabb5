#pragma once
// What the three profile-manager clients share: their time-outs, the requests they send and the
// profile entry a manager's list turns into.

#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "models/field.hpp"
#include "net/http.hpp"

namespace kestrune::antidetect {

// Where a started browser can be driven from; every manager's start answers this.
struct StartProfile {
  std::string port;
  std::optional<std::string> driver_path;

  // Answered as {"port", "driver_path"} in that order, an absent driver path as null.
  static constexpr auto fields() {
    using S = StartProfile;
    return std::make_tuple(models::field("port", &S::port),
                           models::field("driver_path", &S::driver_path));
  }
};

}  // namespace kestrune::antidetect

namespace kestrune::antidetect {

// A start launches a browser and may take a while; every other request is quick or broken.
inline constexpr std::chrono::seconds kStartTimeout{120};
inline constexpr std::chrono::seconds kRequestTimeout{30};

// One listed profile, as the profile table stores it.
struct ProfileEntry {
  std::string antidetect_profile_id;
  std::string name;
  std::string antidetect_name;
  std::optional<std::string> status;
};

// A path segment or query value: unreserved characters kept, everything else (space included)
// as %XX, so an id reaches the manager byte for byte and cannot add path or query parts.
std::string encode(std::string_view value);

kestrune::Result<net::http::Response> send(std::string method, std::string url,
                                           std::chrono::seconds limit);

using StartReader = kestrune::Result<StartProfile> (*)(const std::string& body);
using ListReader = kestrune::Result<std::vector<ProfileEntry>> (*)(const std::string& body);

// A start whose answer is read whatever its status: one line describing the answer is printed,
// and "error, " with the reason when it is not a start record.
std::optional<StartProfile> start_reading_any_status(const std::string& url, StartReader read);

// What one list request gave: nothing when no answer arrived at all, else the listed entries or
// why the answer is not a list (its HTTP status, then the reader's text).
using ListAnswer = std::optional<kestrune::Result<std::vector<ProfileEntry>>>;

// A list request; the answer is read whatever its status. The reader's text is printed on one
// line when the answer cannot be read.
ListAnswer fetch_profiles(const std::string& url, ListReader read);

}  // namespace kestrune::antidetect
