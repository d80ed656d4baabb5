#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "core/credential_store.hpp"
#include "shell/secrets.hpp"

namespace kestrune::shell {
namespace {

namespace keyring = kestrune::credential_store;
using keyring::Owner;

// Copilot keys stored before the page's secrets had a place of their own sit among the
// program's secrets. Only these names are looked up there, so the page can read its old keys
// but never another secret of the program's.
bool is_earlier_page_name(const std::string& name) {
  static constexpr std::array<std::string_view, 5> names = {
      "copilotkey1", "copilotkey2", "copilotkey3", "copilotkey4", "copilotkey5"};
  return std::ranges::find(names, name) != names.end();
}

// The session keyring, where the page's secrets are kept apart from the program's own.
class LibsecretStore final : public SecretStore {
 public:
  kestrune::Result<std::optional<std::string>> get(const std::string& name) override {
    auto found = keyring::get(name, Owner::page);
    if (!found || *found || !is_earlier_page_name(name)) return found;
    return keyring::get(name, Owner::program);
  }
  // A new value or a removal also drops the earlier copy, which would otherwise show again.
  kestrune::Status set(const std::string& name, const std::string& value) override {
    auto stored = keyring::set(name, value, Owner::page);
    if (!stored) return stored;
    return drop_earlier_copy(name);
  }
  kestrune::Status remove(const std::string& name) override {
    auto removed = keyring::remove(name, Owner::page);
    if (!removed) return removed;
    return drop_earlier_copy(name);
  }

 private:
  static kestrune::Status drop_earlier_copy(const std::string& name) {
    return is_earlier_page_name(name) ? keyring::remove(name, Owner::program) : kestrune::Status{};
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_system_secret_store() {
  return std::make_unique<LibsecretStore>();
}

}  // namespace kestrune::shell
