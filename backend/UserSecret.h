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
// Whether a call that presented the secret hashing to presentedHash may act
// for a player whose stored hash is storedHash: the two must be equal (the
// comparison takes the same time wherever they differ). A player from before
// secrets (storedHash "") is let through unless every player must have one.
bool MayActFor(const std::string& presentedHash, const std::string& storedHash, bool requireSecret);

}  // namespace vexilora::backend
