#pragma once
// MyCore: the application core of one engine. Its constructor makes the singletons in their
// start order (each puts itself into its process-wide slot); `initCore` brings the main window
// from an empty screen to a signed-in, synchronised application; `netInitLoop` and
// `netLoginLoop` find a server, open a session and sign in.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <functional>
#include <memory>

#include "cobase/cl.h"

class Config;
class Data;
class Db;
class Net;
class Setting;
class User;
class QWidget;

class MyCore : public QObject {
  Q_OBJECT
 public:
  /// `restart` starts the core again (a refused login, a reset database); it runs later,
  /// through the event loop, never inside the core's own call.
  explicit MyCore(std::function<void()> restart);
  /// Disposes of the connection first, so that no socket reopens, then drops the singletons in
  /// the restart order.
  ~MyCore() override;
  static MyCore *g();

  /// The main window's start, once: true when a restart was requested meanwhile (the caller
  /// stops), false otherwise, also for every later call.
  QCoro::Task<bool> initCore(QWidget *context);
  /// Finds a server and opens a session, retrying every 10 s; false when a session existed.
  QCoro::Task<bool> netInitLoop();
  /// Signs in with the stored cookie (after the login page when there is none) and
  /// synchronises; true when a restart was requested.
  QCoro::Task<bool> netLoginLoop(QWidget *context, bool first = true);
  /// Shows the login page and waits until it closes.
  QCoro::Task<> doLogin(QWidget *context);

  /// "Vellumix" (or "vx" and the app id), the version, and " - " and the server when it is
  /// not "prod".
  static QString windowTitle(const QString &appId, const QString &serverName);

  bool initStarted = false;
  bool initDone = false;
  bool inPopup = false;
  bool popupBinItem = false;
  /// Set by a start with a run type other than prod; the local database is cleared on open.
  static inline bool isTestRun = false;

 signals:
  /// The login page closed without a login: the application should end.
  void exitRequested();
  /// What the root shows changed (connection, sign-in, start done).
  void changed();

 private:
  /// The start both kinds of window share: settings, the shortcut table, the key map.
  QCoro::Task<> initCommon(QWidget *context);
  void requestRestart();

  std::unique_ptr<Data> data_;
  std::unique_ptr<Net> net_;
  std::unique_ptr<Db> db_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<Setting> setting_;
  std::unique_ptr<User> user_;
  std::function<void()> restart_;
  const ClLogger logger_{QStringLiteral("core")};
};
