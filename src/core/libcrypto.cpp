/*
 * Hands out one table of libcrypto function pointers, filled on the first ask and shared by every
 * later one. calls() gives bind_calls to system_library_calls, which opens the library, runs the
 * binder once and keeps a failure as the answer to later asks. The free functions go through the
 * same table, which gives the context owners a deleter with a fixed address although the library
 * is not linked.
 */
#include "core/libcrypto.hpp"

#include "core/module.hpp"

namespace kestrune::libcrypto {
namespace {

bool bind_calls(void* library, Calls& c) {
  // The chain stops at the first missing symbol and leaves the later members null; calls() then
  // returns an error, so a half-filled table is not handed out.
  return bind_symbol(library, "RAND_bytes", c.rand_bytes) &&
         bind_symbol(library, "EVP_sha256", c.sha256) &&
         bind_symbol(library, "EVP_Digest", c.digest) &&
         bind_symbol(library, "EVP_MD_CTX_new", c.md_ctx_new) &&
         bind_symbol(library, "EVP_MD_CTX_free", c.md_ctx_free) &&
         bind_symbol(library, "EVP_DigestInit_ex", c.digest_init_ex) &&
         bind_symbol(library, "EVP_DigestUpdate", c.digest_update) &&
         bind_symbol(library, "EVP_DigestFinal_ex", c.digest_final_ex) &&
         bind_symbol(library, "EVP_aes_256_gcm", c.aes_256_gcm) &&
         bind_symbol(library, "EVP_CIPHER_CTX_new", c.cipher_ctx_new) &&
         bind_symbol(library, "EVP_CIPHER_CTX_free", c.cipher_ctx_free) &&
         bind_symbol(library, "EVP_CIPHER_CTX_ctrl", c.cipher_ctx_ctrl) &&
         bind_symbol(library, "EVP_EncryptInit_ex", c.encrypt_init_ex) &&
         bind_symbol(library, "EVP_EncryptUpdate", c.encrypt_update) &&
         bind_symbol(library, "EVP_EncryptFinal_ex", c.encrypt_final_ex) &&
         bind_symbol(library, "EVP_DecryptInit_ex", c.decrypt_init_ex) &&
         bind_symbol(library, "EVP_DecryptUpdate", c.decrypt_update) &&
         bind_symbol(library, "EVP_DecryptFinal_ex", c.decrypt_final_ex);
}

}  // namespace

Result<const Calls*> calls() {
  return system_library_calls(KESTRUNE_LIBCRYPTO_SONAME, "libcrypto", &bind_calls);
}

void free_md_ctx(EVP_MD_CTX* context) {
  (*calls())->md_ctx_free(context);
}

void free_cipher_ctx(EVP_CIPHER_CTX* context) {
  (*calls())->cipher_ctx_free(context);
}

}  // namespace kestrune::libcrypto
