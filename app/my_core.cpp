#include "app/my_core.h"

#include <qcoro/qcorotimer.h>

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "app/app_key.h"
#include "app/guarded.h"
#include "app/hot_key.h"
#include "app/main/main_title_bar.h"
#include "app/note/joint_hub.h"
#include "app/note/share.h"
#include "app/pi_win_mng.h"
#include "app/routes.h"
#include "app/tray.h"
#include "app/win_frame.h"
#include "app/window_ready.h"
#include "cobase/errormsg.h"
#include "cobase/frame_fit.h"
#include "cobase/json.h"
#include "cobase/ml.h"
#include "cobase/single.h"
#include "coui/cu.h"
#include "vxedit/editor/tts.h"
#include "vxedit/input/key_match.h"
#include "vxedit/input/vx_channel.h"
#include "vxnet/chat_rooms.h"
#include "vxnet/config.h"
#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_net_env.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {
MyCore *&slot() {
  static MyCore *core = nullptr;
  return core;
}

bool hasLogin() {
  const CfgServer &server = Setting::g()->cfgInit().curServer();
  return server.loginEmail && server.loginCookie && !server.loginCookie->isEmpty();
}

/// Brings the main window to the front: through the window plug-in when there is one.
void windowForeground(QWidget *window) {
  if (Vx *vx = Vx::g()) return appSpawn(vx->winForeground());
  if (!window) return;
  window->showNormal();
  window->raise();
  window->activateWindow();
}
}  // namespace

MyCore::MyCore(std::function<void()> restart)
    : data_(std::make_unique<Data>()),
      net_(std::make_unique<Net>()),
      db_(std::make_unique<Db>()),
      noteEnv_(std::make_unique<NoteNetEnv>()),
      note_(std::make_unique<Note>(*noteEnv_)),
      config_(std::make_unique<Config>()),
      noteHelper_(std::make_unique<NoteHelper>()),
      setting_(std::make_unique<Setting>()),
      user_(std::make_unique<User>()),
      share_(std::make_unique<Share>()),
      restart_(std::move(restart)) {
  slot() = this;
  // Without its engine: the speech engine starts at the first read-aloud.
  Tts::create();
  setting_->onHotkeyChanged = [this] { appKeyInit(); };
  setting_->onTrayiconChanged = [this] { trayRefresh(); };
  // What the note store tells the user (a merge that failed, a share that came or went) opens a
  // dialog on this core's window that nothing waits for; the friend list's changes are toasts.
  noteEnv_->onInformation = [this](const QString &title, const QString &text) {
    if (!window_) return logger_.w(title + QStringLiteral(": ") + text);
    informations_.removeIf([](const QPointer<CuDialog> &d) { return d.isNull(); });
    informations_.append(cuInformationOpen(window_, title, text));
  };
  user_->onToast = [](const QString &text) { cuToast(text); };
}

MyCore::~MyCore() {
  disposing_ = true;
  // What the store told about this core's account goes with it; the window may stay for the next.
  for (const QPointer<CuDialog> &dialog : informations_)
    if (dialog) dialog->closeWith();
  logger_.w(QStringLiteral("net dispose"));
  // The commands still waiting fail now; the loops awaiting them see `gone` and leave.
  net_->dispose();
  trayCleanup();
  GlobalHotKeys::g().unregisterAll();
  db_.reset();
  // The note store leaves the group data's kinds before the group data goes.
  noteHelper_.reset();
  joint_.reset();
  chatRooms_.reset();
  note_.reset();
  noteEnv_.reset();
  data_.reset();
  net_.reset();
  config_.reset();
  setting_.reset();
  user_.reset();
  share_.reset();
  if (slot() == this) {
    Tts::drop();
    slot() = nullptr;
  }
}

MyCore *MyCore::g() {
  return slot();
}

bool MyCore::gone(const QPointer<MyCore> &self) {
  return !self || self->disposing_;
}

bool MyCore::signInStored() {
  return hasLogin();
}

