#pragma once
// The main screen's drawer: the header (product, version, build stamp, login e-mail), the help
// pages, the report, logout, password change and exit. Entries that need the server say so
// while no server is chosen. While it is open a dimmed layer covers the rest of the screen: a
// press on it or Escape closes the drawer, and the keyboard goes back where it was.
#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QPointer>
#include <functional>

class MyMain;
class QLabel;
class QVBoxLayout;

class MainDrawer : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 280;

  MainDrawer(MyMain *main, QWidget *parent);
  void open();
  void close();
  bool isOpen() const { return isVisible(); }
  /// The layer over the rest of the screen while the drawer is open.
  QWidget *scrim() const { return scrim_; }

  /// The drawer's "Logout": asks, then logs out and restarts the application.
  QCoro::Task<> doLogout();
  /// The build stamp's double click: the device id the server connection sends.
  QCoro::Task<> showMuid();
  /// The drawer's "Change Password".
  QCoro::Task<> doChangePassword();

 private:
  void entry(const char *key, const QString &title, const QString &subtitle, std::function<void()> action);
  /// Runs `action` when a server is chosen, else tells `title` that the server is unavailable.
  void needsServer(const QString &title, std::function<void()> action);
  void pushRoute(const QString &path);

  void keyPressEvent(QKeyEvent *e) override;
  /// The entries are drawn by the style sheet's style, which keeps the palette they had when
  /// their sheet was set: on a new theme's palette their sheet is set again.
  void changeEvent(QEvent *e) override;

  MyMain *main_;
  QVBoxLayout *column_;
  QLabel *email_;  // the header's second line: the account signed in to the current server
  QWidget *scrim_;
  QPointer<QWidget> focusBefore_;
};
