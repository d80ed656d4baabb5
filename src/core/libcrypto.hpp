#pragma once
// libcrypto is opened on first use rather than linked: only the settings key, the duplicate
// finder and the thumbnail cache need it, and most commands use none of them. Its headers give
// the types; these are the calls the program makes.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/deleter.hpp"
#include "core/result.hpp"

namespace kestrune::libcrypto {

struct Calls {
  decltype(&::RAND_bytes) rand_bytes = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_Digest) digest = nullptr;
  decltype(&::EVP_MD_CTX_new) md_ctx_new = nullptr;
  decltype(&::EVP_MD_CTX_free) md_ctx_free = nullptr;
  decltype(&::EVP_DigestInit_ex) digest_init_ex = nullptr;
  decltype(&::EVP_DigestUpdate) digest_update = nullptr;
  decltype(&::EVP_DigestFinal_ex) digest_final_ex = nullptr;
  decltype(&::EVP_aes_256_gcm) aes_256_gcm = nullptr;
  decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new = nullptr;
  decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free = nullptr;
  decltype(&::EVP_CIPHER_CTX_ctrl) cipher_ctx_ctrl = nullptr;
  decltype(&::EVP_EncryptInit_ex) encrypt_init_ex = nullptr;
  decltype(&::EVP_EncryptUpdate) encrypt_update = nullptr;
  decltype(&::EVP_EncryptFinal_ex) encrypt_final_ex = nullptr;
  decltype(&::EVP_DecryptInit_ex) decrypt_init_ex = nullptr;
  decltype(&::EVP_DecryptUpdate) decrypt_update = nullptr;
  decltype(&::EVP_DecryptFinal_ex) decrypt_final_ex = nullptr;
};

// The calls, the library opened on the first ask; the error is "cannot load libcrypto: ...".
Result<const Calls*> calls();

// Frees a context that `calls()` made (so the library is open).
void free_md_ctx(EVP_MD_CTX* context);
void free_cipher_ctx(EVP_CIPHER_CTX* context);

using DigestContext = Unique<EVP_MD_CTX, &free_md_ctx>;
using CipherContext = Unique<EVP_CIPHER_CTX, &free_cipher_ctx>;

}  // namespace kestrune::libcrypto