QString MyCore::windowTitle(const QString &appId, const QString &serverName) {
  QString title = appId.isEmpty() ? ml("Vellumix") : QStringLiteral("vx") + appId;
  title += QStringLiteral(" V") + QStringLiteral(VX_APP_VERSION);
  if (serverName != QLatin1String("prod")) title += QStringLiteral(" - ") + serverName;
  return title;
}

void MyCore::requestRestart() {
  if (restart_) QTimer::singleShot(0, this, restart_);
}

void MyCore::onWsState(bool connected) {
  if (!connected) {
    wsLost_ = data_->ready;
    return;
  }
  if (!wsLost_) return;
  wsLost_ = false;
  appSpawn(syncAfterReconnect());
}

QCoro::Task<> MyCore::syncAfterReconnect() {
  QPointer<MyCore> self(this);
  try {
    co_await data_->perGroup().syncAll();
    if (gone(self)) co_return;
    co_await data_->groupSyncAllNeededTxn();
  } catch (const std::exception &e) {
    // The next reconnect or the keep-alive tries again; nothing is lost meanwhile.
    if (!gone(self)) logger_.ex(QStringLiteral("sync after reconnect failed - "), e);
  }
}

QCoro::Task<> MyCore::initCommon(QWidget *context) {
  // A restart deletes the core while a step waits: each wait is followed by a look whether the
  // core is still there, and the start ends on the spot when it is not (the callers look too).
  QPointer<MyCore> self(this);
  window_ = context->window();
  co_await setting_->init();
  if (gone(self)) co_return;
  step(QStringLiteral("settings"));
  if (setting_->cfgDev().switches().test) Single::runType = RunType::autotest;
  // A faulty row is shown and the start goes on with the next one.
  const QStringList faults = shortcutTableCheck();
  for (const QString &fault : faults) {
    co_await uiGuard();
    if (gone(self)) co_return;
    const std::runtime_error error(fault.toStdString());
    const CuView title = ml("Invalid shortcut");
    const CuView noMessage;
    co_await cuException(context, title, noMessage, error);
    if (gone(self)) co_return;
  }
  step(QStringLiteral("shortcutCheck"));
  keySetInit();
  step(QStringLiteral("keySetInit"));
  AppTheme::g().init(setting_->cfgInit().darkMode);
  step(QStringLiteral("theme"));
}

QCoro::Task<> MyCore::uiGuard() {
  QPointer<MyCore> self(this);
  co_await WindowReady::g().wait();
  if (gone(self) || !window_) co_return;
  WidgetFrameHost host(window_);
  if (!dbOpen_) {
    host.setFrame(frameInside(QRect(300, 300, 1200, 800), host.screens().value(0)));
    host.show();
    co_return;
  }
  // The second placing (after the sign-in page) keeps the window where the user may have moved it.
  const bool placed = framePlaced_;
  framePlaced_ = true;
  co_await setting_->restoreWinFrameFromDb(host, placed);
}

QCoro::Task<> MyCore::groupsInitBase() {
  if (noteEnv_->initialised) co_return;
  const std::vector<Group *> groups = data_->allGroups();
  auto work = [&](Txn txn) -> QCoro::Task<> {
    for (Group *group : groups)
      if (NoteRoot *root = noteEnv_->root(group->uid())) co_await root->initBase(txn);
  };
  co_await db_->trans(work);
  noteEnv_->initialised = true;
}

QCoro::Task<bool> MyCore::firstSyncRead() {
  bool done = false;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    done = db_->lconfigGetBool(txn, LConfigItem::firstSync, false);
    co_return;
  };
  co_await db_->trans(work);
  co_return done;
}

QCoro::Task<> MyCore::firstSyncInit() {
  auto work = [&](Txn txn) -> QCoro::Task<> {
    co_await note_->welcomeInit(txn);
    db_->lconfigUpdateBool(txn, LConfigItem::firstSync, true);
  };
  co_await db_->trans(work);
  data_->firstSyncDone = true;
}

