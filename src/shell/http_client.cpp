#include "shell/http_client.hpp"

#include "net/http.hpp"
#include "net/peers.hpp"

namespace kestrune::shell {

using kestrune::Error;

namespace {

bool has_control_or_space(const std::string& text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

bool is_allowed_url(const std::string& url) {
  const std::string base(net::kUploadServerBase);
  // The authority is fixed by the prefix; a backslash or a control character could still make a
  // parser read another host, so those are refused outright.
  return url.starts_with(base) && !has_control_or_space(url) && url.find('\\') == std::string::npos;
}

kestrune::Result<FetchResponse> fetch(const FetchRequest& request) {
  if (!is_allowed_url(request.url)) return Error{"url not allowed: " + request.url};
  if (request.method != "GET" && request.method != "POST")
    return Error{"method not allowed: " + request.method};
  // A limit of zero or less still ends the call at once rather than never.
  auto limit = std::chrono::milliseconds(request.timeout_ms > 0 ? request.timeout_ms : 1L);
  auto sent = net::http::send({request.method, request.url, request.headers,
                               request.method == "POST" ? request.body : "", limit});
  if (!sent) return std::move(sent).take_error();
  return FetchResponse{sent->status, std::move(sent->body)};
}

}  // namespace kestrune::shell
