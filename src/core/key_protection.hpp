#pragma once
// Protection at rest of the AI service keys: AES-256-GCM under a random master key that the
// credential store keeps (or, where no store answers, a private file in the application data
// directory). The column name is bound in as associated data, so a value cannot be moved to
// another column.

#include <string>

#include "core/result.hpp"

namespace kestrune::key_protection {

// The stored form of a key: "" stays "", anything else becomes a tagged ciphertext.
kestrune::Result<std::string> protect(const std::string& column, const std::string& clear);

// The key as typed. A value without the tag (from an older file) is returned unchanged; one
// that cannot be decrypted reads as "" with a warning naming only the column.
std::string reveal(const std::string& column, const std::string& stored);

}  // namespace kestrune::key_protection