QCoro::Task<bool> MyCore::initCore(QWidget *context) {
  if (initStarted) co_return false;
  initStarted = true;
  QPointer<MyCore> self(this);
  bool firstRun = false;
  std::optional<std::runtime_error> failure;
  try {
    // After each wait the core may be gone (a restart deletes it): the start then ends at once,
    // before it reads anything of the core, as a start that a restart replaces.
    co_await initCommon(context);
    if (gone(self)) co_return true;
    if (PiWinMng *winMng = PiWinMng::g()) {
      const int topColour = setting_->win32TopColor(false);
      co_await winMng->doWinInitPost(topColour);
      if (gone(self)) co_return true;
      if (Vx *vx = Vx::g()) {
        co_await vx->setMoveBar(MainTitleBar::kMoveBarHeight, MainTitleBar::kMoveBarRight,
                                MainTitleBar::kMoveBarLeft);
        if (gone(self)) co_return true;
      }
      if (PiWinMng *again = PiWinMng::g()) co_await again->winRefresh();
      if (gone(self)) co_return true;
    }
    if (isTestRun)
      for (auto &[name, server] : setting_->cfgInit().servers)
        if (name == QLatin1String("auto")) server = CfgServer{};
    if (window_) window_->setWindowTitle(windowTitle(setting_->appId(), setting_->cfgInit().serverName));
    step(QStringLiteral("title"));
    logger_.w(QStringLiteral("init code..."));
    connect(net_.get(), &Net::wsStateChanged, this, &MyCore::changed);
    connect(net_.get(), &Net::wsStateChanged, this, &MyCore::onWsState);
    co_await net_->init();
    if (gone(self)) co_return true;
    step(QStringLiteral("servers"));
    const QString dbName =
        Single::runType == RunType::autotest ? QStringLiteral("auto") : setting_->cfgInit().serverName;
    co_await db_->initSqlite(dbName, isTestRun, OpenCheck::beforeFirstWrite);
    if (gone(self)) co_return true;
    dbOpen_ = true;
    step(QStringLiteral("database"));
    const bool firstSyncDone = co_await firstSyncRead();
    if (gone(self)) co_return true;
    data_->firstSyncDone = firstSyncDone;
    data_->notiInit(*net_);
    user_->notiInit(*net_);
    joint_ = std::make_unique<JointHub>(*net_);
    chatRooms_ = std::make_unique<ChatRooms>();
    chatRooms_->notiInit(*net_);
    QPointer<QWidget> ctx(context);
    net_->onReinit = [this, ctx]() -> QCoro::Task<> {
      if (!ctx) co_return;
      const bool restarting = co_await netLoginLoop(ctx, false);
      Q_UNUSED(restarting);
    };
    firstRun = !data_->firstSyncDone;
    co_await WindowReady::g().wait();
    if (gone(self)) co_return true;
    if (firstRun) {
      co_await uiGuard();  // the login page must be visible before the connection is made
      if (gone(self)) co_return true;
      co_await netInitLoop();
      if (gone(self)) co_return true;
      const bool restarting = co_await netLoginLoop(context, true);
      if (restarting || gone(self)) co_return true;
    }
    co_await data_->groupsInit();
    if (gone(self)) co_return true;
    co_await groupsInitBase();
    if (gone(self)) co_return true;
    step(QStringLiteral("groups"));
    auto work = [&](Txn txn) -> QCoro::Task<> {
      setting_->dbLoad(txn);
      user_->initUser(txn);
      co_return;
    };
    co_await db_->trans(work);
    if (gone(self)) co_return true;
    if (chatInit) co_await chatInit();
    if (gone(self)) co_return true;
    step(QStringLiteral("preferences"));
    trayRefresh();
    step(QStringLiteral("tray"));
    mlRefresh();
    step(QStringLiteral("translations"));
    auto loadPersonal = [&](Txn txn) -> QCoro::Task<> {
      co_await note_->personalInit(txn);
      co_await note_->pinLoad(txn);
    };
    co_await db_->trans(loadPersonal);
    if (gone(self)) co_return true;
    step(QStringLiteral("notes"));
    if (alarmEngineStart) alarmEngineStart(*this);
    if (setting_->useShortcutKey) appKeyInit();
    step(QStringLiteral("hotKey"));
    if (firstRun) co_await data_->groupSyncAllNeededTxn();
    if (gone(self)) co_return true;
    data_->ready = true;
    co_await uiGuard();
    if (gone(self)) co_return true;
    step(QStringLiteral("frame"));
    logger_.w(QStringLiteral("initCode done."));
    initDone = true;
    emit changed();
  } catch (const std::exception &e) {
    // A step that failed because the core went meanwhile is no start failure to show.
    if (gone(self)) co_return true;
    logger_.ex(QStringLiteral("initCode exception - "), e);
    failure.emplace(errorText(e).toStdString());
  }
  if (failure) {
    co_await uiGuard();
    if (gone(self)) co_return true;
    const CuView title = QStringLiteral("Error");
    const CuView noMessage;
    co_await cuException(context, title, noMessage, *failure);
    if (gone(self)) co_return true;
  } else if (!firstRun) {
    // The window works from the local database while the connection is made.
    QPointer<QWidget> ctx(context);
    appSpawn([](MyCore *core, QPointer<QWidget> ctx) -> QCoro::Task<> {
      QPointer<MyCore> self(core);
      const bool opened = co_await core->netInitLoop();
      if (opened && !gone(self) && ctx) co_await core->netLoginLoop(ctx, true);
    }(this, ctx));
  }
  if (scriptEngineStart) co_await scriptEngineStart(*this);
  if (gone(self)) co_return true;
  step(QStringLiteral("scripts"));
  co_return false;
}

