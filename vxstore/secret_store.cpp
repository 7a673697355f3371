#include "vxstore/secret_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

#include "vxstore/safe_file.h"

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const QByteArray kPrefix = QByteArrayLiteral("vxs1:");

struct CipherFree {
  void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

Cipher newCipher() {
  Cipher c(EVP_CIPHER_CTX_new());
  if (!c) throw std::runtime_error("secret store: out of memory");
  return c;
}

[[noreturn]] void unreadable(const char *why) {
  throw std::runtime_error(std::string("secret store: a protected value cannot be read: ") + why);
}

unsigned char *bytes(QByteArray &b) {
  return reinterpret_cast<unsigned char *>(b.data());
}
const unsigned char *bytes(const QByteArray &b) {
  return reinterpret_cast<const unsigned char *>(b.constData());
}

}  // namespace

SecretStore::SecretStore(QString folder) : folder_(std::move(folder)) {}

QString SecretStore::keyPath() const {
  return QDir(folder_).filePath(QStringLiteral("secret.key"));
}

bool SecretStore::isProtected(const QString &stored) {
  return stored.startsWith(QLatin1String(kPrefix));
}

const QByteArray &SecretStore::key(bool create) {
  if (!key_.isEmpty()) return key_;
  const QString path = keyPath();
  if (QFile::exists(path)) {
    QByteArray read = safeFileRead(path);
    if (read.size() != kKeyBytes)
      throw std::runtime_error(
          QStringLiteral("secret store: the key file %1 is damaged").arg(path).toStdString());
    key_ = read;
    return key_;
  }
  if (!create) unreadable("the key file is missing");
  QByteArray made(kKeyBytes, '\0');
  if (RAND_bytes(bytes(made), kKeyBytes) != 1) throw std::runtime_error("secret store: no random bytes");
  privateFolderMake(folder_);
  safeFileWrite(path, made);
  key_ = made;
  return key_;
}

QString SecretStore::protect(const QString &clear) {
  if (clear.isEmpty()) return clear;
  const QByteArray &k = key(true);
  const QByteArray plain = clear.toUtf8();
  QByteArray out(kNonceBytes + plain.size() + kTagBytes, '\0');
  unsigned char *nonce = bytes(out);
  unsigned char *cipherText = nonce + kNonceBytes;
  if (RAND_bytes(nonce, kNonceBytes) != 1) throw std::runtime_error("secret store: no random bytes");
  Cipher c = newCipher();
  int len = 0;
  if (EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, bytes(k), nonce) != 1 ||
      EVP_EncryptUpdate(c.get(), nullptr, &len, bytes(kPrefix), int(kPrefix.size())) != 1 ||
      EVP_EncryptUpdate(c.get(), cipherText, &len, bytes(plain), int(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(c.get(), cipherText + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipherText + plain.size()) != 1)
    throw std::runtime_error("secret store: encryption failed");
  return QString::fromLatin1(kPrefix + out.toBase64());
}

QString SecretStore::unprotect(const QString &stored) {
  if (!isProtected(stored)) return stored;
  const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes) unreadable("it is damaged");
  const QByteArray &data = decoded.decoded;
  const QByteArray &k = key(false);
  const int plainSize = int(data.size()) - kNonceBytes - kTagBytes;
  const unsigned char *nonce = bytes(data);
  const unsigned char *cipherText = nonce + kNonceBytes;
  QByteArray tag = data.right(kTagBytes);
  QByteArray plain(plainSize, '\0');
  Cipher c = newCipher();
  int len = 0;
  if (EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, bytes(k), nonce) != 1 ||
      EVP_DecryptUpdate(c.get(), nullptr, &len, bytes(kPrefix), int(kPrefix.size())) != 1 ||
      EVP_DecryptUpdate(c.get(), bytes(plain), &len, cipherText, plainSize) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) != 1 ||
      EVP_DecryptFinal_ex(c.get(), bytes(plain) + len, &len) != 1)
    unreadable("it was not made with this installation's key, or it is damaged");
  return QString::fromUtf8(plain);
}
