#pragma once
// Secrets kept by the desktop's credential store (Secret Service, through libsecret), by name.

#include <optional>
#include <string>

#include "core/result.hpp"

namespace kestrune::credential_store {

// The secret stored under `name`, nothing when none is; an error when no store answers.
Result<std::optional<std::string>> get(const std::string& name);
Status set(const std::string& name, const std::string& secret);
Status remove(const std::string& name);

}  // namespace kestrune::credential_store
