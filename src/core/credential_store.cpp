#include "core/credential_store.hpp"

#include <libsecret/secret.h>

#include <cstdlib>
#include <string_view>

#include "core/module.hpp"

namespace kestrune::credential_store {
namespace {

// libsecret and the libraries it brings are opened on the first use of the store rather than at
// start-up, as most commands never touch a secret. These are the calls the store makes.
struct Library {
  decltype(&secret_password_lookup_sync) lookup = nullptr;
  decltype(&secret_password_store_sync) store = nullptr;
  decltype(&secret_password_clear_sync) clear = nullptr;
  decltype(&secret_password_free) free = nullptr;
  decltype(&g_bus_get_sync) bus_get = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
};

bool bind_calls(void* library, Library& calls) {
  return kestrune::bind_symbol(library, "secret_password_lookup_sync", calls.lookup) &&
         kestrune::bind_symbol(library, "secret_password_store_sync", calls.store) &&
         kestrune::bind_symbol(library, "secret_password_clear_sync", calls.clear) &&
         kestrune::bind_symbol(library, "secret_password_free", calls.free) &&
         kestrune::bind_symbol(library, "g_bus_get_sync", calls.bus_get) &&
         kestrune::bind_symbol(library, "g_object_unref", calls.object_unref);
}

// Never closed: the library keeps its connection to the session's service.
Result<const Library*> library() {
  auto calls = kestrune::system_library_calls("libsecret-1.so.0", "libsecret", &bind_calls);
  if (!calls) return Error{"credential store: " + calls.error()};
  return calls;
}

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

// libsecret's file keyring, chosen by its own variable, needs no message bus; otherwise the store
// is a service on the session bus, and without that bus there is no store to ask.
bool session_has_bus(const Library& calls) {
  const char* backend = std::getenv("SECRET_BACKEND");
  if (backend && std::string_view(backend) == "file") return true;
  GError* error = nullptr;
  GDBusConnection* bus = calls.bus_get(G_BUS_TYPE_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  if (!bus) return false;
  calls.object_unref(bus);
  return true;
}

}  // namespace

Lookup lookup(const std::string& name, Owner owner) {
  using Outcome = Lookup::Outcome;
  auto calls = library();
  if (!calls) return {Outcome::no_store, {}, calls.error()};
  GError* error = nullptr;
  const Keyring& k = keyring(owner);
  gchar* secret = (*calls)->lookup(&k.schema, nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error) {
    auto failure = take(error).message;
    return {session_has_bus(**calls) ? Outcome::failed : Outcome::no_store, {}, failure};
  }
  if (!secret) return {};
  Lookup found{Outcome::found, secret, {}};
  (*calls)->free(secret);
  return found;
}

Result<std::optional<std::string>> get(const std::string& name, Owner owner) {
  auto calls = library();
  if (!calls) return std::move(calls).take_error();
  GError* error = nullptr;
  const Keyring& k = keyring(owner);
  gchar* secret = (*calls)->lookup(&k.schema, nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error) return take(error);
  if (!secret) return std::optional<std::string>{};
  std::string value = secret;
  (*calls)->free(secret);
  return std::optional<std::string>(std::move(value));
}

Status set(const std::string& name, const std::string& secret, Owner owner) {
  auto calls = library();
  if (!calls) return std::move(calls).take_error();
  GError* error = nullptr;
  std::string label = "Kestrune: " + name;
  const Keyring& k = keyring(owner);
  gboolean ok = (*calls)->store(&k.schema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error || !ok) return take(error);
  return {};
}

Status remove(const std::string& name, Owner owner) {
  auto calls = library();
  if (!calls) return std::move(calls).take_error();
  GError* error = nullptr;
  const Keyring& k = keyring(owner);
  (*calls)->clear(&k.schema, nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error) return take(error);
  return {};
}

}  // namespace kestrune::credential_store
