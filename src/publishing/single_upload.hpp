#pragma once
// One product sent to one marketplace through the upload server, in a browser profile the call
// looks up and starts itself. The product is marked uploaded only when the server took it: an
// answer with a success status whose body is not {"success": false, ...}. A refusal is answered
// as the server's message, so the interface can show it and the product stays in later runs.
// Lines printed on the way trace the steps; a failure before the request ends the call quietly.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::models {
struct MerchUploadArgs;
struct SingleUploadArgs;
struct TeepublicUploadArgs;
}  // namespace kestrune::models

namespace kestrune::publishing::single_upload {

// Reads the template, the newest Merch listing and the profile row, starts the profile and sends
// the template's dark settings for bg_color "Dark" (exactly), else its light ones. The profile is
// stopped after an answer with a success status only.
kestrune::Status to_merch(db::Connection& c, const models::MerchUploadArgs& args);

// Stops the profile first (one left running is closed), then reads the listing and the row and
// starts it again. The profile is stopped after any answer of the server.
kestrune::Status to_teepublic(db::Connection& c, const models::TeepublicUploadArgs& args);

// As TeePublic without the first stop and without a background class; the profile is never
// stopped.
kestrune::Status to_redbubble(db::Connection& c, const models::SingleUploadArgs& args);

}  // namespace kestrune::publishing::single_upload