QCoro::Task<> MyCore::openCheckFinish(QWidget *context) {
  if (!dbOpen_ || !db_->openCheckOwed()) co_return;
  QPointer<MyCore> self(this);
  // The check reads every page of the file: it waits until the frame with what the start has
  // just shown is painted (a write before it runs it first).
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (gone(self)) co_return;
  std::optional<std::runtime_error> failure;
  try {
    co_await db_->checkOwed();
  } catch (const std::exception &e) {
    if (gone(self)) co_return;
    logger_.ex(QStringLiteral("initCode exception - "), e);
    failure.emplace(errorText(e).toStdString());
  }
  if (!failure || gone(self)) co_return;
  const CuView title = QStringLiteral("Error");
  const CuView noMessage;
  co_await cuException(context, title, noMessage, *failure);
}

QCoro::Task<bool> MyCore::initPopup(QWidget *context) {
  QPointer<MyCore> self(this);
  co_await initCommon(context);
  if (gone(self)) co_return false;
  if (PiWinMng *winMng = PiWinMng::g()) {
    const QString text = co_await winMng->getConfig();
    // A restart during the note window's start deletes the core while the host answers.
    if (gone(self)) co_return false;
    const Json config = Json::parse(text.toStdString(), nullptr, false);
    if (config.is_object() && config.value("wheelAccel", Json()).is_number_integer())
      setting_->wheelAccel = config["wheelAccel"].get<qint64>();
  }
  co_return true;
}

QCoro::Task<bool> MyCore::netInitLoop() {
  logger_.d(QStringLiteral("netInit"));
  if (net_->session) co_return false;
  const bool opened = co_await net_->connectLoop();
  co_return opened;
}

QCoro::Task<> MyCore::doLogin(QWidget *context) {
  AppNavigator *nav = AppNavigator::of(context);
  if (!nav) throw std::runtime_error("no navigator to show the login page on");
  QString path = QStringLiteral("login");
  const QVariant closed = co_await nav->push(std::move(path));
  Q_UNUSED(closed);
  if (MyCore::g() && !hasLogin()) emit exitRequested();
}

