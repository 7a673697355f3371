#include <QFont>
#include <QRegularExpression>

#include "store_fixture.h"

namespace {

class SettingTest : public StoreTest {};

TEST_F(SettingTest, WithoutFilesTheProductionServerAndItsFolders) {
  start(false);
  EXPECT_EQ(setting->appDataPath(), data());
  EXPECT_EQ(setting->appId(), "");
  EXPECT_EQ(setting->cfgInit().serverName, "prod");
  EXPECT_TRUE(setting->cfgInit().darkMode);
  EXPECT_FALSE(setting->cfgInit().fontName);
  EXPECT_EQ(setting->workPath(), dataFile("work"));
  EXPECT_EQ(setting->logPath(), dataFile("log"));
  EXPECT_FALSE(setting->cfgDev().mode);
  EXPECT_FALSE(setting->channel());
  EXPECT_FALSE(setting->useVx);  // not the prod run type
  EXPECT_TRUE(setting->isDev());
}

TEST_F(SettingTest, AppIdNamesTheDataFolderAndAServerItsWorkFolder) {
  writeFile(QDir(cwd()).filePath("app.id"), "7\n");
  writeFile(QDir(local()).filePath("Vellumix7/pref.json"), R"({"json":{"serverName":"dev"}})");
  start();
  EXPECT_EQ(setting->appId(), "7");
  EXPECT_EQ(setting->appDataPath(), QDir(local()).filePath("Vellumix7"));
  EXPECT_EQ(setting->workPath(), QDir(local()).filePath("Vellumix7/work_dev"));
  for (const char *sub : {"upload", "preview", "temp"})
    EXPECT_TRUE(QFileInfo(QDir(setting->workPath()).filePath(sub)).isDir()) << sub;
  EXPECT_TRUE(QFile::exists(QDir(local()).filePath("Vellumix7/dev.db")));
  EXPECT_EQ(setting->titleDesc().left(8), "[aid:7]-");  // a developer build outside prod
}

TEST_F(SettingTest, AnEmptyAppIdLeavesTheFolderName) {
  writeFile(QDir(cwd()).filePath("app.id"), " \n");
  start(false);
  EXPECT_EQ(setting->appDataPath(), data());
  EXPECT_EQ(setting->appId(), "");
}

TEST_F(SettingTest, ADamagedPrefJsonFailsTheStartNamingTheFileAndIsLeftAsItWas) {
  struct Case {
    const char *text;
    const char *reason;
  };
  for (const Case &c :
       {Case{"{oops", "not JSON"}, Case{R"({"json":{"darkMode":1e999}})", "not JSON"},
        Case{R"({"other":{}})", "no object \"json\""},
        Case{R"({"json":{"serverName":3}})", "\"serverName\" is not a text"},
        Case{R"({"json":{"serverName":"prod","darkMode":"yes"}})", "\"darkMode\" is not a boolean"}}) {
    writeFile(dataFile("pref.json"), c.text);
    setting = std::make_unique<Setting>();
    const std::string error = errorOf(setting->init());
    EXPECT_NE(error.find(dataFile("pref.json").toStdString() + " is damaged: " + c.reason), std::string::npos)
        << error;
    EXPECT_EQ(readFile(dataFile("pref.json")), c.text);
  }
}

TEST_F(SettingTest, PrefJsonRoundTripWithANewServerEntry) {
  start(false);
  setting->cfgInit().darkMode = false;
  setting->cfgInit().fontName = "Noto";
  setting->cfgInit().serverName = "dev";
  EXPECT_FALSE(setting->cfgInit().curServer().loginEmail);
  runTask(setting->cfgInitSave());
  EXPECT_EQ(
      readFile(dataFile("pref.json")),
      R"({"json":{"serverName":"dev","servers":{"dev":{"loginEmail":null,"loginCookie":null}},"darkMode":false,"fontName":"Noto"}})");
  start(false);
  EXPECT_EQ(setting->cfgInit().serverName, "dev");
  EXPECT_FALSE(setting->cfgInit().darkMode);
  EXPECT_EQ(setting->cfgInit().fontName, "Noto");
  EXPECT_EQ(setting->cfgInit().servers.size(), 1);
}

TEST_F(SettingTest, SettingYmlRoundTripLeavesLocalSerOut) {
  writeFile(dataFile("setting.yml"),
            "mode:\n  dev: true\n  localSer: false\n  checkSsl: false\ntestDev: true\n");
  start(false);
  ASSERT_TRUE(setting->cfgDev().mode);
  EXPECT_TRUE(setting->cfgDev().mode->dev);
  EXPECT_FALSE(setting->cfgDev().mode->localSer);
  EXPECT_FALSE(setting->cfgDev().mode->checkSsl);
  EXPECT_TRUE(setting->cfgDev().mode->ssl);
  EXPECT_TRUE(setting->cfgDev().testDev);
  runTask(setting->cfgDevSave());
  const QString written = QString::fromUtf8(readFile(dataFile("setting.yml")));
  EXPECT_FALSE(written.contains("localSer"));
  EXPECT_TRUE(QRegularExpression("^mode:\\s+dev: true\\s+test: false\\s+debug: false\\s+devServer: false\\s+"
                                 "ssl: true\\s+checkSsl: false\\s+testDev: true$")
                  .match(written)
                  .hasMatch())
      << written.toStdString();
  start(false);
  EXPECT_TRUE(setting->cfgDev().mode->localSer);
  EXPECT_TRUE(setting->cfgDev().mode->dev);
}

TEST_F(SettingTest, ADamagedSettingYmlGivesTheDefaultsAndIsReported) {
  writeFile(dataFile("setting.yml"), "mode: [unclosed\n");
  start(false);
  EXPECT_FALSE(setting->cfgDev().mode);
  EXPECT_TRUE(cl.console.contains("failed to read setting")) << cl.console.toStdString();
  EXPECT_TRUE(cl.console.contains("setting.yml"));
  writeFile(dataFile("setting.yml"), "mode:\n  dev: 3\n");
  cl.console.clear();
  start(false);
  EXPECT_FALSE(setting->cfgDev().mode);
  EXPECT_TRUE(cl.console.contains("\"dev\" is not a boolean")) << cl.console.toStdString();
}

TEST_F(SettingTest, TransYmlGivesTheTranslationDefaultsInDeveloperBuilds) {
  writeFile(dataFile("trans.yml"),
            "naverId: \"id1\"\nnaverSecret: \"s1\"\ngoogleKey: \"g1\"\nengine: \"google\"\n");
  start(false);
  EXPECT_EQ(setting->transPapagoId, "id1");
  EXPECT_EQ(setting->transPapagoSecret, "s1");
  EXPECT_EQ(setting->transEngine, "google");
  writeFile(dataFile("trans.yml"), "naverId: \"id1\"\n");
  setting = std::make_unique<Setting>();
  EXPECT_NE(errorOf(setting->init()).find("\"naverSecret\" is not a text"), std::string::npos);
}

TEST_F(SettingTest, ChannelAndNoUpdateConfirmFiles) {
  writeFile(dataFile("channel.use"), "beta\n");
  start(false);
  EXPECT_EQ(setting->channel(), "beta\n");
  EXPECT_FALSE(setting->isDevOrPreview());  // "beta" with a line break is not the preview channel
  setting->channelSave("beta");
  EXPECT_EQ(readFile(dataFile("channel.use")), "beta");
  EXPECT_TRUE(setting->isDevOrPreview());
  setting->channelSave(std::nullopt);
  EXPECT_FALSE(QFile::exists(dataFile("channel.use")));
  setting->channelSave(std::nullopt);

  setting->noUpdateConfirmSave(true);
  EXPECT_TRUE(QFile::exists(dataFile("noUpdateConfirm.flag")));
  start(false);
  EXPECT_TRUE(setting->noUpdateConfirm());
  setting->noUpdateConfirmSave(false);
  EXPECT_FALSE(QFile::exists(dataFile("noUpdateConfirm.flag")));
}

TEST_F(SettingTest, FileKeysFromSynchronisedDataStayInsideTheirFolders) {
  start(false);
  EXPECT_EQ(setting->attachPath("ab-12_c.x"), QDir(setting->workPath()).filePath("ab-12_c.x.ddt"));
  EXPECT_EQ(setting->getPreviewPath("77"), QDir(setting->previewPath()).filePath("77.ddt"));
  EXPECT_EQ(setting->getUploadPath("up"), QDir(setting->uploadPath()).filePath("up.tmp"));
  EXPECT_EQ(setting->getTempPath(), QDir(setting->tempPath()).filePath("clipboardImage.png"));
  for (const char *bad : {"../pref", "..", ".hidden", "a/b", "a\\b", "", "x\n", "é", "/etc/passwd"}) {
    for (auto path : {&Setting::attachPath, &Setting::getPreviewPath, &Setting::getUploadPath}) {
      try {
        (setting.get()->*path)(QString::fromUtf8(bad));
        ADD_FAILURE() << "accepted " << bad;
      } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos) << e.what();
      }
    }
  }
}

TEST_F(SettingTest, TheCustomFontIsRegisteredOnlyWithASettingFile) {
  const QString system = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  if (!QFile::exists(system)) GTEST_SKIP() << "no font file to use";
  QDir().mkpath(dataFile("fonts"));
  ASSERT_TRUE(QFile::copy(system, dataFile("fonts/custom.font")));
  QFont::removeSubstitutions("custom");
  start(false);
  EXPECT_TRUE(QFont::substitutes("custom").isEmpty());
  writeFile(dataFile("setting.yml"), "testDev: false\n");
  start(false);
  EXPECT_EQ(QFont::substitutes("custom").join(",").toLower(), "dejavu serif");
}

}  // namespace
