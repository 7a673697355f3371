#pragma once
// Note encryption in OpenSSL's salted format, so that every copy of the application opens a
// note locked by another: AES-256-CBC with PKCS#7 padding; key and IV from EVP_BytesToKey with
// MD5, one pass, over the password bytes and an 8-byte salt; "Salted__" + salt + cipher text,
// standard base64 with padding. The same as `openssl enc -aes-256-cbc -md md5 -a -A`.
//
// This is weak protection (one MD5 pass, no integrity check, only the low byte of each UTF-16
// unit of the password counts); it is kept because stored and shared notes use it.
#include <QByteArray>
#include <QString>

#include <utility>

// The text `aesDec` fails with when the padding is wrong: a wrong password, as a rule, or a
// damaged cipher text. Callers tell a wrong password by "corrupted pad block".
inline constexpr const char *kAesBadPad = "Invalid or corrupted pad block";

// The low 8 bits of every UTF-16 unit, one byte per unit.
QByteArray createUint8ListFromString(const QString &text);
// 8 salt bytes, each uniform in 1..245, from a cryptographically secure source.
QByteArray genRandomWithNonZero();
// (key of 32 bytes, IV of 16 bytes).
std::pair<QByteArray, QByteArray> deriveKeyAndIV(const QString &password, const QByteArray &salt);
// A new salt on every call.
QString aesEnc(const QString &plain, const QString &password);
// Throws std::invalid_argument: "encrypted text is not base64" for a text that is not base64,
// kAesBadPad when decryption fails (padding, or a cipher text of the wrong length). Malformed
// UTF-8 in the plain text becomes the replacement character.
QString aesDec(const QString &text, const QString &password);
