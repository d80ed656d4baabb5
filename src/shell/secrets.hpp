#pragma once
// The credential store the page keeps secrets in, by name.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace kestrune::shell {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual kestrune::Result<std::optional<std::string>> get(const std::string& name) = 0;
  virtual kestrune::Status set(const std::string& name, const std::string& value) = 0;
  virtual kestrune::Status remove(const std::string& name) = 0;
};

// Keeps secrets for the life of the process only (the test host's store).
class MemorySecretStore final : public SecretStore {
 public:
  kestrune::Result<std::optional<std::string>> get(const std::string& name) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(name);
    if (it == values_.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  kestrune::Status set(const std::string& name, const std::string& value) override {
    std::lock_guard lock(mutex_);
    values_[name] = value;
    return {};
  }
  kestrune::Status remove(const std::string& name) override {
    std::lock_guard lock(mutex_);
    values_.erase(name);
    return {};
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

// The desktop's credential store through libsecret (the keyring of the session).
std::unique_ptr<SecretStore> make_system_secret_store();

}  // namespace kestrune::shell
