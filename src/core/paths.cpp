/*
 * Works out the user's data directory from the environment, with the password database as the last
 * resort; it only builds the path and creates nothing.
 */
#include "core/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/text.hpp"

namespace kestrune {

Result<std::filesystem::path> app_data_dir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty or relative value counts as unset, as the XDG base directory rules ask.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) return Error{"the home directory is unknown"};
    base = std::filesystem::path(home) / ".local" / "share";
  }
  auto dir = base / kIdentifier;
  if (!kestrune::is_valid_utf8(dir.string())) return Error{"the data directory is not valid UTF-8"};
  return dir;
}

}  // namespace kestrune
