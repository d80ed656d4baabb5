#include "publishing/single_upload.hpp"

#include <iostream>
#include <optional>
#include <string_view>

#include "core/console.hpp"
#include "core/json_text.hpp"
#include "core/text.hpp"
#include "models/args/publishing.hpp"
#include "net/upload_server.hpp"
#include "services/antidetect_profile_service.hpp"
#include "services/listings.hpp"
#include "services/merch_upload_setting_service.hpp"
#include "services/update_product_service.hpp"

namespace kestrune::publishing::single_upload {
namespace {

namespace upload = net::upload_server;
namespace profiles = services::antidetect_profile_service;
namespace marks = services::update_product_service;

using Mark = kestrune::Status (*)(db::Connection&, const marks::Ids&, bool);

enum class StopAfter { success, any_answer, never };

void say(std::string_view line) {
  kestrune::print_line(line);
}

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

// The answer's failure for a step that ended the upload before anything was sent.
kestrune::Error not_sent(std::string why) {
  return kestrune::fail(std::move(why));
}

// How much of an error page the interface is shown; the rest says nothing more to the seller.
constexpr size_t kShownBodyBytes = 300;

// At most `limit` bytes of `text`, never ending inside a UTF-8 sequence, blanks trimmed.
std::string shown_part(std::string_view text, size_t limit) {
  if (text.size() > limit) {
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
  return kestrune::trim_white_space(text);
}

// A status outside 2xx, with the start of the server's text when it sent one.
std::string bad_status(const net::http::Response& answer) {
  std::string text = "Upload server answered HTTP " + std::to_string(answer.status);
  std::string body = shown_part(answer.body, kShownBodyBytes);
  if (!body.empty()) text += ": " + body;
  return text;
}

// The server's message when the body is a JSON object whose `success` is false.
std::optional<std::string> refusal(std::string_view body) {
  auto parsed = kestrune::parse_json(body, kestrune::RepeatedMembers::last_wins);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto success = parsed->find("success");
  if (success == parsed->end() || !success->is_boolean() || success->get<bool>())
    return std::nullopt;
  auto message = parsed->find("message");
  if (message == parsed->end() || !message->is_string() ||
      message->get_ref<const std::string&>().empty())
    return "Upload refused";
  return message->get<std::string>();
}

constexpr const char* kNoProfile = "cannot find antidetect profile";
constexpr const char* kNotStarted = "cannot start antidetect profile";

// The product's listing, or the failure `missing` after printing it.
template <class R>
kestrune::Result<R> listing(kestrune::Result<std::optional<R>> row, const std::string& missing) {
  if (!row || !*row) {
    say(missing);
    return not_sent(missing);
  }
  return std::move(**row);
}

// The row of the profile; a missing row is not printed.
kestrune::Result<models::AntidetectProfile> profile_row(db::Connection& c,
                                                        const std::string& antidetect_profile_id) {
  auto row = profiles::get_detail_by_profile_id(c, antidetect_profile_id);
  if (!row) {
    say(row.error());
    say("error find antidetect profile");
    return not_sent(kNoProfile);
  }
  if (!*row) return not_sent(kNoProfile);
  return std::move(**row);
}

std::optional<profiles::StartProfile> start(db::Connection& c,
                                            const models::AntidetectProfile& row) {
  return profiles::start(c, row.antidetect_profile_id, row.antidetect_name);
}

std::string debug_address(const profiles::StartProfile& started) {
  return "localhost:" + started.port;
}

// Marks and stops after the server's answer. Only an accepted upload answers success: a request
// that got no answer, a status outside 2xx and a refusal in the body each answer why.
kestrune::Status finish(db::Connection& c, const kestrune::Result<net::http::Response>& sent,
                        int32_t product_id, Mark mark, const std::string& antidetect_profile_id,
                        StopAfter stop) {
  if (!sent) return kestrune::fail("Upload API Error: " + sent.error());
  const bool success = is_success(sent->status);
  std::optional<std::string> refused;
  if (success) {
    kestrune::print_line("Response: " + sent->body);
    refused = refusal(sent->body);
    if (!refused)
      kestrune::best_effort(mark(c, {product_id}, true),
                            "the upload has happened; the interface reads the mark again");
  }
  if (stop == StopAfter::any_answer || (stop == StopAfter::success && success))
    profiles::stop(c, antidetect_profile_id);
  if (!success) return kestrune::fail(bad_status(*sent));
  if (refused) return kestrune::fail(std::move(*refused));
  return {};
}

}  // namespace

kestrune::Status to_merch(db::Connection& c, const models::MerchUploadArgs& args) {
  const std::string& antidetect_profile_id = args.antidetect_profile_id;
  const int32_t product_id = args.product_id;
  const std::string& bg_color = args.bg_color;
  auto setting = services::merch_upload_setting_service::get_detail(
      c, {.merch_upload_setting_id = args.merch_upload_setting_id});
  if (!setting || !*setting) return not_sent("cannot find merch upload setting");
  auto metadata = listing(services::listings::get_detail<services::listings::Merch>(c, product_id),
                          "cannot find merch metadata");
  if (!metadata) return std::move(metadata).take_error();
  auto row = profiles::get_detail_by_profile_id(c, antidetect_profile_id);
  if (!row || !*row) {
    say(kNoProfile);
    return not_sent(kNoProfile);
  }
  const auto& profile = **row;
  auto started = start(c, profile);
  say("founded antidetect profile");
  if (!started) return not_sent(kNotStarted);
  say("started antidetect profile");
  const bool dark = bg_color == "Dark";
  say(dark ? "true" : "false");
  say(bg_color);
  const auto& template_setting =
      dark ? (*setting)->dark_design_setting : (*setting)->light_design_setting;
  auto sent =
      upload::upload_merch({debug_address(*started), metadata->title, metadata->description,
                            metadata->bullet1, metadata->bullet2, metadata->brand, bg_color,
                            template_setting, args.design_url, started->driver_path, "false"});
  return finish(c, sent, product_id, marks::mark_uploaded_to_merch, profile.antidetect_profile_id,
                StopAfter::success);
}

kestrune::Status to_teepublic(db::Connection& c, const models::TeepublicUploadArgs& args) {
  const std::string& antidetect_profile_id = args.antidetect_profile_id;
  const int32_t product_id = args.product_id;
  profiles::stop(c, antidetect_profile_id);
  auto metadata =
      listing(services::listings::get_detail<services::listings::Teepublic>(c, product_id),
              "cannot find teepublic metadata");
  if (!metadata) return std::move(metadata).take_error();
  auto profile = profile_row(c, antidetect_profile_id);
  if (!profile) return std::move(profile).take_error();
  auto started = start(c, *profile);
  if (!started) return not_sent(kNotStarted);
  auto sent = upload::upload_teepublic({profile->antidetect_name, debug_address(*started),
                                        metadata->title, metadata->description, metadata->main_tag,
                                        metadata->supporting_tags, args.bg_color, args.design_url,
                                        started->driver_path});
  return finish(c, sent, product_id, marks::mark_uploaded_to_teepublic,
                profile->antidetect_profile_id, StopAfter::any_answer);
}

kestrune::Status to_redbubble(db::Connection& c, const models::SingleUploadArgs& args) {
  const std::string& antidetect_profile_id = args.antidetect_profile_id;
  const int32_t product_id = args.product_id;
  auto metadata =
      listing(services::listings::get_detail<services::listings::Redbubble>(c, product_id),
              "cannot find redbubble metadata");
  if (!metadata) return std::move(metadata).take_error();
  auto profile = profile_row(c, antidetect_profile_id);
  if (!profile) return std::move(profile).take_error();
  auto started = start(c, *profile);
  if (!started) return not_sent(kNotStarted);
  auto sent = upload::upload_redbubble(upload::RedbubbleSingleUpload{
      profile->antidetect_name, debug_address(*started), metadata->title, metadata->description,
      metadata->tags, args.design_url, started->driver_path});
  return finish(c, sent, product_id, marks::mark_uploaded_to_redbubble,
                profile->antidetect_profile_id, StopAfter::never);
}

}  // namespace kestrune::publishing::single_upload
