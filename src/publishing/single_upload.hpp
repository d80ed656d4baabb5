#pragma once
// One product sent to one marketplace through the upload server, in a browser profile the call
// looks up and starts itself. The product is marked uploaded only when the server took it: an
// answer with a success status whose body is not {"success": false, ...}. The call answers null
// only for that upload; every other ending answers why, so the interface tells this upload's
// outcome and never one read from a mark an earlier upload left: the step that ended it before
// anything was sent ("cannot find merch metadata", "cannot start antidetect profile", ...), the
// server's status with the start of its text, or its refusal message. Lines printed on the way
// trace the steps as before.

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
