#include "vxserver/secrets.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace vxserver {

namespace {

std::string toHex(const unsigned char *bytes, size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

uint64_t opsOf(const PwHashCost &c) {
  return c.opsLimit ? c.opsLimit : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}
size_t memOf(const PwHashCost &c) {
  return c.memLimit ? c.memLimit : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

}  // namespace

PwHashCost PwHashCost::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}
PwHashCost PwHashCost::minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void sodiumInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  });
}

std::string pwHash(std::string_view password, const PwHashCost &cost) {
  sodiumInit();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), opsOf(cost), memOf(cost),
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool pwVerify(std::string_view hash, std::string_view password) {
  sodiumInit();
  const std::string h(hash);  // libsodium wants a terminated text
  return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

bool pwNeedsRehash(std::string_view hash, const PwHashCost &cost) {
  sodiumInit();
  const std::string h(hash);
  return crypto_pwhash_str_needs_rehash(h.c_str(), opsOf(cost), memOf(cost)) != 0;
}

std::string newToken() {
  sodiumInit();
  unsigned char b[32];
  randombytes_buf(b, sizeof b);
  return toHex(b, sizeof b);
}

std::string sha256Hex(std::string_view text) {
  sodiumInit();
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char *>(text.data()), text.size());
  return toHex(d, sizeof d);
}

std::string randomAlnum(size_t n) {
  sodiumInit();
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(n, '\0');
  for (char &c : out) c = kChars[randombytes_uniform(sizeof kChars - 1)];
  return out;
}

uint64_t randomU64() {
  sodiumInit();
  uint64_t v;
  randombytes_buf(&v, sizeof v);
  return v;
}

std::string newHmacKey() {
  sodiumInit();
  std::string k(crypto_auth_hmacsha256_KEYBYTES, '\0');
  randombytes_buf(k.data(), k.size());
  return k;
}

std::string hmacHex(std::string_view key, std::string_view text) {
  sodiumInit();
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char *>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(text.data()), text.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_final(&st, mac);
  return toHex(mac, sizeof mac);
}

bool equalConstTime(std::string_view a, std::string_view b) {
  sodiumInit();
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vxserver
