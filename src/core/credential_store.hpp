#pragma once
// Secrets kept by the desktop's credential store (Secret Service, through libsecret), by name.

#include <optional>
#include <string>

#include "core/result.hpp"

namespace kestrune::credential_store {

// Whose secret a name refers to. The page's secrets live apart from the program's own, so no
// name the page sends can reach a secret of the program's.
enum class Owner { program, page };

// The secret stored under `name`, nothing when none is; an error when no store answers.
Result<std::optional<std::string>> get(const std::string& name, Owner owner = Owner::program);

// What asking for a secret found. A session with no store at all (libsecret is not installed, or
// there is no message bus to reach a store through) is told apart from a store that is there
// but failed (locked, its service missing or not answering): only in the first can a secret
// that is kept in the store not exist.
struct Lookup {
  enum class Outcome { found, none, no_store, failed };
  Outcome outcome = Outcome::none;
  std::string secret;   // when found
  std::string failure;  // when no_store or failed
};
Lookup lookup(const std::string& name, Owner owner = Owner::program);
Status set(const std::string& name, const std::string& secret, Owner owner = Owner::program);
Status remove(const std::string& name, Owner owner = Owner::program);

}  // namespace kestrune::credential_store
