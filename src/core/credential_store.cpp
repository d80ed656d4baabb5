#include "core/credential_store.hpp"

#include <dlfcn.h>
#include <libsecret/secret.h>

#include <mutex>

namespace kestrune::credential_store {
namespace {

// libsecret and the libraries it brings are opened on the first use of the store rather than at
// start-up, as most commands never touch a secret. These are the calls the store makes.
struct Library {
  decltype(&secret_password_lookup_sync) lookup = nullptr;
  decltype(&secret_password_store_sync) store = nullptr;
  decltype(&secret_password_clear_sync) clear = nullptr;
  decltype(&secret_password_free) free = nullptr;
};

// The loader's text for the last failure; it has none for a symbol whose value is null.
const char* load_failure() {
  const char* text = ::dlerror();
  return text ? text : "a symbol is missing";
}

template <class Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library ? ::dlsym(library, name) : nullptr);
  return function != nullptr;
}

Result<const Library*> library() {
  static std::once_flag once;
  static Library calls;
  static std::string failure;
  std::call_once(once, [] {
    // Never closed: the library keeps its connection to the session's service.
    void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!bind(library, "secret_password_lookup_sync", calls.lookup) ||
        !bind(library, "secret_password_store_sync", calls.store) ||
        !bind(library, "secret_password_clear_sync", calls.clear) ||
        !bind(library, "secret_password_free", calls.free))
      failure = std::string("credential store: cannot load libsecret: ") + load_failure();
  });
  if (!failure.empty()) return Error{failure};
  return &calls;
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

}  // namespace

Result<std::optional<std::string>> get(const std::string& name, Owner owner) {
  auto calls = library();
  if (!calls) return calls;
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
  if (!calls) return calls;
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
  if (!calls) return calls;
  GError* error = nullptr;
  const Keyring& k = keyring(owner);
  (*calls)->clear(&k.schema, nullptr, &error, k.attribute, name.c_str(), nullptr);
  if (error) return take(error);
  return {};
}

}  // namespace kestrune::credential_store
