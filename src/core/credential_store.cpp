#include "core/credential_store.hpp"

#include <libsecret/secret.h>

namespace kestrune::credential_store {
namespace {

struct Keyring {
  SecretSchema schema;
  const char* attribute;  // the attribute that holds the name
};

Keyring make_keyring(const char* schema_name, const char* attribute) {
  return {{schema_name,
           SECRET_SCHEMA_NONE,
           {{attribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
           0,
           nullptr,
           nullptr,
           nullptr,
           nullptr,
           nullptr,
           nullptr,
           nullptr},
          attribute};
}

// Each owner names its secrets by an attribute of its own, so a search for one owner's name
// never matches the other's items, whichever keyring backend answers.
const Keyring& keyring(Owner owner) {
  static const Keyring program = make_keyring("org.kestrune.Secret", "name");
  static const Keyring page = make_keyring("org.kestrune.PageSecret", "page_name");
  return owner == Owner::page ? page : program;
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
  const Keyring& k = keyring(owner);
  gchar* secret =
      secret_password_lookup_sync(&k.schema, nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error) return take(error);
  if (!secret) return std::optional<std::string>{};
  std::string value = secret;
  secret_password_free(secret);
  return std::optional<std::string>(std::move(value));
}

Status set(const std::string& name, const std::string& secret, Owner owner) {
  GError* error = nullptr;
  std::string label = "Kestrune: " + name;
  const Keyring& k = keyring(owner);
  gboolean ok = secret_password_store_sync(&k.schema, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                           secret.c_str(), nullptr, &error, k.attribute,
                                           name.c_str(), nullptr);
  if (error || !ok) return take(error);
  return {};
}

Status remove(const std::string& name, Owner owner) {
  GError* error = nullptr;
  const Keyring& k = keyring(owner);
  secret_password_clear_sync(&k.schema, nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error) return take(error);
  return {};
}

}  // namespace kestrune::credential_store
