#include "store_fixture.h"
#include "testing/contrast.h"

namespace {

class SettingThemeTest : public StoreTest {};

class FakeHost : public WinFrameHost {
 public:
  QList<QRect> screenList;
  std::optional<QRect> frame;
  bool shown = false;
  QList<QRect> screens() override { return screenList; }
  void setFrame(const QRect &f) override { frame = f; }
  void show() override { shown = true; }
};

TEST_F(SettingThemeTest, FrameRestoreAgainstTheScreens) {
  start();
  struct Case {
    const char *winInfo;  // nullptr: no row
    QList<QRect> screens;
    QRect frame;
    bool logged;
  };
  const QRect fallback(300, 80, 1500, 1000);  // 300, 300, 1500 by 1000 moved up onto the screen
  const QList<QRect> one{QRect(0, 0, 1920, 1080)};
  const Case cases[] = {
      {nullptr, {QRect(0, 0, 1600, 1000)}, QRect(100, 0, 1500, 1000), false},
      {"{}", {QRect(0, 40, 1600, 960)}, QRect(100, 40, 1500, 960), false},
      {R"({"x":-3000,"y":100,"w":800,"h":600})", one, fallback, true},
      {R"({"x":1900,"y":1000,"w":800,"h":600})", one, QRect(1900, 1000, 800, 600), false},
      {R"({"x":1920,"y":0,"w":800,"h":600})", one, fallback, true},  // touching the edge is no overlap
      {R"({"x":2000,"y":10,"w":800,"h":600})",
       {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)},
       QRect(2000, 10, 800, 600),
       false},
      {nullptr, one, fallback, false},
      {R"({"w":500})", one, QRect(300, 300, 500, 1000), false},
      {R"({"x":10,"y":10,"w":800,"h":600})", {}, QRect(300, 300, 1500, 1000), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.winInfo ? c.winInfo : "none");
    inTxnVoid([&](Txn txn) {
      db->lconfigUpdateStr(txn, LConfigItem::winInfo,
                           c.winInfo ? std::optional<QString>(c.winInfo) : std::nullopt);
    });
    FakeHost host;
    host.screenList = c.screens;
    cl.console.clear();
    runTask(setting->restoreWinFrameFromDb(host));
    EXPECT_EQ(host.frame, c.frame);
    EXPECT_TRUE(host.shown);
    EXPECT_EQ(cl.console.contains("restoreWin - out of pos screen. set default pos"), c.logged);
  }
  inTxnVoid([&](Txn txn) { db->lconfigUpdateStr(txn, LConfigItem::winInfo, QString(R"({"x":"left"})")); });
  FakeHost host;
  EXPECT_THROW(runTask(setting->restoreWinFrameFromDb(host)), std::runtime_error);
  EXPECT_FALSE(host.shown);
}

// The sign-in page placed the window and the user moved it: signing in keeps it there, unless a
// frame was saved before.
TEST_F(SettingThemeTest, FramePlacedBeforeStaysWhenNoneIsSaved) {
  start();
  struct Case {
    const char *winInfo;  // nullptr: no row
    std::optional<QRect> frame;
  };
  const Case cases[] = {{nullptr, std::nullopt},
                        {R"({"x":10,"y":20,"w":800,"h":600})", QRect(10, 20, 800, 600)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.winInfo ? c.winInfo : "none");
    inTxnVoid([&](Txn txn) {
      db->lconfigUpdateStr(txn, LConfigItem::winInfo,
                           c.winInfo ? std::optional<QString>(c.winInfo) : std::nullopt);
    });
    FakeHost host;
    host.screenList = {QRect(0, 0, 1600, 1000)};
    runTask(setting->restoreWinFrameFromDb(host, true));
    EXPECT_EQ(host.frame, c.frame);
    EXPECT_TRUE(host.shown);
  }
}

