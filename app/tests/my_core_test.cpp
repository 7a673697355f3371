// The core's start against the local server: a fresh data folder shows the login page before
// it connects, signs up, signs in and finishes the start; and the window title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "app/app_key.h"
#include "app/insertdlg/alarm_mng.h"
#include "app/login_dlg.h"
#include "app/main/main_drawer.h"
#include "app/main/main_title_bar.h"
#include "app/main/my_main.h"
#include "app/my_app.h"
#include "app/my_core.h"
#include "app/tests/app_core_fixture.h"
#include "cobase/while_alive.h"
#include "coui/cu_dialog.h"
#include "testing/test_log.h"
#include "vxedit/editor/tts.h"
#include "vxedit/input/key_event.h"
#include "vxedit/input/key_match.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/items/icon_table.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxnet/tests/net_fixture.h"
#include "vxnote/note.h"
#include "vxnote/note_env.h"
#include "vxnote/note_root.h"
#include "vxproto/msg_data.h"

namespace {

using MyCoreTest = AppCoreTest;

TEST_F(MyCoreTest, AFreshFolderSignsUpOnTheLoginPageAndFinishesTheStart) {
  view.setWindowFlag(Qt::FramelessWindowHint);  // as the host's window is
  // The automated run type: the local database is "auto", cleared at the start.
  appRestart(&view, RunType::autotest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "login"; }));
  EXPECT_TRUE(view.isVisible());  // shown before the connection, so that the login page is seen
  EXPECT_FALSE(root->core()->initDone);
  // The window opens inside its screen (the offscreen platform's is 800 by 800), and where the
  // user moves it on the login page it stays after the sign-in.
  const QRect area = view.window()->screen()->availableGeometry();
  const QRect shown = view.window()->geometry();
  EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                    << shown.height();
  const QRect moved(area.x() + 20, area.y() + 30, 600, 500);
  view.window()->setGeometry(moved);

  const QString email = QStringLiteral("core%1@example.org").arg(QCoreApplication::applicationPid());
  submitLoginPage(*root, email, true);

  const bool done = waitFor([&] { return !root || root->core()->initDone; });
  ASSERT_TRUE(root) << "the start restarted the core";
  if (!done) {
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible())
        for (QLabel *l : w->findChildren<QLabel *>()) texts << l->text();
    FAIL() << "the start did not finish; showing: " << texts.join(" | ").toStdString()
           << "; route: " << root->navigator()->currentName().toStdString();
  }
  EXPECT_EQ(root->navigator()->currentName(), "main");
  EXPECT_EQ(view.window()->geometry(), moved);
  EXPECT_TRUE(Data::g()->groupsInitialised);
  EXPECT_TRUE(Data::g()->ready);
  EXPECT_TRUE(view.windowTitle().startsWith("Vellumix V")) << view.windowTitle().toStdString();

  // The start ran its steps in their order, the script engine's last.
  ASSERT_TRUE(waitFor([&] { return root->core()->steps.contains("scripts"); }));
  const QStringList order{"settings",     "shortcutCheck", "keySetInit", "theme",       "title",
                          "servers",      "database",      "groups",     "preferences", "tray",
                          "translations", "notes",         "hotKey",     "frame",       "scripts"};
  EXPECT_EQ(root->core()->steps, order);

  // The key map and the icon table are built: a shortcut matches and an icon draws.
  const std::vector<const HotKeySet *> *rows = globalRowsOf(VxeKeys::arrowLeft);
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(std::any_of(rows->begin(), rows->end(), [](const HotKeySet *r) {
    return r->matchGlobal({.alt = true}, VxeKeys::arrowLeft);
  }));
  ASSERT_EQ(IconTable::g().size(), 184);
  QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  {
    QPainter painter(&icon);
    paintIcon(painter, IconTable::g().entries().front().icon, QPointF(0, 0), 24, Qt::black);
  }
  int painted = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) painted += qAlpha(icon.pixel(x, y)) > 0;
  EXPECT_GT(painted, 10);

  // The main screen: its title bar and the notes tab.
  auto *main = qobject_cast<MyMain *>(root->navigator()->currentWidget());
  ASSERT_TRUE(main);
  ASSERT_TRUE(waitFor([&] { return main->started(); }));
  EXPECT_EQ(main->selectedTab(), MyMain::notes);
  ASSERT_TRUE(main->tabBody());
  EXPECT_EQ(main->tabBody()->objectName(), "noteTab");
  EXPECT_EQ(main->titleBar()->height(), MainTitleBar::kHeight);
  // Every title-bar button shows a glyph that its own font holds: no empty box.
  for (QToolButton *b : main->titleBar()->findChildren<QToolButton *>()) {
    const QList<uint> glyph = b->text().toUcs4();
    ASSERT_EQ(glyph.size(), 1) << b->objectName().toStdString();
    EXPECT_TRUE(QFontMetrics(b->font()).inFontUcs4(glyph[0])) << b->objectName().toStdString();
  }
  EXPECT_EQ(main->startLog, QStringList{"popupList load - []"});
  EXPECT_EQ(AppKey::g().mainKey, main);

  // Groups synchronised: the welcome memo was made and uploaded (it carries the server's id).
  ASSERT_TRUE(waitFor([] { return personalNoteNamed("Welcome to Vellumix") != nullptr; }));
  ASSERT_TRUE(waitFor([] { return personalNoteNamed("Welcome to Vellumix")->rec.id >= 10000; }));
  EXPECT_GT(Data::g()->perGroup().record.syncId, 0);
  EXPECT_TRUE(Data::g()->firstSyncDone);

  // Without a system tray, hiding to the tray minimises, so that the window stays reachable.
  EXPECT_FALSE(root->core()->hasTray());
  main->hideToTray();
  EXPECT_TRUE(view.window()->isVisible());

  // The end of a move or resize stores the frame; an unknown event is only logged.
  view.window()->setGeometry(40, 50, 900, 700);
  runTask(main->onVxEvent("mainSizeMove"));
  {
    CaptureCl log;
    runTask(main->onVxEvent("sparkle"));
    EXPECT_TRUE(log.console.contains("unknown evtType[sparkle]"));
  }
  const QString winInfo = runTask(Db::g()->trans([](Txn txn) -> QCoro::Task<QString> {
    co_return Db::g()->lconfigGetStr(txn, LConfigItem::winInfo, std::nullopt).value_or(QString());
  }));
  const Json frame = Json::parse(winInfo.toStdString());
  EXPECT_EQ(frame["w"], view.window()->geometry().width());
  EXPECT_EQ(frame["x"], view.window()->geometry().x());

  // The Todo tab shows the to-do panel; the notes tab comes back.
  runTask(main->tabChange(MyMain::todo));
  ASSERT_TRUE(main->tabBody());
  EXPECT_EQ(main->tabBody()->objectName(), "todoTab");
  runTask(main->tabChange(MyMain::notes));
  EXPECT_EQ(main->tabBody()->objectName(), "noteTab");

  // The global keys: F6 and F7 only in developer debugging; a key no editor holds is not taken.
  EXPECT_FALSE(root->onKeyGlobal(Qt::Key_F6));
  ASSERT_TRUE(waitFor([&] { return main->selectedTab() == MyMain::notes; }));
  EXPECT_FALSE(root->onKeyGlobal(Qt::Key_F12));
  ASSERT_TRUE(waitFor([] { return !Setting::g()->memoSidebar; }));

  // A second start call does nothing.
  EXPECT_FALSE(runTask(root->core()->initCore(&view)));

  // The drawer's logout: login and data gone, the snack bar "Logout", then a new core on the login page.
  runTask(root->core()->doLogout());
  ASSERT_NE(AppKey::g().snackBar(), nullptr);
  EXPECT_EQ(AppKey::g().snackBar()->text(), "Logout");
  EXPECT_FALSE(Setting::g()->cfgInit().curServer().loginCookie);
  EXPECT_FALSE(Setting::g()->cfgInit().curServer().loginEmail);
  appRestartLater();
  ASSERT_TRUE(waitFor([&] { return root.isNull(); }));
  QPointer<MyApp> again = appRoot();
  ASSERT_TRUE(again);
  ASSERT_TRUE(waitFor([&] { return again->navigator()->currentName() == "login"; }));

  // Signing in again on the new core reaches the main screen with the synchronised memo.
  submitLoginPage(*again, email, false);
  ASSERT_TRUE(waitFor([&] { return !again || again->core()->initDone; }));
  ASSERT_TRUE(again);
  ASSERT_TRUE(waitFor([] { return personalNoteNamed("Welcome to Vellumix") != nullptr; }));
}

