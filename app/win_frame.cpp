#include "app/win_frame.h"

#include <QGuiApplication>
#include <QScreen>

QList<QRect> WidgetFrameHost::screens() {
  QList<QRect> out;
  for (QScreen *screen : QGuiApplication::screens()) out << screen->availableGeometry();
  return out;
}

void WidgetFrameHost::setFrame(const QRect &frame) {
  if (window_) window_->setGeometry(frame);
}

void WidgetFrameHost::show() {
  if (window_) window_->show();
}

void mainWindowFirstFrame(QWidget *window) {
  window->setMinimumSize(500, 500);
  window->resize(1200, 800);
  const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen) window->move(screen->availableGeometry().topLeft());
}
