#include "vxstore/secret_store.h"
#include "store_fixture.h"

namespace {

class SecretStoreTest : public StoreTest {};

TEST_F(SecretStoreTest, ProtectedValuesNeedTheKeyAndClearTextReadsUnchanged) {
  SecretStore store(tmp.path());
  const QString stored = store.protect("cookie-Ω-123");
  EXPECT_TRUE(SecretStore::isProtected(stored));
  EXPECT_FALSE(stored.contains("cookie"));
  EXPECT_NE(store.protect("cookie-Ω-123"), stored);  // a fresh nonce each time
  EXPECT_EQ(SecretStore(tmp.path()).unprotect(stored), "cookie-Ω-123");
  EXPECT_EQ(store.unprotect("plain old value"), "plain old value");
  EXPECT_EQ(store.protect(""), "");
  EXPECT_EQ(QFile(store.keyPath()).permissions() & 0x0077 /* group and other bits */, 0);
  EXPECT_EQ(QFile(store.keyPath()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadUser | QFileDevice::WriteUser);

  QString tampered = stored;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_THROW(store.unprotect(tampered), std::runtime_error);
  EXPECT_THROW(store.unprotect("vxs1:%%%"), std::runtime_error);
  QTemporaryDir elsewhere;
  EXPECT_THROW(SecretStore(elsewhere.path()).unprotect(stored), std::runtime_error);  // no key there
  SecretStore(elsewhere.path()).protect("x");
  try {
    SecretStore(elsewhere.path()).unprotect(stored);  // another installation's key
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_FALSE(QString(e.what()).contains("cookie"));
  }
}

TEST_F(SecretStoreTest, TheCookieAndTranslationKeysAreUnreadableInTheFilesAndBackAfterARestart) {
  Single::runType = RunType::prod;  // the backup file too
  start();
  setting->cfgInit().curServer() = CfgServer{"me@x.org", "SESSION-COOKIE"};
  runTask(setting->cfgInitSave());
  EXPECT_TRUE(runTask(setting->dbUpdateTransGoogleKey("GOOGLE-KEY")));
  EXPECT_TRUE(runTask(setting->dbUpdateTransPapagoSecret("PAPAGO-SECRET")));
  EXPECT_TRUE(runTask(setting->dbUpdateTransPapagoId("papago-id")));
  db.reset();
  for (const QString &file : QDir(data()).entryList(QDir::Files)) {
    const QByteArray bytes = readFile(dataFile(file));
    for (const char *secret : {"SESSION-COOKIE", "GOOGLE-KEY", "PAPAGO-SECRET"})
      EXPECT_FALSE(bytes.contains(secret)) << file.toStdString() << " holds " << secret;
  }
  EXPECT_TRUE(readFile(dataFile("pref.json")).contains("me@x.org"));
  for (const char *secret : {"SESSION-COOKIE", "GOOGLE-KEY", "PAPAGO-SECRET"})
    EXPECT_FALSE(cl.console.contains(secret)) << secret;
  EXPECT_TRUE(cl.console.contains("update lcfg-trans.googleKey to ********"));
  EXPECT_TRUE(cl.console.contains("update lcfg-trans.papagoId to papago-id"));

  start();
  inTxnVoid([&](Txn txn) { setting->dbLoad(txn); });
  EXPECT_EQ(setting->cfgInit().curServer().loginCookie, "SESSION-COOKIE");
  EXPECT_EQ(setting->transGoogleKey, "GOOGLE-KEY");
  EXPECT_EQ(setting->transPapagoSecret, "PAPAGO-SECRET");
}

TEST_F(SecretStoreTest, ValuesAnOlderVersionStoredInClearAreStillRead) {
  writeFile(
      dataFile("pref.json"),
      R"({"json":{"serverName":"prod","servers":{"prod":{"loginEmail":"a@b.c","loginCookie":"OLD-COOKIE"}}}})");
  start();
  inTxnVoid([&](Txn txn) {
    txn.execute("INSERT INTO lconfig (name, val) VALUES ('trans.googleKey', 'OLD-KEY')");
    setting->dbLoad(txn);
  });
  EXPECT_EQ(setting->cfgInit().curServer().loginCookie, "OLD-COOKIE");
  EXPECT_EQ(setting->transGoogleKey, "OLD-KEY");
  // Written again, they are protected.
  runTask(setting->cfgInitSave());
  EXPECT_FALSE(readFile(dataFile("pref.json")).contains("OLD-COOKIE"));
}

TEST_F(SecretStoreTest, AProtectedCookieWithoutItsKeyReadsAsNoneWithoutFailing) {
  start(false);
  setting->cfgInit().curServer() = CfgServer{"me@x.org", "SESSION-COOKIE"};
  runTask(setting->cfgInitSave());
  QFile::remove(setting->secrets().keyPath());
  start(false);
  EXPECT_EQ(setting->cfgInit().curServer().loginEmail, "me@x.org");
  EXPECT_EQ(setting->cfgInit().curServer().loginCookie, std::nullopt);
  EXPECT_TRUE(cl.console.contains("the stored login cookie was dropped"));
}

TEST_F(SecretStoreTest, ALoginCookieOrEmailLongerThanItsCapIsNeitherWrittenNorRead) {
  start(false);
  const QString longCookie(4097, 'c');
  setting->cfgInit().curServer() = CfgServer{"me@x.org", longCookie};
  EXPECT_THROW(runTask(setting->cfgInitSave()), std::runtime_error);
  EXPECT_FALSE(QFile::exists(dataFile("pref.json")));
  setting->cfgInit().curServer() = CfgServer{QString(1025, 'e'), "c"};
  EXPECT_THROW(runTask(setting->cfgInitSave()), std::runtime_error);

  // A file written elsewhere: the cookie is dropped, and the user signs in again.
  writeFile(dataFile("pref.json"), R"({"json":{"serverName":"prod","servers":{"prod":{"loginEmail":"a@b.c",)"
                                   R"("loginCookie":")" +
                                       QByteArray(30 << 20, 'c') + R"("}}}})");
  start(false);
  EXPECT_EQ(setting->cfgInit().curServer().loginEmail, "a@b.c");
  EXPECT_EQ(setting->cfgInit().curServer().loginCookie, std::nullopt);
  EXPECT_TRUE(
      cl.console.contains("the stored login cookie was dropped: \"loginCookie\" is longer than 4096 bytes"));
  EXPECT_FALSE(cl.console.contains("ccccccccc"));
}

}  // namespace