TEST_F(SettingThemeTest, TitleDescCombinations) {
  struct Case {
    const char *appId;
    const char *channel;
    const char *settingYml;
    const char *server;
    RunType runType;
    QString title;
  };
  const Case cases[] = {
      {"7", "beta", nullptr, "prod", RunType::prod, "[aid:7][Preview]"},
      {nullptr, nullptr, "mode:\n  dev: true\n  devServer: true\n", "dev", RunType::prod,
       "[D][DevSer](dev)-01.23T13"},
      {nullptr, nullptr, "mode:\n  test: true\n  devServer: true\n", "dev", RunType::prod, "[T](dev)"},
      {nullptr, nullptr, nullptr, "prod", RunType::prod, ""},
      {nullptr, nullptr, nullptr, "prod", RunType::unittest, "-01.23T13"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    QFile::remove(QDir(cwd()).filePath("app.id"));
    if (c.appId) writeFile(QDir(cwd()).filePath("app.id"), c.appId);
    const QString folder = QDir(local()).filePath(QString("Vellumix") + (c.appId ? c.appId : ""));
    QFile::remove(folder + "/channel.use");
    QFile::remove(folder + "/setting.yml");
    if (c.channel) writeFile(folder + "/channel.use", c.channel);
    if (c.settingYml) writeFile(folder + "/setting.yml", c.settingYml);
    Single::runType = c.runType;
    start(false);
    setting->netServerName = QString(c.server);
    EXPECT_EQ(setting->titleDesc(), c.title);
  }
}

TEST_F(SettingThemeTest, ThemesAndTopColours) {
  start(false);
  EXPECT_TRUE(setting->themeData.dark);
  EXPECT_EQ(setting->iconActiveColor, QColor(0xFF2196F3u));
  EXPECT_FALSE(setting->iconInactiveColor);
  EXPECT_EQ(setting->win32TopColor(false), 0x303030);
  EXPECT_EQ(setting->win32TopColor(true), 0x303030);
  EXPECT_EQ(setting->vxeThemeData.fontSize, 14);
  EXPECT_EQ(AppTheme::g().primaryColor, QColor(0xFF2196F3u));
  EXPECT_FALSE(AppTheme::g().textColor);
  EXPECT_EQ(setting->layoutMode, LayoutMode::desktop);
  EXPECT_EQ(setting->interfaceMode, InterfaceMode::mouse);

  QCoreApplication::processEvents();  // the refresh of the start
  int refreshed = 0;
  setting->onAppRefresh = [&] { ++refreshed; };
  setting->cfgInit().darkMode = false;
  setting->cfgInit().fontName = "Noto";
  setting->fontSize = 18;
  setting->indentWidth = 22;
  setting->cfgRefresh();
  EXPECT_EQ(refreshed, 0);  // after the next turn of the event loop
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshed, 1);
  EXPECT_FALSE(setting->themeData.dark);
  EXPECT_EQ(setting->themeData.fontFamily, "Noto");
  EXPECT_EQ(setting->themeData.pageBackground, QColor(Qt::white));
  EXPECT_EQ(setting->themeData.iconColor, QColor(0xFF505050u));
  EXPECT_EQ(setting->iconInactiveColor, QColor(0xFF9E9E9Eu));
  EXPECT_FALSE(setting->iconActiveColor);
  EXPECT_EQ(setting->vxeThemeData.fontSize, 18);
  EXPECT_EQ(setting->vxeThemeData.indentWidth, 22);
  EXPECT_EQ(AppTheme::g().primaryColor, QColor(0xFF0D47A1u));
  EXPECT_EQ(AppTheme::g().textColor, QColor(Qt::black));
  EXPECT_EQ(setting->win32TopColor(false), 0x3C3C3C);
  EXPECT_EQ(setting->win32TopColor(true), 0xFFFFFF);
}

// The blue that marks a chosen or live row reads on the pages and lists of both brightnesses
// (a pure blue was all but lost on the dark grey), and the grey of a row that is over reads as
// text there too (a light grey was all but lost on white).
TEST_F(SettingThemeTest, TheRowColoursReadOnBothThemes) {
  const struct {
    const char *name;
    QColor (AppTheme::*colour)() const;
    double least;
  } colours[] = {{"mark", &AppTheme::markColor, 3.0}, {"past", &AppTheme::pastColor, 4.5}};
  for (const bool dark : {true, false}) {
    AppTheme::g().init(dark);
    const AppThemeData theme = themeGen(dark, std::nullopt);
    for (const auto &c : colours) {
      SCOPED_TRACE(std::string(dark ? "dark " : "light ") + c.name);
      const QColor ink = (AppTheme::g().*c.colour)();
      for (const QColor &background :
           {theme.pageBackground, theme.palette.color(QPalette::Window), theme.palette.color(QPalette::Base),
            theme.palette.color(QPalette::AlternateBase)})
        EXPECT_GE(contrast(ink, background), c.least)
            << ink.name().toStdString() << " on " << background.name().toStdString();
    }
  }
}

}  // namespace