// A restart deletes the core while its start waits in a step: the chat store's load, once in the
// sign-in's first load and once in the start's own. The start ends at that wait without reading
// anything of the deleted core, and the next core signs in.
TEST_F(MyCoreTest, ARestartWhileTheStartWaitsEndsItAndTheNextCoreStarts) {
  const QString email = QStringLiteral("restart%1@example.org").arg(QCoreApplication::applicationPid());
  for (const int heldCall : {1, 2}) {
    SCOPED_TRACE(heldCall);
    appRestart(&view, RunType::autotest);
    QPointer<MyApp> root = appRoot();
    ASSERT_TRUE(root);
    // The root installed the chat store's load; this one waits at the chosen call. The start
    // reaches it only after the server answered.
    QObject gate;
    int calls = 0;
    bool held = false, ended = false;
    MyCore::chatInit = [&]() -> QCoro::Task<> {
      if (++calls != heldCall) co_return;
      held = true;
      co_await whileAlive(&gate, &QObject::objectNameChanged);
      ended = true;
    };
    // The first core signs up on the login page; the next one signs in with the stored cookie.
    if (heldCall == 1) {
      ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "login"; }));
      submitLoginPage(*root, email, true);
    }
    ASSERT_TRUE(waitFor([&] { return held; }));
    delete appRoot();
    gate.setObjectName(QStringLiteral("open"));
    ASSERT_TRUE(waitFor([&] { return ended; }));
  }
  appRestart(&view, RunType::autotest);  // installs the chat store's load again
  QPointer<MyApp> next = appRoot();
  ASSERT_TRUE(waitFor([&] { return !next || next->core()->initDone; }));
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->core()->steps.contains("preferences"));
}

