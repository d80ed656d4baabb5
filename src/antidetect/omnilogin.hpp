#pragma once
// The OmniLogin client: start and stop a profile, and the profile list.

#include <optional>
#include <string>
#include <vector>

#include "antidetect/genlogin.hpp"
#include "antidetect/manager.hpp"

namespace kestrune::antidetect::omnilogin {

class Omnilogin {
 public:
  Omnilogin();

  // The answer is read whatever its status; its port loses every "localhost:" and nothing
  // else, so an address such as "127.0.0.1:9222" is passed on as it is.
  std::optional<antidetect::StartProfile> start(const std::string& id) const;
  // The answer, if any, is not looked at.
  void stop(const std::string& id) const;
  // Prints the request address first; nothing when the manager cannot be reached, why when its
  // answer cannot be read.
  ListAnswer get_profiles() const;
  // The address `get_profiles` reads.
  std::string list_url() const;

 private:
  std::string base_;
};

}  // namespace kestrune::antidetect::omnilogin
