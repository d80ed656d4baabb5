/*
 * Encrypts settings texts with AES-256-GCM before they are stored and decrypts them when read.
 * Both directions use one 32-byte master key, loaded on first need from the credential store or a
 * private key file and then cached for the process. A protected value is a tag followed by the
 * base64 of nonce, ciphertext and authentication tag, in that order. The column name is
 * authenticated along with the text, so both calls must be given the same name.
 */
#include "services/key_protection.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/credential_store.hpp"
#include "core/paths.hpp"

namespace services::key_protection {
namespace {

using kestrune::Error;
using MasterKey = std::array<unsigned char, 32>;

// Reading recognises a protected value by this prefix alone. If it changed, values already stored
// would be handed back still encrypted, as if they were clear text.
constexpr const char* kTag = "enc:v1:";
constexpr const char* kCredentialName = "kestrune-settings-master-key";
constexpr const char* kKeyFileName = ".settings-master-key";
// These two sizes fix the stored layout, so values written under other sizes could no longer be
// split correctly.
constexpr size_t kNonceSize = 12;
constexpr size_t kMacSize = 16;

// The size is four characters for each started group of three bytes: 32 bytes give 4 * (34 / 3) =
// 44. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
std::string base64_encode(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::vector<unsigned char>> base64_decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(3 * text.size() / 4);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here. A 44-character
  // key ending in one '=' decodes to 33 bytes and is trimmed to 32.
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

// Accepts exactly the 32 bytes AES-256 needs; bad base64 or any other length gives nothing, and
// the caller decides whether that is an error.
std::optional<MasterKey> decode_key(const std::string& text) {
  auto bytes = base64_decode(text);
  if (!bytes || bytes->size() != 32) return std::nullopt;
  MasterKey key;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

kestrune::Result<MasterKey> random_key() {
  MasterKey key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    return Error{"no random bytes for the settings key"};
  }
  return key;
}

// The key file is written whole under a temporary name and linked into place, so a second
// writer finds the first one's key instead of replacing it.
kestrune::Result<MasterKey> key_from_file() {
  auto dir = kestrune::app_data_dir();
  if (!dir) return std::move(dir).take_error();
  auto path = *dir / kKeyFileName;
  // Two rounds are enough for a lost race: the first fails to place its own key, the second reads
  // the winner's.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::ifstream in(path);
    std::string text;
    if (in && std::getline(in, text)) {
      if (auto key = decode_key(text)) return *key;
      // A damaged file is an error and is not replaced, since a new key could not decrypt what the
      // old one protected.
      return Error{"the settings key file is damaged"};
    }
    auto key = random_key();
    if (!key) return key;
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    auto temp = path;
    temp += ".tmp" + std::to_string(getpid());
    // Mode 0600 keeps the key readable by its owner alone, and the process id in the name keeps
    // two processes from writing the same temporary file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Error{"cannot write the settings key file"};
    std::string encoded = base64_encode(key->data(), key->size()) + "\n";
    bool written =
        ::write(fd, encoded.data(), encoded.size()) == static_cast<ssize_t>(encoded.size());
    // The flush comes before the link, so the final name never appears ahead of its contents. It
    // stands first in the expression so that it runs even after a short write.
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    // link() fails when the name already exists, where a rename would overwrite the other writer's
    // key.
    bool placed = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    if (placed) return *key;
    // Another writer won the race (or the write failed): read what is there.
  }
  return Error{"cannot create the settings key file"};
}

// Sources are tried in order: a usable key in the credential store, an existing key file, a new
// key placed in the store, and last a new key file.
kestrune::Result<MasterKey> load_master_key() {
  auto stored = kestrune::credential_store::get(kCredentialName);
  if (stored && *stored) {
    if (auto key = decode_key(**stored)) return *key;
  }
  auto dir = kestrune::app_data_dir();
  // An existing file is preferred to making a new key, because values may already be protected
  // with the one it holds.
  if (dir && std::filesystem::exists(*dir / kKeyFileName)) return key_from_file();
  if (stored) {
    auto key = random_key();
    if (!key) return key;
    if (kestrune::credential_store::set(kCredentialName, base64_encode(key->data(), key->size()))) {
      // Another process may have stored its own key meanwhile: the stored one wins.
      auto again = kestrune::credential_store::get(kCredentialName);
      if (again && *again) {
        if (auto winner = decode_key(**again)) return *winner;
      }
      return *key;
    }
  }
  std::cerr << "[Settings] warning: no credential store answered; the key that protects the "
               "settings is kept in a private file in the application data directory"
            << std::endl;
  return key_from_file();
}

// One master key per process, made at most once even when two first saves meet.
kestrune::Result<MasterKey> master_key() {
  static std::mutex mutex;
  static std::optional<MasterKey> cached;
  // Held during the whole load, so a second caller waits and then finds the cached key. A failure
  // is not cached; the next call tries again.
  std::lock_guard lock(mutex);
  if (cached) return *cached;
  auto key = load_master_key();
  if (key) cached = *key;
  return key;
}

struct CipherContext {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx{EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free};
};

}  // namespace

// Returns the tag and the base64 of nonce, ciphertext and authentication tag. GCM keeps the text's
// length, so 5 clear bytes become 12 + 5 + 16 = 33 bytes, or 44 characters after the prefix. Empty
// text stays empty and needs no key.
kestrune::Result<std::string> protect(const std::string& column, const std::string& clear) {
  if (clear.empty()) return std::string();
  auto key = master_key();
  if (!key) return std::move(key).take_error();
  std::vector<unsigned char> out(kNonceSize + clear.size() + kMacSize);
  // A fresh nonce for each call is essential: GCM loses its protection when one key and nonce are
  // used twice. It also makes equal texts encrypt differently.
  if (RAND_bytes(out.data(), kNonceSize) != 1) return Error{"no random bytes for a nonce"};
  CipherContext c;
  int len = 0;
  auto* body = out.data() + kNonceSize;
  // The order matters: cipher, nonce length, then key and nonce. The update without an output
  // buffer feeds the column name as authenticated data, and the tag can be fetched only after the
  // final step.
  bool ok = c.ctx &&
            EVP_EncryptInit_ex(c.ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
            EVP_CIPHER_CTX_ctrl(c.ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
            EVP_EncryptInit_ex(c.ctx.get(), nullptr, nullptr, key->data(), out.data()) &&
            EVP_EncryptUpdate(c.ctx.get(), nullptr, &len,
                              reinterpret_cast<const unsigned char*>(column.data()),
                              static_cast<int>(column.size())) &&
            EVP_EncryptUpdate(c.ctx.get(), body, &len,
                              reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<int>(clear.size())) &&
            EVP_EncryptFinal_ex(c.ctx.get(), body + len, &len) &&
            EVP_CIPHER_CTX_ctrl(c.ctx.get(), EVP_CTRL_GCM_GET_TAG, kMacSize, body + clear.size());
  if (!ok) return Error{"the key could not be protected"};
  return kTag + base64_encode(out.data(), out.size());
}

std::string reveal(const std::string& column, const std::string& stored) {
  // Text without the prefix is taken as unprotected and returned as it is.
  if (stored.rfind(kTag, 0) != 0) return stored;
  // Failures are not reported to the caller as errors: it gets empty text, the same as for an
  // empty setting, and only the warning tells them apart.
  auto fail = [&] {
    std::cerr << "[Settings] warning: the stored " << column
              << " cannot be read (its protection key is missing); it reads as empty" << std::endl;
    return std::string();
  };
  auto bytes = base64_decode(stored.substr(std::char_traits<char>::length(kTag)));
  // Anything under 28 bytes cannot hold a nonce and a tag, and the subtraction below would wrap
  // around.
  if (!bytes || bytes->size() < kNonceSize + kMacSize) return fail();
  auto key = master_key();
  if (!key) return fail();
  size_t body_size = bytes->size() - kNonceSize - kMacSize;
  std::string clear(body_size, '\0');
  CipherContext c;
  int len = 0;
  auto* body = bytes->data() + kNonceSize;
  auto* out = reinterpret_cast<unsigned char*>(clear.data());
  // The expected tag is set before the final step, which checks it. Until that succeeds the
  // decrypted bytes are unverified, so they are returned only when the whole chain holds; a
  // different key, column name or altered byte ends in failure.
  bool ok = c.ctx &&
            EVP_DecryptInit_ex(c.ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
            EVP_CIPHER_CTX_ctrl(c.ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
            EVP_DecryptInit_ex(c.ctx.get(), nullptr, nullptr, key->data(), bytes->data()) &&
            EVP_DecryptUpdate(c.ctx.get(), nullptr, &len,
                              reinterpret_cast<const unsigned char*>(column.data()),
                              static_cast<int>(column.size())) &&
            EVP_DecryptUpdate(c.ctx.get(), out, &len, body, static_cast<int>(body_size)) &&
            EVP_CIPHER_CTX_ctrl(c.ctx.get(), EVP_CTRL_GCM_SET_TAG, kMacSize, body + body_size) &&
            EVP_DecryptFinal_ex(c.ctx.get(), out + len, &len) > 0;
  return ok ? clear : fail();
}

}  // namespace services::key_protection
