/*
 * Keeps the table of browser profiles and forwards start, stop and list requests to the manager
 * that holds a profile. The public functions open the connection and then call the helpers
 * create_on, update_on and find_by_profile_id, which expect it to be open already. For a start or
 * stop the stored row is read first, and its manager name picks the client. A sync fetches the
 * whole list before it writes anything, then stores each entry in a transaction of its own.
 */
#include "services/antidetect_profile_service.hpp"

#include <charconv>
#include <iostream>

#include "antidetect/genlogin.hpp"
#include "antidetect/gpmlogin.hpp"
#include "antidetect/omnilogin.hpp"
#include "core/console.hpp"
#include "db/connection.hpp"
#include "models/args/publishing.hpp"
#include "models/query.hpp"
#include "net/peers.hpp"

namespace kestrune::services::antidetect_profile_service {
namespace {

using kestrune::fail;
using models::AntidetectProfile;

constexpr const char* kCreateFailure = "Error creating antidetect profile: ";
constexpr const char* kUpdateFailure = "Error updating merch metadata: ";

// These names are compared byte for byte with stored rows and with arguments, so a different
// letter case counts as another name.
constexpr std::string_view kGenlogin = "genlogin";
constexpr std::string_view kGpm = "gpm";
constexpr std::string_view kOmnilogin = "omnilogin";

db::Condition with_id(int32_t id) {
  return db::eq(AntidetectProfile::table, "id", int64_t{id});
}

db::Condition with_profile_id(const std::string& antidetect_profile_id) {
  return db::eq(AntidetectProfile::table, "antidetect_profile_id", antidetect_profile_id);
}

// An error means the query failed, an empty optional that no row matched. write_entry needs the
// two kept apart: taking a failed read for a missing row would lead it to insert.
kestrune::Result<std::optional<AntidetectProfile>> find_by_profile_id(
    db::Connection& c, const std::string& antidetect_profile_id) {
  return models::Select<AntidetectProfile>().where(with_profile_id(antidetect_profile_id)).first(c);
}

kestrune::Result<AntidetectProfile> create_on(db::Connection& c, std::string antidetect_profile_id,
                                              std::string name, std::string antidetect_name,
                                              std::optional<std::string> status) {
  // The row is filled by position, and its order is not that of the parameters: the name comes
  // before the manager's profile id. Both are strings, so swapping them would still compile.
  models::NewAntidetectProfile row{0,
                                   std::move(name),
                                   std::move(antidetect_profile_id),
                                   std::move(status),
                                   db::DateTime::now_utc(),
                                   std::move(antidetect_name)};
  auto stored = models::insert_returning<AntidetectProfile>(c, row);
  if (!stored) return fail(kCreateFailure + stored.error());
  return stored;
}

kestrune::Result<AntidetectProfile> update_on(db::Connection& c, int32_t id, std::string name,
                                              std::string antidetect_name,
                                              std::optional<std::string> status) {
  db::Update change(AntidetectProfile::table);
  // All three columns are set on every update, so an absent status does not leave the old one in
  // place. The manager's profile id is not among them; a row keeps the one it was created with.
  change.set("name", std::move(name))
      .set("antidetect_name", std::move(antidetect_name))
      .set("status", models::bind_value(status))
      .where(with_id(id));
  auto row = models::update_returning<AntidetectProfile>(c, change);
  if (!row) return fail(kUpdateFailure + row.error());
  return row;
}

// GenLogin names its profiles by number: an optional sign and decimal digits within 64 bits,
// so "+7" and "007" both mean 7. Anything else is reported and nothing is sent.
std::optional<int64_t> genlogin_id(const std::string& text) {
  std::string_view digits = text;
  // std::from_chars accepts a leading minus but no plus, so one plus is taken off first.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  int64_t value = 0;
  // Without this check "+-7" would lose its plus and then parse as -7.
  bool signed_twice = text.starts_with('+') && digits.starts_with('-');
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text has to be consumed: "7a" parses as 7 but stops before the "a" and is refused. A
  // number beyond 64 bits is refused through the error code.
  if (digits.empty() || signed_twice || error != std::errc() ||
      end != digits.data() + digits.size()) {
    kestrune::print_line("Error " + text);
    return std::nullopt;
  }
  return value;
}

antidetect::gpmlogin::GPMLogin gpm_client() {
  return antidetect::gpmlogin::GPMLogin(net::base(net::Peer::gpmlogin));
}

// The answer has two layers: an empty optional means no manager was asked or none answered, while
// a failed result inside it means an answer came that is no profile list.
antidetect::ListAnswer list_of(const std::string& antidetect_name) {
  if (antidetect_name == kGenlogin) return antidetect::genlogin::Genlogin().get_profiles();
  if (antidetect_name == kGpm) return gpm_client().get_profiles();
  if (antidetect_name == kOmnilogin) return antidetect::omnilogin::Omnilogin().get_profiles();
  return std::nullopt;
}

void report_lookup_failure() {
  kestrune::print_line("error");
}

// The lookup and the write share one immediate transaction, so two syncs running at once
// cannot both find no row and both insert one. A failed write leaves nothing behind. True when
// the entry is stored.
bool write_entry(db::Connection& c, const antidetect::ProfileEntry& entry) {
  auto lookup_failed = [] {
    report_lookup_failure();
    return false;
  };
  if (!c.open()) return lookup_failed();
  auto tx = db::Transaction::begin(c);
  if (!tx) return lookup_failed();
  // Several rows may hold the same profile id, since delete_ allows for that; only the first one
  // found is updated here.
  auto row = find_by_profile_id(c, entry.antidetect_profile_id);
  if (!row) return lookup_failed();
  // The update goes by the row's own id, not by the manager's profile id that was used to find it.
  auto written = *row ? update_on(c, (*row)->id, entry.name, entry.antidetect_name, entry.status)
                      : create_on(c, entry.antidetect_profile_id, entry.name, entry.antidetect_name,
                                  entry.status);
  // A write that failed is rolled back as the transaction ends; a commit that failed is reported
  // as a failed lookup is.
  if (!written) return false;
  // The entry counts as stored only after the commit, so the caller's tally never includes a row
  // that was rolled back.
  if (!tx->commit()) return lookup_failed();
  return true;
}

}  // namespace

kestrune::Result<std::optional<AntidetectProfile>> get_detail(db::Connection& c, int32_t id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<AntidetectProfile>().where(with_id(id)).first(c);
}

kestrune::Result<std::optional<AntidetectProfile>> get_detail_by_profile_id(
    db::Connection& c, const std::string& antidetect_profile_id) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return find_by_profile_id(c, antidetect_profile_id);
}

