#pragma once
// The boundary between the HTTP client (http.cpp) and the module that holds every call into
// libcurl, kestrune-http.so beside the programs. The client loads it on the first request, so
// that work which sends none starts without libcurl and the libraries it brings. Both sides are
// built together, so the client's own request and answer types cross it.

#include <string>

#include "core/result.hpp"
#include "net/http.hpp"

namespace kestrune::net::http {

// Sends `request`, whose method and headers the client has already checked, and reads its
// answer. `certificates` (PEM text, or empty) are trusted beside the system's own.
using Transfer = kestrune::Result<Response> (*)(const Request& request,
                                                const std::string& certificates);

// What the module exports: a table of its functions, reached through one plain C entry point.
struct TransferModule {
  Transfer transfer;
};

inline constexpr const char* kTransferModule = "kestrune-http.so";
inline constexpr const char* kTransferEntry = "kestrune_http_module";

}  // namespace kestrune::net::http

extern "C" const kestrune::net::http::TransferModule* kestrune_http_module();
