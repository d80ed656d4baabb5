/*
 * Reads antidetect profiles through their service and asks over HTTP whether an address answers.
 * The list passes through as the service gave it, while a failed read of one row gets a prefix.
 */
#include "commands/publishing.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "models/args/publishing.hpp"
#include "net/http.hpp"
#include "services/antidetect_profile_service.hpp"

namespace kestrune::commands::publishing {

namespace profiles = services::antidetect_profile_service;

kestrune::Result<std::vector<models::AntidetectProfile>> query_antidetect_profiles(
    db::Connection& c, const models::QueryAntidetectProfilesArgs& /*args*/) {
  return profiles::get_all(c);
}

kestrune::Result<std::optional<models::AntidetectProfile>> get_antidetect_profile(
    db::Connection& c, const models::AntidetectProfileRowArgs& args) {
  auto row = profiles::get_detail(c, args.row_id);
  if (!row) return kestrune::fail("Error retrieving merch_metadata: " + row.error());
  // An empty optional reaches the caller as a success.
  return row;
}

// The interface asks whether the profile managers are running at their addresses.
constexpr std::chrono::seconds kPingTimeout{5};

bool ping(const models::PingArgs& args) {
  // The caller gets only yes or no, so the reason for a missing answer is not passed on; the wait
  // is bounded by the five seconds above.
  return net::http::answers(args.url, kPingTimeout);
}

}  // namespace kestrune::commands::publishing