kestrune::Result<AntidetectProfile> create(db::Connection& c, std::string antidetect_profile_id,
                                           std::string name, std::string antidetect_name,
                                           std::optional<std::string> status) {
  // A failed open gets the same prefix as a failed insert, so callers see one form of message for
  // both.
  if (auto opened = c.open(); !opened) return fail(kCreateFailure + opened.error());
  return create_on(c, std::move(antidetect_profile_id), std::move(name), std::move(antidetect_name),
                   std::move(status));
}

kestrune::Result<AntidetectProfile> update(db::Connection& c, int32_t id, std::string name,
                                           std::string antidetect_name,
                                           std::optional<std::string> status) {
  if (auto opened = c.open(); !opened) return fail(kUpdateFailure + opened.error());
  return update_on(c, id, std::move(name), std::move(antidetect_name), std::move(status));
}

kestrune::Result<std::vector<AntidetectProfile>> get_all(db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<AntidetectProfile>().order_by_desc("created_at").all(c);
}

bool delete_(db::Connection& c, const models::AntidetectProfileIdArgs& args) {
  if (!c.open()) return false;
  // A delete that matches no row is still a success here, which is why the result depends on the
  // change count below.
  if (!db::delete_where(c, AntidetectProfile::table, with_profile_id(args.antidetect_profile_id)))
    return false;
  // The count belongs to the latest statement on the connection, so it has to be read before
  // anything else is run on it.
  return c.changes() > 0;
}

std::optional<StartProfile> start(db::Connection& c, const std::string& antidetect_profile_id,
                                  const std::string& /*antidetect_name*/) {
  auto row = get_detail_by_profile_id(c, antidetect_profile_id);
  // A failed read and a missing row end the same way: no manager is contacted.
  if (!row || !*row) return std::nullopt;
  // This refers into the row, which therefore has to outlive the comparisons below.
  const std::string& manager = (*row)->antidetect_name;
  if (manager == kOmnilogin) return antidetect::omnilogin::Omnilogin().start(antidetect_profile_id);
  if (manager == kGpm) return gpm_client().start(antidetect_profile_id);
  // Only this manager takes numeric ids, so the text is converted here and the other two receive
  // it unchanged. An id such as "abc" ends the call with nothing started.
  auto id = genlogin_id(antidetect_profile_id);
  if (!id) return std::nullopt;
  return antidetect::genlogin::Genlogin().start(*id);
}

void stop(db::Connection& c, const std::string& antidetect_profile_id) {
  auto row = get_detail_by_profile_id(c, antidetect_profile_id);
  // Nothing is reported to the caller when the row is missing or cannot be read.
  if (!row || !*row) return;
  const std::string& manager = (*row)->antidetect_name;
  if (manager == kOmnilogin) {
    antidetect::omnilogin::Omnilogin().stop(antidetect_profile_id);
  } else if (manager == kGpm) {
    gpm_client().close(antidetect_profile_id);
  } else if (manager == kGenlogin) {
    if (auto id = genlogin_id(antidetect_profile_id)) antidetect::genlogin::Genlogin().stop(*id);
  }
}

std::optional<StartProfile> restart(db::Connection& c,
                                    const models::AntidetectProfileIdArgs& args) {
  // The outcome of the stop is unknown here, so the start is attempted in any case. Each of the
  // two calls reads the row for itself.
  stop(c, args.antidetect_profile_id);
  // The manager name only fills the parameter; start ignores it and goes by the stored row.
  return start(c, args.antidetect_profile_id, std::string(kGenlogin));
}

std::optional<std::string> profile_list_url(const std::string& antidetect_name) {
  if (antidetect_name == kGenlogin) return antidetect::genlogin::Genlogin().list_url();
  if (antidetect_name == kGpm) return gpm_client().list_url();
  if (antidetect_name == kOmnilogin) return antidetect::omnilogin::Omnilogin().list_url();
  return std::nullopt;
}

kestrune::Result<std::optional<SyncedProfiles>> sync(
    db::Connection& c, const models::SyncAntidetectProfilesArgs& args) {
  // The list is fetched before any transaction begins, so the database is not locked while the
  // manager is answering.
  auto answer = list_of(args.antidetect_name);
  if (!answer) return std::optional<SyncedProfiles>{};
  // A failure is passed on before the first write, so the table stays as it was.
  if (!*answer) return std::move(*answer).take_error();
  SyncedProfiles synced;
  for (const auto& entry : **answer) {
    ++synced.listed;
    // An entry that cannot be written does not end the loop or undo the others: with 10 listed and
    // one failed write the answer is listed 10, stored 9. An empty list gives 0 and 0, which is
    // still a success.
    if (write_entry(c, entry)) ++synced.stored;
  }
  return std::optional{synced};
}

}  // namespace kestrune::services::antidetect_profile_service
