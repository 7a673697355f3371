#pragma once
// The root of an engine's screen tree: the route table, the navigator that shows the routes,
// and the core (`MyCore`) with every singleton. `appRestart` drops the root and makes a new
// one; the engine, its window and its channel clients stay.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/routes.h"
#include "cobase/single.h"

class MyCore;
class QLabel;

class MyApp : public QWidget {
  Q_OBJECT
 public:
  explicit MyApp(QWidget *parent = nullptr);
  ~MyApp() override;

  AppNavigator *navigator() const { return navigator_; }
  MyCore *core() const { return core_.get(); }

 private:
  /// The application's routes; a path without a screen yet logs its warning and shows nothing.
  void configureRoutes();

  RouteTable routes_;
  std::unique_ptr<MyCore> core_;
  AppNavigator *navigator_;
};

/// The main screen: it starts the core and shows where the start stands.
class MyMain : public QWidget {
  Q_OBJECT
 public:
  explicit MyMain(QWidget *parent = nullptr);

 private:
  void refresh();

  QLabel *status_;
};

/// Starts the application core in `view`, or starts it again, replacing the previous root.
/// With a run type other than prod the start is a test run (the local database is cleared).
void appRestart(QWidget *view, std::optional<RunType> runType = std::nullopt);
/// The root `appRestart` made last in this engine, or null.
MyApp *appRoot();
