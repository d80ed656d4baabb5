#include "core/credential_store.hpp"

#include <libsecret/secret.h>

namespace kestrune::credential_store {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {
      "org.kestrune.Secret",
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
  return &s;
}

// Takes ownership of a GError and turns it into an error value.
Error take(GError* error) {
  std::string message = error && error->message ? error->message : "credential store failed";
  if (error) g_error_free(error);
  return Error{"credential store: " + message};
}

}  // namespace

Result<std::optional<std::string>> get(const std::string& name) {
  GError* error = nullptr;
  gchar* secret =
      secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
  if (error) return take(error);
  if (!secret) return std::optional<std::string>{};
  std::string value = secret;
  secret_password_free(secret);
  return std::optional<std::string>(std::move(value));
}

Status set(const std::string& name, const std::string& secret) {
  GError* error = nullptr;
  std::string label = "Kestrune: " + name;
  gboolean ok =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                 nullptr, &error, "name", name.c_str(), nullptr);
  if (error || !ok) return take(error);
  return {};
}

Status remove(const std::string& name) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
  if (error) return take(error);
  return {};
}

}  // namespace kestrune::credential_store
