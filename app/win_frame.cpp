#include "app/win_frame.h"

#include <QGuiApplication>
#include <QScreen>

#include "cobase/frame_fit.h"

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
  const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    window->resize(1200, 800);
    return;
  }
  const QRect area = screen->availableGeometry();
  window->setGeometry(frameInside(QRect(area.topLeft(), QSize(1200, 800)), area));
}
