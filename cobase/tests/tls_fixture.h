#pragma once
// A self-signed certificate for 127.0.0.1 and its key, made for these tests only.
#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

inline const QByteArray kTestCertPem = R"(
-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUe6ZhUs8H62VqfJ9Z7cQgPlWoqg4wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyNzIyMTM0MloYDzIxMjYxMjAz
MjIxMzQyWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAReL1Jc9wnibs48L1rPMUEeY02j2EzM22ojtuHE/9qV4aSvwpyrEtTT
esqhejq3YcQKvOaxMbijOaUrxGXvMEbqo2QwYjAdBgNVHQ4EFgQU6dapYnKRTZ7N
tgf8qWA1J1VQ7dswHwYDVR0jBBgwFoAU6dapYnKRTZ7Ntgf8qWA1J1VQ7dswDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQC+/wIGso+VYWiLtVZzTywjBMLUUoQBj7njNdLJl73DcwIhAPaS+C0bYt+TwFq4
bDwBxsH/d7/nWFtifsT0mgsp/E5O
-----END CERTIFICATE-----
)";

inline const QByteArray kTestKeyPem = R"(
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgC978P7h3rwGUFb93
iUwCgwDbULOU9DicowGsPM+dwsKhRANCAAReL1Jc9wnibs48L1rPMUEeY02j2EzM
22ojtuHE/9qV4aSvwpyrEtTTesqhejq3YcQKvOaxMbijOaUrxGXvMEbq
-----END PRIVATE KEY-----
)";

/// A server's TLS configuration with the test certificate.
inline QSslConfiguration serverTls() {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(kTestCertPem));
  tls.setPrivateKey(QSslKey(kTestKeyPem, QSsl::Ec));
  return tls;
}
