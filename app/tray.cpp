#include "app/tray.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "app/guarded.h"

namespace {
/// The icon file, or a drawn one when the asset is missing (a build run from its folder).
QIcon trayIcon() {
  const QString path = AppTray::assetPath(QStringLiteral("main.ico"));
  if (QFileInfo::exists(path)) return QIcon(path);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xFF0D47A1));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
  return QIcon(pixmap);
}
}  // namespace

QString AppTray::assetPath(const QString &name) {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + name;
}

std::unique_ptr<AppTray> AppTray::create(Actions actions) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  return std::unique_ptr<AppTray>(new AppTray(std::move(actions)));
}

AppTray::AppTray(Actions actions) : actions_(std::move(actions)) {
  // The entry texts are not translated.
  connect(menu_.addAction(QStringLiteral("Show")), &QAction::triggered, this,
          [this] { appGuard(actions_.show); });
  connect(menu_.addAction(QStringLiteral("Hide")), &QAction::triggered, this,
          [this] { appGuard(actions_.hide); });
  menu_.addSeparator();
  connect(menu_.addAction(QStringLiteral("Exit")), &QAction::triggered, this,
          [this] { appGuard(actions_.exit); });
  icon_.setIcon(trayIcon());
  icon_.setToolTip(QStringLiteral("Vellumix"));
  icon_.setContextMenu(&menu_);
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) appGuard(actions_.show);
  });
  icon_.show();
}

AppTray::~AppTray() {
  icon_.hide();
}
