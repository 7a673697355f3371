#include "plugin/popup_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

namespace {
// Moves and resizes arrive as a stream; this long without one ends it.
constexpr int kSettleMs = 250;
}  // namespace

PopupWindow::PopupWindow(QString name, QImage picture)
    : name_(std::move(name)), picture_(std::move(picture)) {
  setAttribute(Qt::WA_DeleteOnClose);
}

PopupWindow::~PopupWindow() {
  std::fputs("destroy \n\n\n", stdout);
  std::fflush(stdout);
}

void PopupWindow::setPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void PopupWindow::paintEvent(QPaintEvent *) {
  if (!picture_.isNull()) QPainter(this).drawImage(0, 0, picture_);
}

void PopupWindow::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && onMouse) onMouse();
  QWidget::mousePressEvent(e);
}

void PopupWindow::moveEvent(QMoveEvent *) {
  sizeMoved();
}
void PopupWindow::resizeEvent(QResizeEvent *) {
  sizeMoved();
}

void PopupWindow::sizeMoved() {
  if (!isVisible()) return;
  if (settle_) killTimer(settle_);
  settle_ = startTimer(kSettleMs);
}

void PopupWindow::timerEvent(QTimerEvent *e) {
  if (e->timerId() != settle_) return QWidget::timerEvent(e);
  killTimer(settle_);
  settle_ = 0;
  std::fputs("exit size move\n", stdout);
  if (onSizeMove) onSizeMove();
}
