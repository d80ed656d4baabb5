#pragma once
// Protection at rest of the AI service keys: AES-256-GCM under a random master key that the
// credential store keeps (or, where the session has no store at all, a private file in the
// application data directory). The column name is bound in as associated data, so a value
// cannot be moved to another column.

#include <optional>
#include <string>

#include "core/result.hpp"

namespace kestrune::key_protection {

// Whether a stored value is in the protected form (rather than "" or an older clear key).
bool is_protected(const std::string& stored);

// The stored form of a key: "" stays "", anything else becomes a tagged ciphertext. A new master
// key is made only when `may_make_key` says that no stored key depends on an earlier one;
// otherwise the key that protects the stored ones has to be found, or nothing is protected.
kestrune::Result<std::string> protect(const std::string& column, const std::string& clear,
                                      bool may_make_key);

// A stored value read back: the key as typed (a value without the tag, from an older file, is
// that), or why it cannot be.
struct Reading {
  enum class State {
    clear,
    // Deciphered with the master key at hand it fails: it was made under another key.
    lost,
    // Cannot be read in this process: libcrypto or the master key cannot be had just now.
    unavailable,
  };
  State state = State::clear;
  std::string text;  // the key when clear, else why it cannot be read
};
Reading reveal(const std::string& column, const std::string& stored);

// Why no key could be protected in this process, nothing when one can. Makes no key.
std::optional<std::string> why_keys_cannot_be_saved(bool may_make_key);

}  // namespace kestrune::key_protection
