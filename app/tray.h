#pragma once
// The system tray icon of the main window: the icon "data/main.ico" with the tool tip "Vellumix"
// and the menu Show, Hide, Exit. Where the system has no tray (the offscreen platform, desktops
// without one) there is no icon, and whoever would hide the window to the tray minimises it.
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class AppTray : public QObject {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> show;  // brings the main window to the front
    std::function<void()> hide;
    std::function<void()> exit;  // ends the application
  };

  /// The tray icon, or null when the system has no tray.
  static std::unique_ptr<AppTray> create(Actions actions);
  ~AppTray() override;

  QSystemTrayIcon &icon() { return icon_; }
  QMenu &menu() { return menu_; }

  /// The application asset `name` beside the application image ("data/" + name).
  static QString assetPath(const QString &name);

 private:
  explicit AppTray(Actions actions);

  Actions actions_;
  QMenu menu_;
  QSystemTrayIcon icon_;
};
