/*
 * Makes the secrets players identify themselves with and checks them by hash. HashUserSecret turns
 * a secret into the form MayActFor compares, so what a player presented must be hashed before
 * asking. Both the secret and its digest leave through Hex, so their text is lower case and can be
 * compared byte for byte.
 */
#include "backend/UserSecret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace vexilora::backend {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string NewUserSecret() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop carries
  // on from got; another error throws instead of returning a partly filled secret.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    got += static_cast<std::size_t>(n);
  }
  return Hex(bytes, sizeof bytes);
}

std::string HashUserSecret(const std::string& secret) {
  // Every vote naming a player hashes its secret: the digest is looked up
  // once (a lookup takes a lock shared by every thread), and each thread
  // keeps a context of its own.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  struct Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
  };
  thread_local Context context;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!sha256 || !context.ctx || EVP_DigestInit_ex2(context.ctx, sha256, nullptr) != 1 ||
      EVP_DigestUpdate(context.ctx, secret.data(), secret.size()) != 1 ||
      EVP_DigestFinal_ex(context.ctx, digest, &size) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(digest, size);
}

bool MayActFor(const std::string& presentedHash, const std::string& storedHash, bool requireSecret) {
  if (storedHash.empty()) return !requireSecret;
  // CRYPTO_memcmp reads the same number of bytes from both strings, so unequal lengths must be
  // ruled out first.
  if (presentedHash.size() != storedHash.size()) return false;
  return CRYPTO_memcmp(presentedHash.data(), storedHash.data(), storedHash.size()) == 0;
}

}  // namespace vexilora::backend
