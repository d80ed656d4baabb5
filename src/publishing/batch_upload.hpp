#pragma once
// The batch upload runs: the products of one import process sent one after another to a
// marketplace through the upload server, driving a browser profile the interface has started.
// Each run ends at the end of the list, at its number of successes, or on the server's account
// limit or browser messages; a server that cannot be reached at all ends it at once with
// "Upload API Error", leaving the profile running so the interface can try again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/args/publishing.hpp"
#include "models/field.hpp"

namespace kestrune::publishing::batch_upload {

// What a run that went to its end did: the products it sent to the upload server and how many
// of them the server took, with why the last one it did not take was not taken. A run may end
// without a word from the server; this is how the interface learns that it uploaded less than
// it tried.
struct RunTally {
  int32_t tried = 0;
  int32_t uploaded = 0;
  std::optional<std::string> reason;

  static constexpr auto fields() {
    using T = RunTally;
    return std::make_tuple(models::field("tried", &T::tried),
                           models::field("uploaded", &T::uploaded),
                           models::field("reason", &T::reason));
  }
};

// Products not yet on Merch, newest first, each with its newest Merch listing and the template's
// settings text for its background class.
kestrune::Result<RunTally> to_merch(db::Connection& c, const models::MerchBatchUploadArgs& args);

// Every product of the process, newest first; those without a listing, a link or a title, or
// already on the marketplace, are passed over.
kestrune::Result<RunTally> to_teepublic(db::Connection& c, const models::BatchUploadArgs& args);
kestrune::Result<RunTally> to_redbubble(db::Connection& c, const models::BatchUploadArgs& args);

// Every product of the process with its other images and the listing to clone; no count.
kestrune::Result<RunTally> to_tiktokshop(db::Connection& c,
                                         const models::TiktokshopBatchUploadArgs& args);

// The images value of a TikTok Shop upload: each path quoted (only `"`, `\` and control
// characters escaped inside), joined with ", " and enclosed in "[" and "]".
std::string images_list(const std::vector<std::string>& paths);

}  // namespace kestrune::publishing::batch_upload
