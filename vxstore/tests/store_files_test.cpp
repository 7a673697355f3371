// The files of the data folder: readable by the user alone whatever the umask, and a write that
// finds the disk full says so and names the file.
#include <sys/stat.h>

#include "store_fixture.h"
#include "testing/small_disk.h"
#include "vxstore/safe_file.h"

namespace {

int modeOf(const QString &path) {
  struct stat st {};
  return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class StoreFilesTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    oldMask = ::umask(0);  // the loosest umask: every mode below is the store's own doing
  }
  void TearDown() override {
    ::umask(oldMask);
    StoreTest::TearDown();
  }
  mode_t oldMask = 0;
};

TEST_F(StoreFilesTest, NotesSettingsAndTheCookieAreTheUsersAlone) {
  Single::runType = RunType::prod;
  start();
  setting->cfgInit().curServer().loginEmail = "me@x.org";
  setting->cfgInit().curServer().loginCookie = "cookie";
  runTask(setting->cfgInitSave());
  runTask(setting->cfgDevSave());
  inTxnVoid([&](Txn txn) {
    db->lconfigUpdateBool(txn, LConfigItem::winTopmost, true);
    HistoryGroup g;
    db->historyAdd(txn, DataType::ki, g, 1, "u", HistoryAct::ad);
  });
  EXPECT_FALSE(runTask(db->checkDbResyncTxn("ts")));
  setting->cfgInit().curServer().loginEmail = "other@x.org";
  EXPECT_TRUE(runTask(db->checkDbResyncTxn("ts")));  // keeps a copy of the unsent change
  const QStringList copies = QDir(data()).entryList({"prod-unsent-*.db"});
  ASSERT_EQ(copies.size(), 1);

  struct Expected {
    QString path;
    int mode;
  };
  const std::vector<Expected> expected = {
      {data(), 0700},
      {setting->workPath(), 0700},
      {setting->uploadPath(), 0700},
      {setting->previewPath(), 0700},
      {setting->tempPath(), 0700},
      {dataFile("prod.db"), 0600},
      {dataFile(copies[0]), 0600},
      {dataFile("pref.json"), 0600},
      {dataFile("lcfg.json"), 0600},
      {dataFile("setting.yml"), 0600},
      {dataFile("secret.key"), 0600},
      {dataFile("sync.flag"), 0600},
  };
  for (const Expected &e : expected) EXPECT_EQ(modeOf(e.path), e.mode) << e.path.toStdString();
}

// A data folder an older version made by the umask is made private at the next start.
TEST_F(StoreFilesTest, AnOpenDataFolderIsMadePrivate) {
  QDir().mkpath(dataFile("work"));
  QFile::setPermissions(data(), QFileDevice::Permissions(0x7777));
  start(false);
  EXPECT_EQ(modeOf(data()), 0700);
  EXPECT_EQ(modeOf(dataFile("work")), 0700);
}

TEST_F(StoreFilesTest, AFullDiskIsSaidAsSuchWithTheFileAndTheOldFileStays) {
  SmallDisk disk(64 * 1024);
  if (!disk.ready()) GTEST_SKIP() << "no right to mount a small disk here";
  const QString path = QDir(disk.path()).filePath("pref.json");
  safeFileWrite(path, "old");
  disk.fill();
  std::string error;
  try {
    safeFileWrite(path, QByteArray(200'000, 'x'));
  } catch (const std::runtime_error &e) {
    error = e.what();
  }
  EXPECT_NE(error.find("the disk is full"), std::string::npos) << error;
  EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), (QStringList{"filler", "pref.json"}));
}

}  // namespace
