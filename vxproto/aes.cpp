#include "vxproto/aes.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr char kMagic[] = "Salted__";
constexpr int kSaltLen = 8;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One pass of AES-256-CBC over `in`; false when OpenSSL refuses (bad padding on decryption).
bool aesCbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in,
            QByteArray &out) {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("cannot make a cipher context");
  const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
  const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
    throw std::runtime_error("cannot start AES-256-CBC");
  out.resize(in.size() + 16);
  auto *o = reinterpret_cast<unsigned char *>(out.data());
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char *>(in.constData()),
                       int(in.size())) != 1)
    return false;
  if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) return false;
  out.resize(n + tail);
  return true;
}

}  // namespace

QByteArray createUint8ListFromString(const QString &text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(text.at(i).unicode() & 0xff);
  return out;
}

QByteArray genRandomWithNonZero() {
  QByteArray salt;
  while (salt.size() < kSaltLen) {
    unsigned char b = 0;
    if (RAND_bytes(&b, 1) != 1) throw std::runtime_error("no secure random bytes");
    if (b < 245) salt.append(char(b + 1));  // rejecting 245..255 keeps 1..245 uniform
  }
  return salt;
}

std::pair<QByteArray, QByteArray> deriveKeyAndIV(const QString &password, const QByteArray &salt) {
  if (salt.size() != kSaltLen) throw std::invalid_argument("the salt is not 8 bytes");
  const QByteArray pw = createUint8ListFromString(password);
  QByteArray key(32, Qt::Uninitialized), iv(16, Qt::Uninitialized);
  if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), reinterpret_cast<const unsigned char *>(salt.constData()),
                     reinterpret_cast<const unsigned char *>(pw.constData()), int(pw.size()), 1,
                     reinterpret_cast<unsigned char *>(key.data()),
                     reinterpret_cast<unsigned char *>(iv.data())) != 32)
    throw std::runtime_error("key derivation failed");
  return {key, iv};
}

QString aesEnc(const QString &plain, const QString &password) {
  const QByteArray salt = genRandomWithNonZero();
  const auto [key, iv] = deriveKeyAndIV(password, salt);
  QByteArray cipher;
  if (!aesCbc(true, key, iv, plain.toUtf8(), cipher)) throw std::runtime_error("AES encryption failed");
  return QString::fromLatin1((QByteArray(kMagic, 8) + salt + cipher).toBase64());
}

QString aesDec(const QString &text, const QString &password) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw std::invalid_argument("encrypted text is not base64");
  const QByteArray &bytes = *decoded;
  // The magic is not compared, as other copies do not compare it either.
  if (bytes.size() < 16 + 16) throw std::invalid_argument(kAesBadPad);
  const auto [key, iv] = deriveKeyAndIV(password, bytes.mid(8, kSaltLen));
  QByteArray plain;
  if (!aesCbc(false, key, iv, bytes.mid(16), plain)) throw std::invalid_argument(kAesBadPad);
  return QString::fromUtf8(plain);
}
