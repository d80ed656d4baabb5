#pragma once
// The browser profiles the application knows, and the one place where profiles are started and
// stopped: the stored row of a manager's profile id says which manager holds it. The only code
// that reads or writes `antidetect_profiles`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "antidetect/manager.hpp"
#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct AntidetectProfileIdArgs;
struct SyncAntidetectProfilesArgs;
}  // namespace kestrune::models

namespace kestrune::services::antidetect_profile_service {

using StartProfile = antidetect::StartProfile;

// The row with that id, or nothing.
kestrune::Result<std::optional<models::AntidetectProfile>> get_detail(db::Connection& c,
                                                                      int32_t id);

// The first row that holds the manager's profile id (compared as exact text), or nothing.
kestrune::Result<std::optional<models::AntidetectProfile>> get_detail_by_profile_id(
    db::Connection& c, const std::string& antidetect_profile_id);

// Stores a row with profile_id 0 and created_at now; an absent status is stored as NULL. Fails
// with "Error creating antidetect profile: " and the database's text.
kestrune::Result<models::AntidetectProfile> create(db::Connection& c,
                                                   std::string antidetect_profile_id,
                                                   std::string name, std::string antidetect_name,
                                                   std::optional<std::string> status);

// Sets the name, manager name and status of the row. Fails with "Error updating merch
// metadata: " and the database's text ("Record not found" when no row has the id).
kestrune::Result<models::AntidetectProfile> update(db::Connection& c, int32_t id, std::string name,
                                                   std::string antidetect_name,
                                                   std::optional<std::string> status);

// Every row, newest `created_at` first.
kestrune::Result<std::vector<models::AntidetectProfile>> get_all(db::Connection& c);

// Removes every row that holds the profile id; true when at least one went.
bool delete_(db::Connection& c, const models::AntidetectProfileIdArgs& args);

// Starts the profile through the manager its row names ("omnilogin", "gpm", any other name
// GenLogin); nothing without a row or when the manager does not start it. The caller's manager
// name is not consulted: the stored row decides.
std::optional<StartProfile> start(db::Connection& c, const std::string& antidetect_profile_id,
                                  const std::string& antidetect_name);

// Stops the profile through the manager its row names; unknown manager names send nothing.
void stop(db::Connection& c, const std::string& antidetect_profile_id);

// Stops the profile, so that one already running is closed, then starts it.
std::optional<StartProfile> restart(db::Connection& c, const models::AntidetectProfileIdArgs& args);

// What a sync read and stored: the profiles the manager listed and the rows written for them.
struct SyncedProfiles {
  int32_t listed = 0;
  int32_t stored = 0;

  static constexpr auto fields() {
    using S = SyncedProfiles;
    return std::make_tuple(models::field("listed", &S::listed),
                           models::field("stored", &S::stored));
  }
};

// Reads the named manager's profile list once and writes each profile into the table: a new row
// for an unknown profile id, else the row's name, manager name and status are updated. Nothing
// is deleted. Answers what it read and stored; nothing when no manager was asked (an unknown
// name) or none answered; fails with the reason when the answer is not a profile list, so the
// interface never reports a sync that stored nothing as done.
kestrune::Result<std::optional<SyncedProfiles>> sync(
    db::Connection& c, const models::SyncAntidetectProfilesArgs& args);

// The address whose answer `sync` stores for the named manager, at the base in use; nothing for
// a name `sync` does not know.
std::optional<std::string> profile_list_url(const std::string& antidetect_name);

}  // namespace kestrune::services::antidetect_profile_service