QCoro::Task<> MyCore::doLogout(bool noti) {
  QPointer<MyCore> self(this);
  for (PiWinMng *winMng = PiWinMng::g(); winMng && !winMng->popups().empty(); winMng = PiWinMng::g()) {
    const QString name = winMng->popups().front().name;
    co_await winMng->popupClose(name);
    if (gone(self)) co_return;
  }
  setting_->cfgInit().curServer().loginEmail.reset();
  co_await data_->logoutClear();
  if (noti) AppKey::g().showSnackBar(ml("Logout"));
}

QCoro::Task<bool> MyCore::netLoginLoop(QWidget *context, bool first) {
  logger_.d(QStringLiteral("netLogin"));
  emit changed();
  QPointer<MyCore> self(this);
  if (!hasLogin()) {
    logger_.w(QStringLiteral("doLogin due to empty loginCookie"));
    co_await doLogin(context);
    if (gone(self) || !hasLogin()) co_return true;
  }
  const Data::LoginResult result = co_await data_->loginStep();
  if (gone(self)) co_return true;
  switch (result) {
    case Data::LoginResult::signedIn:
      co_await net_->wsInitMy();
      if (gone(self)) co_return true;
      if (first) {
        // The server's base folders arrive before the roots make any of their own: folders made
        // first would be merged into the server's later, under the roots that point at them.
        co_await data_->groupsInit();
        if (gone(self)) co_return true;
        co_await data_->groupSyncAllNeededTxn();
        if (gone(self)) co_return true;
        co_await groupsInitBase();
        co_await firstSyncInit();
        if (gone(self)) co_return true;
        if (chatInit) co_await chatInit();
        if (gone(self)) co_return true;
      }
      if (chatListSync) co_await chatListSync();
      if (gone(self)) co_return true;
      co_await user_->friendSyncTxn();
      if (gone(self)) co_return true;
      emit changed();
      logger_.w(QStringLiteral("netLogin done."));
      co_return false;
    case Data::LoginResult::failed:
      // Everything stays; the next connection tries again.
      co_return false;
    case Data::LoginResult::resync: {
      const std::chrono::seconds pause(1);
      co_await QCoro::sleepFor(pause);
      if (!gone(self)) requestRestart();
      co_return true;
    }
    case Data::LoginResult::refused:
    case Data::LoginResult::noLogin: {
      const CuView title = ml("Login Failure");
      const CuView message = ml("Failed to log in");
      const std::runtime_error error("the server refused the stored login");
      co_await cuException(context, title, message, error);
      if (!gone(self)) requestRestart();
      co_return true;
    }
  }
  co_return false;
}

void MyCore::trayInit() {
  trayCleanup();
  QPointer<QWidget> window(window_);
  tray_ = AppTray::create(AppTray::Actions{
      .show = [window] { windowForeground(window); },
      .hide =
          [window] {
            if (window) window->hide();
          },
      .exit = [this] { emit exitAppRequested(); },
  });
}

void MyCore::trayRefresh() {
  trayCleanup();
  if (setting_->trayicon) trayInit();
}

void MyCore::trayCleanup() {
  tray_.reset();
}

void MyCore::appKeyInit() {
  GlobalHotKeys &keys = GlobalHotKeys::g();
  keys.unregisterAll();
  if (!keys.registerKey(setting_->hotkey, [this] { handleHotKey(); }))
    logger_.w(QStringLiteral("hot key without a key code here: ") + setting_->hotkey.key);
}

void MyCore::handleHotKey() {
  windowForeground(window_);
}

void MyCore::mlRefresh() {
  const QString language = setting_->displayLang();
  QFile table(AppTray::assetPath(QStringLiteral("ko.json")));
  QByteArray json = "[]";
  if (table.open(QIODevice::ReadOnly))
    json = table.readAll();
  else if (language != QLatin1String("en"))
    logger_.w(QStringLiteral("translations missing: ") + table.fileName());
  mlInit(language, json);
}
