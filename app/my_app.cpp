#include "app/my_app.h"
#include "app/club/club_room_w.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_key.h"
#include "app/chat_core_start.h"
#include "app/guarded.h"
#include "app/history/note_history.h"
#include "app/hot_key.h"
#include "app/login_dlg.h"
#include "app/main/my_main.h"
#include "app/my_core.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/share.h"
#include "app/note_changed.h"
#include "app/note_core_start.h"
#include "app/note_window_store.h"
#include "app/notedlg/note_dlg.h"
#include "app/pi_win_mng.h"
#include "app/popup/note_popup.h"
#include "app/publish/publish_setting_dlg.h"
#include "app/report.h"
#include "app/route_observer.h"
#include "app/search/total_search.h"
#include "app/settings/setting_dlg.h"
#include "app/win_frame.h"
#include "app/window_ready.h"
#include "cobase/local_zone.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "coui/dlg_helper.h"
#include "vxedit/input/vx_channel.h"
#include "vxedit/items/icon_table.h"
#include "vxstore/setting.h"

namespace {
QPointer<MyApp> &rootSlot() {
  static QPointer<MyApp> root;
  return root;
}

/// Ends the application: through the native window plug-in when there is one.
void requestExit(QWidget *from) {
  if (Vx *vx = Vx::g()) return appSpawn(vx->appExit());
  if (QWidget *w = from ? from->window() : nullptr) w->close();
}

/// The context the error dialogs open over: the current root's window.
QWidget *errorContext() {
  MyApp *root = appRoot();
  return root && root->isVisible() ? static_cast<QWidget *>(root) : nullptr;
}

/// The palette of the check boxes: the style draws a box's outline a shade darker than the
/// window colour, which on the dark theme's window is black on black. Theirs is a mid grey
/// that stands out from the page in both themes; the box and its mark keep the theme's colours.
QPalette checkBoxPalette(const QPalette &theme) {
  QPalette p = theme;
  for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(g, QPalette::Window, QColor(0xB0, 0xB0, 0xB0));
  return p;
}

/// The theme's palette and font for everything this process shows: the screens, the dialogs and
/// menus (windows of their own, which take nothing from the screen that opened them) and the
/// editors, which choose their colours by the palette they stand in. A note window is a process
/// of its own and applies its own theme.
void themeApply(const AppThemeData &theme) {
  static const QFont toolkitFont = QApplication::font();
  QFont font = toolkitFont;
  if (theme.fontFamily && !theme.fontFamily->isEmpty()) font.setFamily(*theme.fontFamily);
  if (QApplication::font() != font) QApplication::setFont(font);
  if (QApplication::palette() != theme.palette) QApplication::setPalette(theme.palette);
  QApplication::setPalette(checkBoxPalette(theme.palette), "QCheckBox");
}

/// Once per engine: the error dialog's report action, the errors' dialog context, and the
/// window-ready signal (a note window is placed by the host and ready at once).
void appGlobalInit(QWidget *view) {
  // No hot key of an earlier run of this process stays registered.
  GlobalHotKeys::g().unregisterAll();
  cuSetReportAction([] {
    if (QWidget *context = errorContext()) appSpawn(reportErrorAction(context));
  });
  cuDevSet(false, errorContext);
  PiWinMng *winMng = PiWinMng::g();
  if (winMng && winMng->isPopup()) {
    WindowReady::g().complete();
    return;
  }
  // The host window exists once the view is in it; the main window is then placed and sized.
  QPointer<QWidget> v(view);
  QTimer::singleShot(0, [v] {
    if (v) {
      Cl::g().d(QStringLiteral("main"), QStringLiteral("window ready"));
      mainWindowFirstFrame(v->window());
    }
    WindowReady::g().complete();
  });
}
}  // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  noteCoreInstall();
  chatCoreInstall();
  QPointer<QWidget> view(parent);
  core_ = std::make_unique<MyCore>([view] {
    if (view) appRestart(view);
  });
  core_->inPopup = initialRoute() == QLatin1String("knowPopup");
  Setting *setting = Setting::g();
  setting->onDevInit = [](bool devDebug) { cuDevSet(devDebug, errorContext); };
  setting->onThemeChanged = [setting] { themeApply(setting->themeData); };
  // What the screens made of the old theme (the icon colours of the title bar) is made again.
  setting->onAppRefresh = [] {
    if (MyMain *main = AppKey::g().mainKey) main->uiRefresh();
  };
  themeApply(setting->themeData);
  noteChanged_ = new ProviderNoteChanged(this);
  if (PiWinMng *winMng = PiWinMng::g()) {
    if (!winMng->isPopup())
      noteWindowStoreInstall(*winMng);
    else
      // The main window refused the note window's save: the user must know the edit is not kept.
      winMng->showSaveError = [](const QString &text) {
        if (QWidget *context = errorContext()) appSpawn(cuError(context, QStringLiteral("Save"), text));
      };
  }
  connect(core_.get(), &MyCore::exitRequested, this, [this] { requestExit(this); });
  configureRoutes();
  AppKey::g().app = this;
  AppKey::g().router = &routes_;
  navigator_ = new AppNavigator(&routes_, this);
  routeObserve(navigator_);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  navigator_->setRoot(initialRoute());
  // An editor on the native keyboard path takes every key from the widgets (the keys travel the
  // channel), so the global keys are also the window's shortcuts: Qt tries those before any
  // widget sees the key. F11 stays a plain key: it is handed on.
  for (const Qt::Key key : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F12}) {
    auto *shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this, key] { appGuard([&] { onKeyGlobal(key); }); });
  }
}

