#pragma once
// AppKey: the engine's holder of what the screens reach globally: the root, the main screen, the
// frame that shows snack bars, the route table. The holder lives as long as the engine; `init`
// forgets what the previous screen tree left at every restart.
#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class MyApp;
class MyMain;
class RouteTable;

class AppKey {
 public:
  static AppKey &g();

  /// Forgets the root, the main screen, the snack-bar frame and the routes of the last tree.
  void init();

  QPointer<MyApp> app;
  QPointer<MyMain> mainKey;
  /// The frame snack bars are shown in (the main page); null until one registers.
  QPointer<QWidget> scaffoldMsgKey;
  const RouteTable *router = nullptr;

  /// The snack-bar frame; throws std::runtime_error when none is mounted.
  QWidget *scaffoldMsg() const;
  /// Removes the snack bar shown now, then shows `text` at the bottom of the frame for 4 s.
  void showSnackBar(const QString &text);
  /// The snack bar shown now, or null.
  QLabel *snackBar() const { return snack_; }
  /// Sends the note windows' configuration ({"wheelAccel": ...}) to the host.
  QCoro::Task<> popupConfigSelf();

 private:
  QPointer<QLabel> snack_;
};
