#include <libsecret/secret.h>

#include <memory>

#include "shell/secrets.hpp"

namespace shell {

using kestrune::Error;

namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {
      "org.kestrune.Credential",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &value;
}

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// The library's message; it never contains the secret.
Error to_error(GError* raw) {
  ErrorPtr error(raw);
  return Error{std::string("credential store: ") + (error ? error->message : "unknown error")};
}

class LibsecretStore final : public SecretStore {
 public:
  kestrune::Result<std::optional<std::string>> get(const std::string& name) override {
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) return to_error(error);
    if (!found) return std::optional<std::string>();
    std::optional<std::string> value(found);
    secret_password_free(found);
    return value;
  }

  kestrune::Status set(const std::string& name, const std::string& value) override {
    GError* error = nullptr;
    std::string label = "Kestrune " + name;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                               nullptr, &error, "name", name.c_str(), nullptr);
    if (error) return to_error(error);
    return {};
  }

  kestrune::Status remove(const std::string& name) override {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) return to_error(error);
    return {};
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_system_secret_store() {
  return std::make_unique<LibsecretStore>();
}

}  // namespace shell
