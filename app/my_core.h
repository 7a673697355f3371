#pragma once
// MyCore: the application core of one engine. Its constructor makes the singletons in their
// start order (each puts itself into its process-wide slot); `initCore` brings the main window
// from an empty screen to a signed-in, synchronised application; `initPopup` is the shorter
// start of a note window; `netInitLoop` and `netLoginLoop` find a server, open a session and
// sign in. It also owns the tray icon, the global hot key and the translations' loading.
#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "cobase/cl.h"

class AppTray;
class ChatRooms;
class Config;
class CuDialog;
class Data;
class Db;
class JointHub;
class Net;
class Note;
class NoteHelper;
class NoteNetEnv;
class Setting;
class Share;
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
  /// True when the core behind `self` is dropped or being dropped: a loop that resumes after an
  /// await leaves on it, before it touches anything of the core.
  static bool gone(const QPointer<MyCore> &self);
  /// True when a sign-in (e-mail and cookie) is stored for the current server.
  static bool signInStored();

  /// The main window's start, once: true when a restart was requested meanwhile (the caller
  /// stops), false otherwise, also for every later call.
  QCoro::Task<bool> initCore(QWidget *context);
  /// The note window's start: the common start and the wheel acceleration the main window
  /// published. True.
  QCoro::Task<bool> initPopup(QWidget *context);
  /// Finds a server and opens a session, retrying every 10 s; false when a session existed.
  QCoro::Task<bool> netInitLoop();
  /// Signs in with the stored cookie (after the login page when there is none) and
  /// synchronises; true when a restart was requested. With `first` false (the server dropped
  /// the session) it only signs in again and refreshes the lists.
  QCoro::Task<bool> netLoginLoop(QWidget *context, bool first = true);
  /// Shows the login page and waits until it closes.
  QCoro::Task<> doLogin(QWidget *context);
  /// Closes the note windows, forgets the login, empties the database and the work folder and,
  /// with `noti`, shows the snack bar "Logout". The caller restarts the application.
  QCoro::Task<> doLogout(bool noti = true);

  /// The tray icon exists only while the preference to minimise to the tray is on and the
  /// system has a tray.
  void trayInit();
  void trayRefresh();
  void trayCleanup();
  bool hasTray() const { return bool(tray_); }
  /// Registers the preference's hot key, which brings the main window to the front.
  void appKeyInit();
  void handleHotKey();
  /// Loads the translations of the chosen language (else "ko" or "en" by the system's).
  void mlRefresh();
  /// Waits for the window to be ready, places it (the saved frame once the database is open)
  /// and shows it.
  QCoro::Task<> uiGuard();
  /// The database file's integrity check, which the start owes from its open on: run once the
  /// window shows what the file holds (before that, the first write runs it). A damaged file
  /// is shown as the error a failed start shows; nothing more is read or written then.
  QCoro::Task<> openCheckFinish(QWidget *context);

  /// "Vellumix" (or "vx" and the app id), the version, and " - " and the server when it is
  /// not "prod".
  static QString windowTitle(const QString &appId, const QString &serverName);

  /// The script engine's start, the last step of `initCore`; set by the script package.
  static inline std::function<QCoro::Task<>(MyCore &)> scriptEngineStart;
  /// Starts the alarm engine once the personal notes are loaded (the main window only).
  static inline std::function<void(MyCore &)> alarmEngineStart;

  /// Loads the chat store's rooms from the database, in a transaction of its own: at the start
  /// of the main window's core and when a login first succeeds. Set by the chat package.
  static inline std::function<QCoro::Task<>()> chatInit;
  /// Brings the chat rooms in step with the server after each login (a failure fails the
  /// login). Set by the chat package.
  static inline std::function<QCoro::Task<>()> chatListSync;

  /// The names of the start steps in the order they ran (the start's log).
  QStringList steps;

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
  /// The tray's or the main screen's request to end the application.
  void exitAppRequested();

 private:
  /// The start both kinds of window share: settings, the shortcut table, the key map, the theme.
  QCoro::Task<> initCommon(QWidget *context);
  /// Every group root's base folders, once.
  QCoro::Task<> groupsInitBase();
  /// Reads whether this database finished its first synchronisation.
  QCoro::Task<bool> firstSyncRead();
  /// The welcome memo, the first-synchronisation mark.
  QCoro::Task<> firstSyncInit();
  void requestRestart();
  /// The notice socket opened or closed: after a loss, once the socket is back, what changed
  /// here and there meanwhile is synchronised (the notices of that time were missed, and the
  /// local changes were stored without the server).
  void onWsState(bool connected);
  QCoro::Task<> syncAfterReconnect();
  void step(const QString &name) { steps << name; }

  std::unique_ptr<Data> data_;
  std::unique_ptr<Net> net_;
  std::unique_ptr<Db> db_;
  std::unique_ptr<NoteNetEnv> noteEnv_;
  std::unique_ptr<Note> note_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<NoteHelper> noteHelper_;
  std::unique_ptr<Setting> setting_;
  std::unique_ptr<User> user_;
  std::unique_ptr<Share> share_;          // the open notes of the main window
  std::unique_ptr<JointHub> joint_;       // owner of the joint-editing notices
  std::unique_ptr<ChatRooms> chatRooms_;  // owner of the chat notices
  std::unique_ptr<AppTray> tray_;
  QPointer<QWidget> window_;
  QList<QPointer<CuDialog>> informations_;  // the note store's messages still open
  bool dbOpen_ = false;
  bool framePlaced_ = false;  // the saved frame was restored once
  bool wsLost_ = false;
  bool disposing_ = false;
  std::function<void()> restart_;
  const ClLogger logger_{QStringLiteral("core")};
};
