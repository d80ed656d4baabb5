#pragma once
// The page's HTTP client. It reaches the upload server only, and reports every HTTP answer as
// a status and a body: only a failed connection or a passed time-out is an error.

#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace kestrune::shell {

struct FetchRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  long timeout_ms = 30000;
};

struct FetchResponse {
  long status = 0;
  std::string body;
};

// Whether the page may reach `url`: any path under the upload server's address, nothing else.
bool is_allowed_url(const std::string& url);

kestrune::Result<FetchResponse> fetch(const FetchRequest& request);

}  // namespace kestrune::shell