MyApp::~MyApp() {
  // The screens go before the core whose singletons they use.
  delete navigator_;
  delete noteChanged_;
}

QString MyApp::initialRoute() {
  PiWinMng *winMng = PiWinMng::g();
  return winMng && winMng->winName().startsWith(QLatin1String("popup-")) ? QStringLiteral("knowPopup")
                                                                         : QStringLiteral("main");
}

void MyApp::configureRoutes() {
  routes_.define(QStringLiteral("main"), [](const RouteArgs &) { return new MyMain; });
  routes_.define(QStringLiteral("login"), [this](const RouteArgs &) {
    auto *page = new LoginDlg;
    connect(page, &LoginDlg::exitRequested, this, [this] { requestExit(this); });
    connect(page, &LoginDlg::openUrl, page, [](const QUrl &url) { QDesktopServices::openUrl(url); });
    return page;
  });
  routes_.define(QStringLiteral("knowPopup"), [](const RouteArgs &) { return new NotePopup; });
  routes_.define(QStringLiteral("setting"),
                 [](const RouteArgs &) { return scaffoldWrap(new SettingDlg, ml("Preferences")); });
  NoteDlg::defineRoutes(routes_);
  routes_.define(QStringLiteral("search"),
                 [](const RouteArgs &) { return scaffoldWrap(new TotalSearch, ml("Search notes")); });
  routes_.define(QStringLiteral("setting/publish"),
                 [](const RouteArgs &args) {
                   auto *page = new PublishSettingDlg(args.params.value(QStringLiteral("sid")));
                   connect(page, &PublishSettingDlg::openUrl, page,
                           [](const QUrl &url) { QDesktopServices::openUrl(url); });
                   return page;
                 },
                 {QStringLiteral("sid")});
  NoteHistory::defineRoute(routes_);
  ReportDlg::defineRoute(routes_);
  routes_.define(QStringLiteral("clubs"), [](const RouteArgs &) { return clubRoomDlg(); });
}

void MyApp::keyPressEvent(QKeyEvent *event) {
  bool handled = false;
  appGuard([&] { handled = onKeyGlobal(event->key()); });
  if (handled)
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

bool MyApp::onKeyGlobal(int key) {
  MyMain *main = AppKey::g().mainKey;
  Setting *setting = Setting::g();
  const bool devDebug = setting && setting->isDevDebug();
  switch (key) {
    case Qt::Key_F4:
      window()->showMinimized();
      break;
    case Qt::Key_F5:
      if (main) appSpawn(main->tabChange(MyMain::notes));
      break;
    case Qt::Key_F6:
      if (main && devDebug) appSpawn(main->tabChange(MyMain::todo));
      break;
    case Qt::Key_F7:
      if (main && devDebug) appSpawn(main->tabChange(MyMain::chat));
      break;
    case Qt::Key_F12:
      if (setting)
        appSpawn([](QPointer<MyMain> main) -> QCoro::Task<> {
          Setting *s = Setting::g();
          const bool on = !s->memoSidebar;
          co_await s->dbUpdateMemoSidebar(on);
          if (main) main->uiRefresh();
        }(main));
      break;
    case Qt::Key_F3:
      if (main) appSpawn(main->handleSearchNotes());
      break;
    case Qt::Key_F11:
      Cl::g().d(QStringLiteral("app"), QStringLiteral("doc print"));
      if (NoteData *open = Share::g() ? Share::g()->noteCur() : nullptr)
        open->noteDoc->print1(QStringLiteral("f11"));
      return false;
    default:
      break;
  }
  Vx *vx = Vx::g();
  return vx && vx->hasEditingCallback();
}

void appRestart(QWidget *view, std::optional<RunType> runType) {
  static bool globalInitDone = false;
  if (runType) {
    Single::runType = *runType;
    if (*runType != RunType::prod) MyCore::isTestRun = true;
  }
  if (!globalInitDone) {
    globalInitDone = true;
    localZoneKeep();  // before the start reads its first stored times
    appGlobalInit(view);
  }
  delete rootSlot().data();
  AppKey::g().init();
  iconInit();
  auto *root = new MyApp(view);
  rootSlot() = root;
  // The root fills the view and follows its size: the engine's view has no layout of its own,
  // so it gets one (a root only resized once stayed at the first size when the window grew).
  QLayout *layout = view->layout();
  if (!layout) {
    layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(root);
  root->show();
}

void appRestartLater() {
  MyApp *root = appRoot();
  QPointer<QWidget> view(root ? root->parentWidget() : nullptr);
  QTimer::singleShot(0, [view] {
    if (view) appRestart(view);
  });
}

MyApp *appRoot() {
  return rootSlot().data();
}
