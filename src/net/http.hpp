#pragma once
// The one outgoing HTTP client. Every call uses its own handle; every answer that arrives is a
// status and a body, whatever the status. Only a request that cannot be sent or a reply that
// does not arrive is an error, and its text never holds the query part of the address.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace kestrune::net::http {

// A service that does not accept the connection in this time is given up on.
inline constexpr std::chrono::seconds kConnectTimeout{15};
// A reply that stalls (less than one byte a second) for this long is given up on, so a hung
// service never leaves a caller waiting forever.
inline constexpr std::chrono::seconds kStallTime{300};

// No answer any peer gives comes near this size; a longer reply fails the request with
// kReplyTooLarge instead of filling memory.
inline constexpr size_t kMaxReplyBytes = 32 * 1024 * 1024;
inline constexpr std::string_view kReplyTooLarge =
    "the reply is larger than 32 MiB and was not read";

// One part of a multipart/form-data body. A part with a file name is sent as a file upload.
struct FormPart {
  std::string name;
  std::string data;
  std::string file_name;
  std::string content_type;
  // When not empty, the part's content is the Base64 text of this regular file instead of
  // `data`, read from disk while it is sent, so memory does not grow with the file.
  std::filesystem::path base64_of_file{};
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Limit on the whole exchange; zero means none beyond the stall guard.
  std::chrono::milliseconds timeout{0};
  // When not empty, the body is this form (the client chooses the boundary) instead of `body`.
  std::vector<FormPart> form{};
  // Stop as soon as the status line has arrived: the answer has the status and no body.
  bool status_only = false;
};

struct Response {
  long status = 0;
  std::string body;
};

// Whether `text` holds a byte that no header value may carry: 0 to 8, 10 to 31 or 127.
bool has_control_character(std::string_view text);

// Refuses a header that cannot go on the wire as given: an empty name, a name with a separator,
// white space or control character, or a value with a control character other than tab.
// The text names the header, never its value.
kestrune::Status check_header(std::string_view name, std::string_view value);

kestrune::Result<Response> send(const Request& request);

// Whether any answer, of any status, arrives for a GET of `url` within `limit`: true as soon as
// its status line is in, without waiting for the rest. Only http and https addresses are
// tried, and a redirect counts as the answer (it is never followed).
bool answers(const std::string& url, std::chrono::milliseconds limit);

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
std::string percent_encode(std::string_view text);

}  // namespace kestrune::net::http
