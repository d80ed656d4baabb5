#include "publishing/batch_upload.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>

#include "core/console.hpp"
#include "imaging/background_color.hpp"
#include "models/args/products.hpp"
#include "net/upload_server.hpp"
#include "services/antidetect_profile_service.hpp"
#include "services/import_process_service.hpp"
#include "services/listings.hpp"
#include "services/merch_upload_setting_service.hpp"
#include "services/product_images_service.hpp"
#include "services/query_products_service.hpp"
#include "services/update_product_service.hpp"

namespace kestrune::publishing::batch_upload {
namespace {

namespace upload = net::upload_server;
namespace processes = services::import_process_service;
namespace profiles = services::antidetect_profile_service;
namespace products_query = services::query_products_service;
namespace marks = services::update_product_service;

using kestrune::fail;
using models::Product;

constexpr const char* kAccountLimit = "Account đạt giới hạn";
constexpr const char* kProfileFailure = "Lỗi kết nối với Antidetect Profile";
constexpr const char* kUnreachable = "Upload API Error";
constexpr const char* kNoProducts = "Error retrieving product: ";
constexpr std::string_view kDayLimit = "Upload reached limit per day";
constexpr std::string_view kDesignLimit = "Upload reached design limit";
constexpr std::string_view kBrowserFailure = "Failed to launch browser after retries";
constexpr std::string_view kTiktokshopBrowserFailure = "Failed browser";

// What every run is given by the interface.
using Run = models::BatchRunArgs;

enum class Outcome { uploaded, not_uploaded, refused, unreachable };

struct Answer {
  Outcome outcome = Outcome::not_uploaded;
  std::string message;  // why the product was not uploaded: the server's text when it refused
};

Answer read_answer(const kestrune::Result<net::http::Response>& sent, bool tell_bad_status) {
  if (!sent) {
    if (upload::is_unreachable(sent.error())) return {Outcome::unreachable, {}};
    return {Outcome::not_uploaded, sent.error()};
  }
  if (sent->status < 200 || sent->status > 299) {
    if (tell_bad_status) std::cout << "faied call" << std::flush;
    return {Outcome::not_uploaded, "Upload server answered HTTP " + std::to_string(sent->status)};
  }
  auto body = upload::read_upload_response(sent->body);
  if (!body) return {Outcome::not_uploaded, "Upload server answer unreadable: " + body.error()};
  if (body->success) return {Outcome::uploaded, {}};
  return {Outcome::refused, std::move(body->message)};
}

// Counts one product the server was asked to take.
void count(RunTally& tally, const Answer& answer) {
  ++tally.tried;
  if (answer.outcome == Outcome::uploaded)
    ++tally.uploaded;
  else
    tally.reason = answer.message;
}

// How a run ends on the server's messages. The flag is the run's uploading mark on the import
// process; runs without one leave it empty.
struct Endings {
  std::vector<std::string_view> account_limits;
  std::string_view browser_failure;  // empty: no message ends the run as a browser failure
  std::function<void()> clear_flag = [] {};
};

// The run's answer when this outcome ends it, or nothing when the run goes on.
std::optional<kestrune::Status> ending(db::Connection& c, const Answer& answer, const Run& run,
                                       const Endings& endings) {
  if (answer.outcome == Outcome::unreachable) {
    endings.clear_flag();
    return kestrune::Status{fail(kUnreachable)};
  }
  if (answer.outcome != Outcome::refused) return std::nullopt;
  const auto& limits = endings.account_limits;
  if (std::find(limits.begin(), limits.end(), answer.message) != limits.end()) {
    endings.clear_flag();
    profiles::stop(c, run.antidetect_profile_id);
    return kestrune::Status{fail(kAccountLimit)};
  }
  if (!endings.browser_failure.empty() && answer.message == endings.browser_failure) {
    endings.clear_flag();
    return kestrune::Status{fail(kProfileFailure)};
  }
  return std::nullopt;
}

using Mark = kestrune::Status (*)(db::Connection&, const marks::Ids&, bool);

// The mark is written before the next product is sent; a second failure leaves the product's id
// on standard error, so an upload the catalogue does not show can still be found.
void mark_uploaded(db::Connection& c, Mark mark, int32_t product_id) {
  for (int attempt = 0; attempt < 2; ++attempt)
    if (mark(c, {product_id}, true)) return;
  kestrune::print_error_line("could not mark product " + std::to_string(product_id) +
                             " as uploaded");
}

std::string debug_address(const Run& run) {
  return "localhost:" + run.port;
}

kestrune::Result<RunTally> normal_end(db::Connection& c, const Run& run, const Endings& endings,
                                      RunTally tally) {
  kestrune::print_line("end loop");
  endings.clear_flag();
  profiles::stop(c, run.antidetect_profile_id);
  return tally;
}

// The loop every counted run shares: the items are sent one at a time until `wanted` have gone
// up. `send` answers nothing for an item it passes over. Each upload marks the product and counts
// toward the day; an answer that ends the run ends the loop with the run's answer.
template <class Items, class Send>
std::optional<kestrune::Status> send_until(db::Connection& c, const Run& run,
                                           const Endings& endings, const Items& items,
                                           int32_t wanted, Mark mark, RunTally& tally,
                                           Send&& send) {
  int32_t successes = 0;
  for (const auto& item : items) {
    if (successes == wanted) break;
    std::optional<std::pair<int32_t, Answer>> sent = send(item);
    if (!sent) continue;
    const auto& [product_id, answer] = *sent;
    if (answer.outcome != Outcome::unreachable) count(tally, answer);
    if (answer.outcome == Outcome::uploaded) {
      ++successes;
      mark_uploaded(c, mark, product_id);
      kestrune::best_effort(
          processes::update_upload_count(c, run.import_process_id),
          "the day's count is advisory; the upload itself is marked on the product");
      continue;
    }
    if (auto end = ending(c, answer, run, endings)) return end;
  }
  return std::nullopt;
}

// What differs between the TeePublic and the Redbubble runs.
template <class Listing>
struct Marketplace {
  kestrune::Result<models::ImportProcess> (*record_profile)(db::Connection&, int32_t,
                                                            const std::string&);
  kestrune::Result<models::ImportProcess> (*set_uploading)(db::Connection&, int32_t, bool);
  kestrune::Result<std::optional<Listing>> (*listing)(db::Connection&, int32_t);
  bool Product::*uploaded;
  Mark mark;
  std::function<kestrune::Result<net::http::Response>(const Listing&, const Product&,
                                                      const std::string& bg_color)>
      send;
  std::string_view browser_failure;
};

template <class Listing>
kestrune::Result<RunTally> run_marketplace(db::Connection& c, const Run& run,
                                           int32_t number_of_upload_product,
                                           const Marketplace<Listing>& market) {
  const int32_t id = run.import_process_id;
  kestrune::best_effort(market.record_profile(c, id, run.antidetect_profile_id),
                        "bookkeeping of the run: a failed write does not stop the uploads");
  kestrune::best_effort(processes::update_number_of_upload_product(c, id, number_of_upload_product),
                        "bookkeeping of the run: a failed write does not stop the uploads");
  auto products = products_query::get_products_by_import_process(c, id);
  if (!products) return fail(kNoProducts + products.error());
  kestrune::best_effort(market.set_uploading(c, id, true),
                        "the running mark is shown to the user only; the uploads go on without it");
  Endings endings{{kDayLimit}, market.browser_failure, [&] {
                    kestrune::best_effort(
                        market.set_uploading(c, id, false),
                        "a mark that cannot be cleared stays set until the next exit clears it");
                  }};

  RunTally tally;
  auto end = send_until(
      c, run, endings, *products, number_of_upload_product, market.mark, tally,
      [&](const auto& item) -> std::optional<std::pair<int32_t, Answer>> {
        const Product& product = item.product;
        auto listing = market.listing(c, product.id);
        if (!listing || !*listing) return std::nullopt;
        if (!product.link || product.*market.uploaded) return std::nullopt;
        auto bg_color = imaging::background_class_or_dark(product.design_color);
        if (!(*listing)->title) return std::nullopt;
        return std::pair{product.id, read_answer(market.send(**listing, product, bg_color), false)};
      });
  if (end) return std::move(*end).take_error();
  endings.clear_flag();
  profiles::stop(c, run.antidetect_profile_id);
  return tally;
}

// Inside each quoted path only what would end or break the quoted text is escaped.
std::string quoted_path(const std::string& path) {
  std::string out = "\"";
  for (unsigned char c : path) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string images_list(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted_path(paths[i]);
  }
  return out + "]";
}

kestrune::Result<RunTally> to_merch(db::Connection& c, const models::MerchBatchUploadArgs& args) {
  const Run& run = args;
  const int32_t merch_upload_setting_id = args.merch_upload_setting_id;
  const int32_t number_of_upload_product = args.number_of_upload_product;
  const int32_t id = run.import_process_id;
  kestrune::best_effort(
      processes::update_merch_uploaded_antidetect_profile_id(c, id, run.antidetect_profile_id),
      "bookkeeping of the run: a failed write does not stop the uploads");
  kestrune::print_line(std::to_string(merch_upload_setting_id));
  auto setting = services::merch_upload_setting_service::get_detail(
      c, {.merch_upload_setting_id = merch_upload_setting_id});
  if (!setting || !*setting) {
    profiles::stop(c, run.antidetect_profile_id);
    return fail("Error retrieving upload setting");
  }
  auto products = products_query::get_products_by_import_process_not_upload_merch(c, id);
  if (!products) return fail(kNoProducts + products.error());
  kestrune::best_effort(processes::update_uploading_merch(c, id, true),
                        "the running mark is shown to the user only; the uploads go on without it");
  kestrune::best_effort(processes::update_number_of_upload_product(c, id, number_of_upload_product),
                        "bookkeeping of the run: a failed write does not stop the uploads");
  kestrune::best_effort(processes::update_upload_merch_setting_id(c, id, merch_upload_setting_id),
                        "bookkeeping of the run: a failed write does not stop the uploads");
  Endings endings{{kDayLimit, kDesignLimit}, kBrowserFailure, [&c, id] {
                    kestrune::best_effort(
                        processes::update_uploading_merch(c, id, false),
                        "a mark that cannot be cleared stays set until the next exit clears it");
                  }};

  std::string previous_class;
  RunTally tally;
  auto end = send_until(
      c, run, endings, *products, number_of_upload_product, &marks::mark_uploaded_to_merch, tally,
      [&](const Product& product) -> std::optional<std::pair<int32_t, Answer>> {
        kestrune::print_line(std::to_string(product.id));
        auto metadata = services::listings::get_detail<services::listings::Merch>(c, product.id);
        if (!metadata || !*metadata) {
          kestrune::print_line("no merch_metadata");
          return std::nullopt;
        }
        const auto& listing = **metadata;
        auto bg_color = imaging::background_class_or_dark(product.design_color);
        if (!listing.title) {
          kestrune::print_line("nil title");
          return std::nullopt;
        }
        std::string reset_setting = bg_color == previous_class ? "false" : "true";
        previous_class = bg_color;
        auto sent = upload::upload_merch(
            {debug_address(run), listing.title, listing.description, listing.bullet1,
             listing.bullet2, listing.brand, bg_color,
             services::merch_upload_setting_service::setting_for(**setting, bg_color), product.link,
             run.driver_path, reset_setting});
        auto answer = read_answer(sent, true);
        if (answer.outcome == Outcome::refused) kestrune::print_line(answer.message);
        return std::pair{product.id, std::move(answer)};
      });
  if (end) return std::move(*end).take_error();
  return normal_end(c, run, endings, std::move(tally));
}

kestrune::Result<RunTally> to_teepublic(db::Connection& c, const models::BatchUploadArgs& args) {
  using Listing = models::TeepublicProductMetadata;
  const Run& run = args;
  return run_marketplace<Listing>(
      c, run, args.number_of_upload_product,
      {&processes::update_teepublic_uploaded_antidetect_profile_id,
       &processes::update_uploading_teepublic,
       &services::listings::get_detail<services::listings::Teepublic>, &Product::teepublic_uploaded,
       &marks::mark_uploaded_to_teepublic,
       [&run](const Listing& m, const Product& p, const std::string& bg_color) {
         return upload::upload_teepublic({run.antidetect_name, debug_address(run), m.title,
                                          m.description, m.main_tag, m.supporting_tags, bg_color,
                                          p.link, run.driver_path});
       },
       kBrowserFailure});
}

kestrune::Result<RunTally> to_redbubble(db::Connection& c, const models::BatchUploadArgs& args) {
  using Listing = models::RedbubbleProductMetadata;
  const Run& run = args;
  return run_marketplace<Listing>(
      c, run, args.number_of_upload_product,
      {&processes::update_redbubble_uploaded_antidetect_profile_id,
       &processes::update_uploading_redbubble,
       &services::listings::get_detail<services::listings::Redbubble>,
       &Product::redbubble_uploaded,
       &marks::mark_uploaded_to_redbubble,
       [&run](const Listing& m, const Product& p, const std::string& bg_color) {
         return upload::upload_redbubble(
             upload::RedbubbleBatchUpload{debug_address(run), m.title, m.description, m.tags,
                                          bg_color, p.link, run.driver_path});
       },
       {}});
}

kestrune::Result<RunTally> to_tiktokshop(db::Connection& c,
                                         const models::TiktokshopBatchUploadArgs& args) {
  const Run& run = args;
  const std::string& clone_url = args.clone_url;
  kestrune::best_effort(processes::update_tiktokshop_uploaded_antidetect_profile_id(
                            c, run.import_process_id, run.antidetect_profile_id),
                        "bookkeeping of the run: a failed write does not stop the uploads");
  auto products = products_query::get_products_by_import_process(c, run.import_process_id);
  if (!products) return fail(kNoProducts + products.error());
  Endings endings{{kDayLimit}, kTiktokshopBrowserFailure};

  RunTally tally;
  for (const auto& entry : *products) {
    const Product& product = entry.product;
    auto metadata = services::listings::get_detail<services::listings::TiktokShop>(c, product.id);
    if (!metadata) continue;
    bool some = metadata->has_value();
    bool to_send = some && product.link && !product.tiktokshop_uploaded;
    kestrune::print_line(std::string("some: ") + (some ? "true" : "false"));
    kestrune::print_line(std::string("tiktokshop_metadata: ") + (to_send ? "true" : "false"));
    if (!to_send) continue;
    auto images =
        services::product_images_service::get_product_images(c, {.product_id = product.id});
    if (!images) continue;
    if (!product.product_type && !images->empty())
      return fail("Product " + std::to_string(product.id) + " has no product type");
    std::vector<std::string> others;
    if (product.product_type == "design")
      for (const auto& image : *images)
        if (image.url != *product.link) others.push_back(image.url);
    const auto& listing = **metadata;
    auto sent = upload::upload_tiktokshop({run.antidetect_name, debug_address(run),
                                           listing.title.value_or(""), listing.brand,
                                           images_list(others), "", clone_url,
                                           listing.product_description_generator, run.driver_path});
    auto answer = read_answer(sent, false);
    if (answer.outcome != Outcome::unreachable) count(tally, answer);
    if (answer.outcome == Outcome::uploaded) {
      mark_uploaded(c, &marks::mark_uploaded_to_tiktokshop, product.id);
      continue;
    }
    if (auto end = ending(c, answer, run, endings)) return std::move(*end).take_error();
  }
  return normal_end(c, run, endings, std::move(tally));
}

}  // namespace kestrune::publishing::batch_upload
