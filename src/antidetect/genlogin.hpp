#pragma once
// The GenLogin client: one profile's detail, start and stop, and the profile list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "antidetect/manager.hpp"
#include "core/result.hpp"

namespace kestrune::antidetect::genlogin {

class Genlogin {
 public:
  Genlogin();

  // The profile's `wsEndpoint`; nothing for an error status; an error when no answer arrives or
  // the answer cannot be read.
  kestrune::Result<std::optional<std::string>> get_ws_endpoint(int64_t id) const;
  // Prints "running profile", and "failed to run" for an error status.
  std::optional<StartProfile> start(int64_t id) const;
  // Prints "ok to stop" or "failed to stip" once an answer arrives.
  void stop(int64_t id) const;
  // The first 1000 profiles; nothing when the manager cannot be reached, why when its answer
  // cannot be read (the reason is also printed).
  ListAnswer get_profiles() const;
  // The address `get_profiles` reads.
  std::string list_url() const;

 private:
  std::string profile_url(int64_t id) const;
  std::string base_;
};

}  // namespace kestrune::antidetect::genlogin
