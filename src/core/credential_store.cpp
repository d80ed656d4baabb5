#include "core/credential_store.hpp"

#include <libsecret/secret.h>

namespace kestrune::credential_store {
namespace {

SecretSchema make_schema(const char* name) {
  return {name,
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
}

// The schema's name is part of every search, so one owner's names never match the other's.
const SecretSchema* schema(Owner owner) {
  static const SecretSchema program = make_schema("org.kestrune.Secret");
  static const SecretSchema page = make_schema("org.kestrune.PageSecret");
  return owner == Owner::page ? &page : &program;
}

// Takes ownership of a GError and turns it into an error value.
Error take(GError* error) {
  std::string message = error && error->message ? error->message : "credential store failed";
  if (error) g_error_free(error);
  return Error{"credential store: " + message};
}

}  // namespace

Result<std::optional<std::string>> get(const std::string& name, Owner owner) {
  GError* error = nullptr;
  gchar* secret =
      secret_password_lookup_sync(schema(owner), nullptr, &error, "name", name.c_str(), nullptr);
  if (error) return take(error);
  if (!secret) return std::optional<std::string>{};
  std::string value = secret;
  secret_password_free(secret);
  return std::optional<std::string>(std::move(value));
}

Status set(const std::string& name, const std::string& secret, Owner owner) {
  GError* error = nullptr;
  std::string label = "Kestrune: " + name;
  gboolean ok =
      secret_password_store_sync(schema(owner), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                 secret.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
  if (error || !ok) return take(error);
  return {};
}

Status remove(const std::string& name, Owner owner) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(owner), nullptr, &error, "name", name.c_str(), nullptr);
  if (error) return take(error);
  return {};
}

}  // namespace kestrune::credential_store
