#pragma once
// The batch upload runs: the products of one import process sent one after another to a
// marketplace through the upload server, driving a browser profile the interface has started.
// Each run ends at the end of the list, at its number of successes, or on the server's account
// limit or browser messages; a server that cannot be reached at all ends it at once with
// "Upload API Error", leaving the profile running so the interface can try again.

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/args/publishing.hpp"

namespace kestrune::publishing::batch_upload {

// Products not yet on Merch, newest first, each with its newest Merch listing and the template's
// settings text for its background class.
kestrune::Status to_merch(db::Connection& c, const models::MerchBatchUploadArgs& args);

// Every product of the process, newest first; those without a listing, a link or a title, or
// already on the marketplace, are passed over.
kestrune::Status to_teepublic(db::Connection& c, const models::BatchUploadArgs& args);
kestrune::Status to_redbubble(db::Connection& c, const models::BatchUploadArgs& args);

// Every product of the process with its other images and the listing to clone; no count.
kestrune::Status to_tiktokshop(db::Connection& c, const models::TiktokshopBatchUploadArgs& args);

// The images value of a TikTok Shop upload: each path quoted (only `"`, `\` and control
// characters escaped inside), joined with ", " and enclosed in "[" and "]".
std::string images_list(const std::vector<std::string>& paths);

}  // namespace kestrune::publishing::batch_upload
