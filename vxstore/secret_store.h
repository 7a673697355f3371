#pragma once
// The user's stored secrets (the login cookie in pref.json, the translation service keys in the
// settings table) are kept encrypted with AES-256-GCM under a random key of this installation.
//
// The key is 32 random bytes in the file "secret.key" of the data folder, readable and writable
// by its owner only (mode 0600), made on the first `protect`. A protected value is the text
// "vxs1:" followed by the base64 of nonce (12 bytes), cipher text and tag (16 bytes); the prefix
// is also the authenticated data, so a value cannot pass for another version's. A text without
// the prefix is a value an older version stored in clear and is read unchanged.
//
// This keeps the secrets out of a copied or uploaded settings file or database. It does not
// protect against a program running as the same user, which can read the key file too.
#include <QByteArray>
#include <QString>

class SecretStore {
 public:
  /// The key lives in `folder`/secret.key; nothing is read or made until needed.
  explicit SecretStore(QString folder);

  /// The stored form of `clear`; the empty text stays empty (there is nothing to hide). Makes the
  /// key file when there is none. Throws std::runtime_error when the key cannot be read or made.
  QString protect(const QString &clear);
  /// The clear text of a stored value: a protected value decrypted, any other text unchanged.
  /// Throws std::runtime_error (never holding the value) when the key is missing or the value was
  /// not made with it or is damaged.
  QString unprotect(const QString &stored);

  static bool isProtected(const QString &stored);
  QString keyPath() const;

 private:
  // The key of the file; made when `create` and there is none.
  const QByteArray &key(bool create);

  QString folder_;
  QByteArray key_;
};
