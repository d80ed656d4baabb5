#include "core/key_protection.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/base64.hpp"
#include "core/credential_store.hpp"
#include "core/libcrypto.hpp"
#include "core/paths.hpp"
#include "core/unique_fd.hpp"

namespace kestrune::key_protection {
namespace {

using kestrune::Error;
using MasterKey = std::array<unsigned char, 32>;

constexpr const char* kTag = "enc:v1:";
constexpr const char* kCredentialName = "kestrune-settings-master-key";
constexpr const char* kKeyFileName = ".settings-master-key";
constexpr const char* kLockFileName = ".settings-master-key.lock";
constexpr size_t kNonceSize = 12;
constexpr size_t kMacSize = 16;

std::string encode_key(const MasterKey& key) {
  return kestrune::base64_encode(
      std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

std::optional<MasterKey> decode_key(const std::string& text) {
  auto bytes = kestrune::base64_decode(text);
  if (!bytes || bytes->size() != std::tuple_size_v<MasterKey>) return std::nullopt;
  MasterKey key;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

kestrune::Result<MasterKey> random_key() {
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return std::move(crypto).take_error();
  MasterKey key;
  if ((*crypto)->rand_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    return Error{"no random bytes for the settings key"};
  }
  return key;
}

// Held while the master key is read or created, by every process that uses it (the window,
// the command-line runner, a second window), so that only one of them ever creates a key and all
// of them then encrypt with the key that is stored. Released when dropped.
kestrune::Result<kestrune::UniqueFd> lock_master_key(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  auto path = dir / kLockFileName;
  kestrune::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) return Error{"cannot open " + path.string() + ": " + std::strerror(errno)};
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return Error{"cannot lock " + path.string() + ": " + std::strerror(errno)};
  }
  return fd;
}

// Nothing when there is no key file.
kestrune::Result<std::optional<MasterKey>> read_key_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::optional<MasterKey>{};
  std::string text;
  std::getline(in, text);
  if (auto key = decode_key(text)) return std::optional<MasterKey>(*key);
  return Error{"the settings key file is damaged"};
}

// The key file is created whole and never replaced, so a key once written stays the key.
kestrune::Result<MasterKey> key_from_file(const std::filesystem::path& dir) {
  auto path = dir / kKeyFileName;
  auto existing = read_key_file(path);
  if (!existing) return std::move(existing).take_error();
  if (*existing) return **existing;
  auto key = random_key();
  if (!key) return key;
  auto created = kestrune::create_file_atomically(path, encode_key(*key) + "\n", 0600);
  if (!created) return Error{"cannot create the settings key file: " + created.error()};
  if (*created) return *key;
  // Someone else's file got there first: it is the key.
  auto winner = read_key_file(path);
  if (!winner) return std::move(winner).take_error();
  if (!*winner) return Error{"cannot read the settings key file"};
  return **winner;
}

// What the credential store holds after the new key was handed to it is the key, even if that is
// not the one just made.
kestrune::Result<MasterKey> store_new_key() {
  auto key = random_key();
  if (!key) return key;
  if (auto stored = kestrune::credential_store::set(kCredentialName, encode_key(*key)); !stored)
    return std::move(stored).take_error();
  auto stored = kestrune::credential_store::get(kCredentialName);
  if (!stored) return std::move(stored).take_error();
  if (!*stored) return Error{"the credential store did not keep the settings key"};
  if (auto kept = decode_key(**stored)) return *kept;
  return Error{"the settings key in the credential store is damaged"};
}

// Where a master key was looked for: the key, or where a new one would be kept.
struct Search {
  std::optional<MasterKey> key;
  bool no_store = false;      // the session has no credential store at all
  std::string store_failure;  // why, when it has none
};

// The key in the credential store, else the key file. Nothing when neither holds one; a store
// that failed, with no key file, is an error: the key may well be in it.
kestrune::Result<Search> find_master_key(const std::filesystem::path& dir) {
  using Outcome = kestrune::credential_store::Lookup::Outcome;
  auto stored = kestrune::credential_store::lookup(kCredentialName);
  if (stored.outcome == Outcome::found) {
    if (auto key = decode_key(stored.secret)) return Search{*key, false, {}};
  }
  auto file = read_key_file(dir / kKeyFileName);
  if (!file) return std::move(file).take_error();
  if (*file) return Search{**file, false, {}};
  if (stored.outcome == Outcome::failed) return Error{stored.failure};
  return Search{std::nullopt, stored.outcome == Outcome::no_store, stored.failure};
}

// Why the key that the stored keys depend on was not found.
std::string missing_key(const Search& search) {
  if (search.no_store)
    return "the key that protects the stored AI keys is kept in a credential store that this "
           "session cannot reach (" +
           search.store_failure + ")";
  return "the key that protects the stored AI keys is not in the credential store";
}

// A new key in the credential store or, only where the session has no store at all, in a new
// key file. A store that is there but failing gets no file beside it: later launches, finding
// the store again, would not look at the file.
kestrune::Result<MasterKey> make_master_key(const std::filesystem::path& dir,
                                            const Search& search) {
  if (!search.no_store) return store_new_key();
  std::cerr << "[Settings] warning: there is no credential store in this session; the key that "
               "protects the settings is kept in a private file in the application data "
               "directory"
            << std::endl;
  return key_from_file(dir);
}

// What a caller needs of the master key.
enum class Need {
  existing,           // the key that protects what is stored
  existing_or_new,    // that, else a new key for a first save
  existing_or_known,  // that, else only whether a first save could make one
};

// One master key per process, looked up (and made, where the need allows) at most once even when
// two first saves meet, while holding the lock that every process takes for it. Nothing when
// none is kept and only `existing_or_known` was asked.
kestrune::Result<std::optional<MasterKey>> master_key_for(Need need) {
  static std::mutex mutex;
  static std::optional<MasterKey> cached;
  std::lock_guard lock(mutex);
  if (cached) return cached;
  auto dir = kestrune::app_data_dir();
  if (!dir) return std::move(dir).take_error();
  auto held = lock_master_key(*dir);
  if (!held) return std::move(held).take_error();
  auto search = find_master_key(*dir);
  if (!search) return std::move(search).take_error();
  if (search->key) {
    cached = search->key;
    return cached;
  }
  if (need == Need::existing) return Error{missing_key(*search)};
  if (need == Need::existing_or_known) return std::optional<MasterKey>{};
  auto made = make_master_key(*dir, *search);
  if (!made) return std::move(made).take_error();
  cached = *made;
  return cached;
}

kestrune::Result<MasterKey> master_key(bool may_make) {
  auto key = master_key_for(may_make ? Need::existing_or_new : Need::existing);
  if (!key) return std::move(key).take_error();
  return **key;
}

}  // namespace

bool is_protected(const std::string& stored) {
  return stored.starts_with(kTag);
}

kestrune::Result<std::string> protect(const std::string& column, const std::string& clear,
                                      bool may_make_key) {
  if (clear.empty()) return std::string();
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return std::move(crypto).take_error();
  const auto& c = **crypto;
  auto key = master_key(may_make_key);
  if (!key) return std::move(key).take_error();
  std::vector<unsigned char> out(kNonceSize + clear.size() + kMacSize);
  if (c.rand_bytes(out.data(), kNonceSize) != 1) return Error{"no random bytes for a nonce"};
  kestrune::libcrypto::CipherContext ctx(c.cipher_ctx_new());
  int len = 0;
  auto* body = out.data() + kNonceSize;
  bool ok =
      ctx && c.encrypt_init_ex(ctx.get(), c.aes_256_gcm(), nullptr, nullptr, nullptr) &&
      c.cipher_ctx_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
      c.encrypt_init_ex(ctx.get(), nullptr, nullptr, key->data(), out.data()) &&
      c.encrypt_update(ctx.get(), nullptr, &len,
                       reinterpret_cast<const unsigned char*>(column.data()),
                       static_cast<int>(column.size())) &&
      c.encrypt_update(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                       static_cast<int>(clear.size())) &&
      c.encrypt_final_ex(ctx.get(), body + len, &len) &&
      c.cipher_ctx_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kMacSize, body + clear.size());
  if (!ok) return Error{"the key could not be protected"};
  return kTag + kestrune::base64_encode(
                    std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

Reading reveal(const std::string& column, const std::string& stored) {
  if (!is_protected(stored)) return {Reading::State::clear, stored};
  auto lost = [&](const char* why) {
    std::cerr << "[Settings] warning: the stored " << column
              << " cannot be read (its protection key is missing); it reads as empty" << std::endl;
    return Reading{Reading::State::lost, why};
  };
  auto unavailable = [&](const std::string& why) {
    std::cerr << "[Settings] warning: the stored " << column << " cannot be read now: " << why
              << std::endl;
    return Reading{Reading::State::unavailable, why};
  };
  auto bytes = kestrune::base64_decode(stored.substr(std::char_traits<char>::length(kTag)));
  if (!bytes || bytes->size() < kNonceSize + kMacSize) return lost("the stored value is damaged");
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return unavailable(crypto.error());
  auto key = master_key(false);
  if (!key) return unavailable(key.error());
  const auto& c = **crypto;
  size_t body_size = bytes->size() - kNonceSize - kMacSize;
  std::string clear(body_size, '\0');
  kestrune::libcrypto::CipherContext ctx(c.cipher_ctx_new());
  int len = 0;
  auto* nonce = reinterpret_cast<unsigned char*>(bytes->data());
  auto* body = nonce + kNonceSize;
  auto* out = reinterpret_cast<unsigned char*>(clear.data());
  bool ok = ctx && c.decrypt_init_ex(ctx.get(), c.aes_256_gcm(), nullptr, nullptr, nullptr) &&
            c.cipher_ctx_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
            c.decrypt_init_ex(ctx.get(), nullptr, nullptr, key->data(), nonce) &&
            c.decrypt_update(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char*>(column.data()),
                             static_cast<int>(column.size())) &&
            c.decrypt_update(ctx.get(), out, &len, body, static_cast<int>(body_size)) &&
            c.cipher_ctx_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kMacSize, body + body_size) &&
            c.decrypt_final_ex(ctx.get(), out + len, &len) > 0;
  if (!ok) return lost("it was protected under another key");
  return {Reading::State::clear, std::move(clear)};
}

std::optional<std::string> why_keys_cannot_be_saved(bool may_make_key) {
  auto crypto = kestrune::libcrypto::calls();
  if (!crypto) return crypto.error();
  auto key = master_key_for(may_make_key ? Need::existing_or_known : Need::existing);
  if (!key) return key.error();
  return std::nullopt;
}

}  // namespace kestrune::key_protection
