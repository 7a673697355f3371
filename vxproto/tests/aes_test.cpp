#include "vxproto/aes.h"

#include <gtest/gtest.h>

#include "vxproto/tests/throws_text.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

TEST(Aes, RoundTripsAnyText) {
  for (const QString &t :
       {QString(), QString("a"), QString("exactly sixteen!"),
        QString::fromUtf8("한글 노트 \xF0\x9F\x98\x80 émoji"), QString(5000, QChar('x'))}) {
    const QString enc = aesEnc(t, "pw");
    EXPECT_EQ(aesDec(enc, "pw"), t);
    EXPECT_TRUE(enc.startsWith("U2FsdGVkX1"));  // base64 of "Salted__"
  }
}

TEST(Aes, NewSaltEveryCallWithBytesFrom1To245) {
  EXPECT_NE(aesEnc("same", "pw"), aesEnc("same", "pw"));
  int seen[256] = {};
  for (int i = 0; i < 2000; ++i)
    for (char c : genRandomWithNonZero()) ++seen[static_cast<unsigned char>(c)];
  EXPECT_EQ(seen[0], 0);
  for (int b = 246; b < 256; ++b) EXPECT_EQ(seen[b], 0) << b;
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[245], 0);
  const QByteArray salt = QByteArray::fromBase64(aesEnc("x", "pw").toLatin1()).mid(8, 8);
  for (char c : salt) EXPECT_TRUE(static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 245);
}

TEST(Aes, WrongPasswordOrDamageFailsAsACorruptedPadBlock) {
  const QString enc = aesEnc(R"({"root":{"u":1}})", "right");
  // A wrong password fails the padding check, or (rarely) yields other bytes: never the text.
  for (const char *wrong : {"wrong", "Right", "", "right "}) {
    try {
      EXPECT_NE(aesDec(enc, wrong), R"({"root":{"u":1}})");
    } catch (const std::invalid_argument &e) {
      EXPECT_NE(std::string(e.what()).find("corrupted pad block"), std::string::npos);
    }
  }
  QByteArray bytes = QByteArray::fromBase64(enc.toLatin1());
  EXPECT_EQ(
      throwsText([&] { aesDec(QString::fromLatin1(bytes.left(bytes.size() - 3).toBase64()), "right"); }),
      kAesBadPad);
  EXPECT_EQ(throwsText([&] { aesDec(QString::fromLatin1(bytes.left(20).toBase64()), "right"); }), kAesBadPad);
  EXPECT_EQ(throwsText([] { aesDec("not base64 at all!", "right"); }), "encrypted text is not base64");
}

TEST(Aes, PasswordBytesAreTheLowBytesOfUtf16Units) {
  EXPECT_EQ(createUint8ListFromString(QString::fromUtf8("aé")), QByteArray("a\xe9"));
  // U+C554 U+D638 ("암호") keep 0x54 0x38: the same key as "T8".
  const QString hangul = QString::fromUtf8("암호");
  EXPECT_EQ(createUint8ListFromString(hangul), QByteArray("T8"));
  const QByteArray salt("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  EXPECT_EQ(deriveKeyAndIV(hangul, salt), deriveKeyAndIV("T8", salt));
  EXPECT_EQ(aesDec(aesEnc("secret", hangul), "T8"), "secret");
  // Two characters 256 apart give one key.
  EXPECT_EQ(deriveKeyAndIV(QString(QChar(0x141)), salt), deriveKeyAndIV(QString(QChar(0x41)), salt));
  // A character outside the basic plane counts as its two surrogates.
  EXPECT_EQ(createUint8ListFromString(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("\x3d\x00", 2));
}

TEST(Aes, KeyDerivationMatchesTheOpensslCommandLine) {
  // The key and IV of "password" and salt 01..08, as the command line prints them with -P.
  const auto [key, iv] = deriveKeyAndIV("password", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(key.size(), 32);
  EXPECT_EQ(iv.size(), 16);
  const QString openssl = QStandardPaths::findExecutable("openssl");
  if (openssl.isEmpty()) GTEST_SKIP() << "no openssl command line";
  QProcess p;
  p.start(openssl,
          {"enc", "-aes-256-cbc", "-md", "md5", "-P", "-S", "0102030405060708", "-pass", "pass:password"});
  ASSERT_TRUE(p.waitForFinished(10000));
  const QString out = QString::fromLatin1(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains("key=" + QString::fromLatin1(key.toHex().toUpper()))) << out.toStdString();
  EXPECT_TRUE(out.contains("iv =" + QString::fromLatin1(iv.toHex().toUpper()))) << out.toStdString();
}

// Runs `openssl enc -aes-256-cbc -md md5 -a -A [-d]` on `input`, the password passed through
// the environment (no shell, nothing on the command line).
QString opensslEnc(const QString &exe, bool decrypt, const QByteArray &input, const QByteArray &password) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VX_TEST_PW", QString::fromLatin1(password));
  p.setProcessEnvironment(env);
  QStringList args{"enc", "-aes-256-cbc", "-md", "md5", "-a", "-A", "-pass", "env:VX_TEST_PW"};
  if (decrypt) args << "-d";
  p.start(exe, args);
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Aes, InteroperatesWithTheOpensslCommandLine) {
  const QString openssl = QStandardPaths::findExecutable("openssl");
  if (openssl.isEmpty()) GTEST_SKIP() << "no openssl command line";
  const QString plain = QString::fromUtf8(R"({"root":{"c":["노트 본문"]}})");
  // Ours → openssl (the Hangul password's bytes are "T8").
  EXPECT_EQ(opensslEnc(openssl, true, aesEnc(plain, QString::fromUtf8("암호")).toLatin1() + "\n", "T8"),
            plain);
  // openssl → ours.
  const QString theirs = opensslEnc(openssl, false, plain.toUtf8(), "T8").trimmed();
  EXPECT_EQ(aesDec(theirs, QString::fromUtf8("암호")), plain);
  EXPECT_EQ(aesDec(theirs, "T8"), plain);
}

}  // namespace
