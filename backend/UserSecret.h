#pragma once

#include <string>

// Each player's secret: issued once by add_user.py, kept by the game beside
// the user id and sent back in the X-User-Secret header. The server keeps
// only its SHA-256; the secret is 256 random bits, so no slow hash is needed.
namespace vexilora::backend {

inline constexpr const char* kUserSecretHeader = "X-User-Secret";

// 32 bytes from the system's secure random source, as 64 lower-case hex digits.
std::string NewUserSecret();
// SHA-256 of the secret, as 64 lower-case hex digits.
std::string HashUserSecret(const std::string& secret);
// True when the presented secret hashes to storedHash; the comparison takes
// the same time wherever the two differ.
bool SecretMatches(const std::string& presented, const std::string& storedHash);

}  // namespace vexilora::backend
