#include <memory>

#include "core/credential_store.hpp"
#include "shell/secrets.hpp"

namespace shell {
namespace {

// The session keyring, shared with the back end's own secrets.
class LibsecretStore final : public SecretStore {
 public:
  kestrune::Result<std::optional<std::string>> get(const std::string& name) override {
    return kestrune::credential_store::get(name);
  }
  kestrune::Status set(const std::string& name, const std::string& value) override {
    return kestrune::credential_store::set(name, value);
  }
  kestrune::Status remove(const std::string& name) override {
    return kestrune::credential_store::remove(name);
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_system_secret_store() {
  return std::make_unique<LibsecretStore>();
}

}  // namespace shell
