#include "app/my_core.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>
#include <QWidget>
#include <chrono>

#include "app/guarded.h"
#include "app/routes.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/single.h"
#include "coui/cu.h"
#include "vxedit/input/key_match.h"
#include "vxnet/config.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxnet/user.h"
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
}  // namespace

MyCore::MyCore(std::function<void()> restart)
    : data_(std::make_unique<Data>()),
      net_(std::make_unique<Net>()),
      db_(std::make_unique<Db>()),
      config_(std::make_unique<Config>()),
      setting_(std::make_unique<Setting>()),
      user_(std::make_unique<User>()),
      restart_(std::move(restart)) {
  slot() = this;
}

MyCore::~MyCore() {
  logger_.w(QStringLiteral("net dispose"));
  net_->dispose();
  db_.reset();
  data_.reset();
  net_.reset();
  config_.reset();
  setting_.reset();
  user_.reset();
  if (slot() == this) slot() = nullptr;
}

MyCore *MyCore::g() {
  return slot();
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

QCoro::Task<> MyCore::initCommon(QWidget *context) {
  co_await setting_->init();
  if (setting_->cfgDev().switches().test) Single::runType = RunType::autotest;
  // A faulty row is shown and the start goes on with the next one.
  const QStringList faults = shortcutTableCheck();
  for (const QString &fault : faults) {
    const std::runtime_error error(fault.toStdString());
    const CuView title = ml("Invalid shortcut");
    const CuView noMessage;
    co_await cuException(context, title, noMessage, error);
  }
  keySetInit();
}

QCoro::Task<bool> MyCore::initCore(QWidget *context) {
  if (initStarted) co_return false;
  initStarted = true;
  QPointer<QWidget> window(context->window());
  bool firstRun = false;
  std::optional<std::runtime_error> failure;
  try {
    co_await initCommon(context);
    if (isTestRun)
      for (auto &[name, server] : setting_->cfgInit().servers)
        if (name == QLatin1String("auto")) server = CfgServer{};
    window->setWindowTitle(windowTitle(setting_->appId(), setting_->cfgInit().serverName));
    logger_.w(QStringLiteral("init code..."));
    connect(net_.get(), &Net::wsStateChanged, this, &MyCore::changed);
    co_await net_->init();
    const QString dbName =
        Single::runType == RunType::autotest ? QStringLiteral("auto") : setting_->cfgInit().serverName;
    co_await db_->initSqlite(dbName, isTestRun);
    firstRun = !data_->firstSyncDone;
    if (firstRun) {
      window->show();  // the login page must be visible before the connection is made
      co_await netInitLoop();
      const bool restarting = co_await netLoginLoop(context, true);
      if (restarting) co_return true;
    }
    if (!data_->groupsInitialised) co_await data_->groupsInit();
    co_await db_->trans([this](Txn txn) -> QCoro::Task<> {
      setting_->dbLoad(txn);
      co_return;
    });
    if (firstRun) co_await data_->groupSyncAllNeededTxn();
    data_->ready = true;
    window->show();
    logger_.w(QStringLiteral("initCode done."));
    initDone = true;
    emit changed();
  } catch (const std::exception &e) {
    logger_.ex(QStringLiteral("initCode exception - "), e);
    failure.emplace(errorText(e).toStdString());
  }
  if (failure) {
    const CuView title = QStringLiteral("Error");
    const CuView noMessage;
    co_await cuException(context, title, noMessage, *failure);
    co_return false;
  }
  if (!firstRun) {
    // The window works from the local database while the connection is made.
    QPointer<QWidget> ctx(context);
    appSpawn([](MyCore *core, QPointer<QWidget> ctx) -> QCoro::Task<> {
      QPointer<MyCore> self(core);
      const bool opened = co_await core->netInitLoop();
      if (opened && self && ctx) co_await core->netLoginLoop(ctx, true);
    }(this, ctx));
  }
  co_return false;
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
  const QVariant closed = co_await nav->push(QStringLiteral("login"));
  Q_UNUSED(closed);
  if (MyCore::g() && !hasLogin()) emit exitRequested();
}

QCoro::Task<bool> MyCore::netLoginLoop(QWidget *context, bool first) {
  logger_.d(QStringLiteral("netLogin"));
  emit changed();
  QPointer<MyCore> self(this);
  if (!hasLogin()) {
    logger_.w(QStringLiteral("doLogin due to empty loginCookie"));
    co_await doLogin(context);
    if (!self || !hasLogin()) co_return true;
  }
  const Data::LoginResult result = co_await data_->loginStep();
  if (!self) co_return true;
  switch (result) {
    case Data::LoginResult::signedIn:
      if (!first) co_return false;
      co_await net_->wsInitMy();
      emit changed();
      logger_.w(QStringLiteral("netLogin done."));
      co_return false;
    case Data::LoginResult::failed:
      // Everything stays; the next connection tries again.
      co_return false;
    case Data::LoginResult::resync:
      co_await QCoro::sleepFor(std::chrono::seconds(1));
      if (self) requestRestart();
      co_return true;
    case Data::LoginResult::refused:
    case Data::LoginResult::noLogin: {
      const CuView title = ml("Login Failure");
      const CuView message = ml("Failed to log in");
      const std::runtime_error error("the server refused the stored login");
      co_await cuException(context, title, message, error);
      if (self) requestRestart();
      co_return true;
    }
  }
  co_return false;
}
