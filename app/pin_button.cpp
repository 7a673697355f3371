#include "app/pin_button.h"

#include <QMouseEvent>
#include <algorithm>

#include "app/guarded.h"

PinButton::PinButton(Actions actions, QWidget *parent) : QToolButton(parent), actions_(std::move(actions)) {}

int PinButton::dragAlpha(int start, int dx) {
  return std::clamp(start + dx, kMinAlpha, kMaxAlpha);
}

void PinButton::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return QToolButton::mousePressEvent(e);
  pressed_ = true;
  dragging_ = false;
  pressX_ = qRound(e->globalPosition().x());
  held_.start();
  setDown(true);
}

void PinButton::mouseMoveEvent(QMouseEvent *e) {
  if (!pressed_) return QToolButton::mouseMoveEvent(e);
  const int dx = qRound(e->globalPosition().x()) - pressX_;
  if (!dragging_) {
    if (qAbs(dx) < kDragStartPx) return;
    dragging_ = true;
    appGuard(actions_.dragStart);
  }
  appGuard([this, dx] { actions_.dragTo(dx); });
}

void PinButton::mouseReleaseEvent(QMouseEvent *e) {
  if (!pressed_ || e->button() != Qt::LeftButton) return QToolButton::mouseReleaseEvent(e);
  pressed_ = false;
  setDown(false);
  if (dragging_) return;
  appGuard(held_.elapsed() >= kLongPressMs ? actions_.longPress : actions_.tap);
}
