#pragma once
// The root of an engine's screen tree: the route table, the navigator that shows the routes,
// the notifier of changed notes and the core (`MyCore`) with every singleton. `appRestart` drops
// the root and makes a new one; the engine, its window and its channel clients stay.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/routes.h"
#include "cobase/single.h"

class MyCore;
class ProviderNoteChanged;

class MyApp : public QWidget {
  Q_OBJECT
 public:
  explicit MyApp(QWidget *parent = nullptr);
  ~MyApp() override;

  AppNavigator *navigator() const { return navigator_; }
  MyCore *core() const { return core_.get(); }
  /// The first route: "knowPopup" in a note window, "main" otherwise.
  static QString initialRoute();

  /// The application's global keys (F3 to F12), for key presses no inner control took: true
  /// when handled. While an editor holds the native keyboard every key counts as handled.
  bool onKeyGlobal(int key);

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  /// The application's routes; a path without a screen yet logs its warning and shows nothing.
  void configureRoutes();

  RouteTable routes_;
  std::unique_ptr<MyCore> core_;
  ProviderNoteChanged *noteChanged_;
  AppNavigator *navigator_;
};

/// Starts the application core in `view`, or starts it again, replacing the previous root.
/// With a run type other than prod the start is a test run (the local database is cleared).
void appRestart(QWidget *view, std::optional<RunType> runType = std::nullopt);
/// Restarts the current root's core on the next event-loop turn (after a logout).
void appRestartLater();
/// The root `appRestart` made last in this engine, or null.
MyApp *appRoot();
