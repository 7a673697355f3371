#pragma once
// The server's secrets: password hashes (Argon2id), random tokens that are stored only as their
// SHA-256, and the HMAC that signs file keys. Everything here is libsodium.
#include <cstdint>
#include <string>
#include <string_view>

namespace vxserver {

/// How hard a password hash is to compute. The defaults are libsodium's interactive limits;
/// tests use the minimum so that a sign-up costs microseconds.
struct PwHashCost {
  uint64_t opsLimit = 0;  // 0: crypto_pwhash_OPSLIMIT_INTERACTIVE
  size_t memLimit = 0;    // 0: crypto_pwhash_MEMLIMIT_INTERACTIVE
  static PwHashCost interactive();
  static PwHashCost minimum();
};

/// Initialises libsodium once; every function below calls it.
void sodiumInit();

/// The Argon2id hash of `password` in libsodium's self-describing text form.
std::string pwHash(std::string_view password, const PwHashCost &cost);
/// True when `password` matches `hash` (constant time inside libsodium).
bool pwVerify(std::string_view hash, std::string_view password);
/// True when `hash` was made with other limits than `cost` and should be made again.
bool pwNeedsRehash(std::string_view hash, const PwHashCost &cost);

/// A new token: 32 random bytes as 64 lower-case hex digits.
std::string newToken();
/// The lower-case hex SHA-256 of `text`: the only form in which a token is stored.
std::string sha256Hex(std::string_view text);
/// `n` random characters of [A-Za-z0-9].
std::string randomAlnum(size_t n);
/// A random 64-bit value (instance ids, report ids).
uint64_t randomU64();
/// 32 random bytes for a new HMAC key.
std::string newHmacKey();
/// The lower-case hex HMAC-SHA-256 of `text` under `key`.
std::string hmacHex(std::string_view key, std::string_view text);
/// Compares two texts in constant time for equal lengths.
bool equalConstTime(std::string_view a, std::string_view b);

}  // namespace vxserver
