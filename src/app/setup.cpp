#include "app/setup.hpp"

#include <cstdlib>
#include <iostream>

#include "core/console.hpp"
#include "core/text.hpp"
#include "db/connection.hpp"
#include "db/dotenv.hpp"
#include "db/migrations.hpp"
#include "net/peers.hpp"

namespace kestrune::app {

using kestrune::Error;

kestrune::Status setup_app_without_catalogue() {
  auto dir = kestrune::app_data_dir();
  if (!dir) return std::move(dir).take_error();
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return Error{"Failed to create app data directory: " + ec.message()};

  auto default_path = (*dir / kDefaultDatabaseFile).string();
  kestrune::print_line(default_path);
  // An empty value counts as unset: it would otherwise open a new empty database each time.
  const char* current = std::getenv("DATABASE_URL");
  if (!current || !*current || !kestrune::is_valid_utf8(current)) {
    setenv("DATABASE_URL", default_path.c_str(), 1);
  }
  // Test set-ups may move the outside services to loopback stand-ins; read before any worker,
  // and before ".env" is loaded: a ".env" in some parent folder, perhaps one that others can
  // write, must never send the services and the user's keys elsewhere.
  net::read_overrides_from_environment(std::cout);
  // ".env" is read only now, so it can never move the database and no thread is running yet.
  db::load_dotenv_once();
  return {};
}

kestrune::Status setup_app() {
  if (auto ready = setup_app_without_catalogue(); !ready) return ready;
  auto connection = db::establish_connection();
  if (!connection) return std::move(connection).take_error();
  auto applied = db::run_pending_migrations(*connection, db::embedded_migrations());
  if (!applied) return Error{"Failed to run migrations: " + applied.error()};
  return {};
}

}  // namespace kestrune::app