// What the note store and the friend list tell the user reaches the screen: the note store's
// information as a dialog on the main window, which the user closes, and a friend added or
// removed as a toast. A message still open when its core ends goes with that core (nothing
// waits on it, so nothing of it is left behind), and the window stays for the next core.
TEST_F(MyCoreTest, TheNoteStoresInformationAndTheFriendNoticesReachTheScreen) {
  appRestart(&view, RunType::autotest);
  QString failure;
  ASSERT_TRUE(signInToMainScreen(QStringLiteral("told%1@example.org").arg(QCoreApplication::applicationPid()),
                                 true, failure))
      << failure.toStdString();
  // A conflicting note without a base revision: the store cannot merge and says so.
  NoteItem *note = personalNoteNamed("Welcome to Vellumix");
  ASSERT_TRUE(note);
  auto mergeFails = [&] {
    note->attrSetInt(FieldDefInt::srev, 0);
    ResDataSyncItem pulled;
    pulled.h_dataId = note->rec.id;
    runTask(Db::g()->trans([&](Txn txn) { return Note::g()->mergeModify(txn, *note, pulled); }));
    QPointer<CuDialog> told;
    waitFor([&] { return (told = cuTopDialog(view.window())) != nullptr; });
    return told;
  };
  QPointer<CuDialog> told = mergeFails();
  ASSERT_TRUE(told);
  QStringList texts;
  for (QLabel *label : told->findChildren<QLabel *>()) texts << label->text();
  EXPECT_EQ(texts, (QStringList{"Merge", "3 ways merge is failed. remote document is saved on history"}));
  auto *close = told->findChild<QPushButton *>(QStringLiteral("btnClose"));
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  // Closed at once; its deletion waits for the event loop.
  EXPECT_TRUE(!told || (told->isClosed() && !told->isVisible()));
  EXPECT_EQ(cuTopDialog(view.window()), nullptr);

  auto toastShows = [](const QString &text) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *label = qobject_cast<QLabel *>(w);
          label && label->objectName() == "cuToast" && label->isVisible() && label->text() == text)
        return true;
    return false;
  };
  const QString friendMail = QStringLiteral("friend@example.org");
  for (const char *event : {"add", "remove"}) {
    const Json frame{{"type", "friendNoti"}, {"email", friendMail.toStdString()}, {"event", event}};
    runTask(Net::g()->wsHandleData(QString::fromStdString(frame.dump())));
  }
  EXPECT_TRUE(toastShows("New friend is added.[" + friendMail + "]"));
  EXPECT_TRUE(toastShows("Friend is removed.[" + friendMail + "]"));

  told = mergeFails();
  ASSERT_TRUE(told);
  QPointer<MyApp> before = appRoot();
  appRestartLater();
  ASSERT_TRUE(waitFor([&] { return !before && appRoot(); }));
  EXPECT_TRUE(!told || (told->isClosed() && !told->isVisible()));
  EXPECT_EQ(cuTopDialog(view.window()), nullptr);
  EXPECT_TRUE(view.isVisible());
}

// The alarm engine's minute timer belongs to the core that started it: once that core is gone
// no check may run, or it would read a database that went (or the next core's, half started).
TEST_F(MyCoreTest, TheAlarmEngineGoesWithItsCore) {
  appRestart(&view, RunType::autotest);
  QString failure;
  ASSERT_TRUE(signInToMainScreen(
      QStringLiteral("alarm%1@example.org").arg(QCoreApplication::applicationPid()), true, failure))
      << failure.toStdString();
  ASSERT_TRUE(AlarmMng::g());
  delete appRoot();
  EXPECT_EQ(AlarmMng::g(), nullptr);
}

// The core makes the speech service among its singletons, without its engine (that starts at
// the first read-aloud), and takes it along when it goes.
TEST(MyCoreTts, TheCoreMakesTheSpeechServiceWithoutStartingItsEngine) {
  {
    MyCore core([] {});
    ASSERT_TRUE(Tts::exists());
    EXPECT_FALSE(Tts::g().initialised());
    EXPECT_EQ(Tts::g().engine(), nullptr);
  }
  EXPECT_FALSE(Tts::exists());
}

TEST(MyCoreTitle, NamesTheAppTheVersionAndAServerOtherThanProd) {
  const QString v = QStringLiteral(" V") + QStringLiteral(VX_APP_VERSION);
  EXPECT_EQ(MyCore::windowTitle("", "prod"), "Vellumix" + v);
  EXPECT_EQ(MyCore::windowTitle("3", "prod"), "vx3" + v);
  EXPECT_EQ(MyCore::windowTitle("", "dev"), "Vellumix" + v + " - dev");
}

}  // namespace
