#include "host/host_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

HostWindow::HostWindow(const QString &title, QRect physical) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(title);
  const qreal dpr =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
  setGeometry(QRect(int(physical.x() / dpr), int(physical.y() / dpr), int(physical.width() / dpr),
                    int(physical.height() / dpr)));
  setMouseTracking(true);
}

QColor HostWindow::fromWindowsColour(quint32 c) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void HostWindow::setContent(QWidget *content) {
  content_ = content;
  content->setParent(this);
  placeContent();
  content->show();
  content->setFocus();
}

void HostWindow::placeContent() {
  if (content_) content_->setGeometry(0, kBand, width(), height());
}

void HostWindow::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  placeContent();
}

void HostWindow::enableStrip(quint32 colour) {
  stripEnabled_ = true;
  setStripColour(colour);
}

void HostWindow::setStripColour(quint32 colour) {
  stripColour_ = fromWindowsColour(colour);
  update(0, 0, width(), kBand);
}

void HostWindow::bringToFront() {
  if (isActiveWindow() && !isMinimized()) return;
  showNormal();
  raise();
  activateWindow();
}

bool HostWindow::event(QEvent *e) {
  if (topLevelFilter && topLevelFilter(e)) return true;
  if (e->type() == QEvent::WindowActivate && content_) {
    // The keyboard goes into the content; a widget inside it that had the keyboard before the
    // window lost it (an editor) gets it back, as Qt restores it after this event.
    QWidget *held = focusWidget();
    if (!held || (held != content_ && !content_->isAncestorOf(held))) content_->setFocus();
  }
  return QWidget::event(e);
}

void HostWindow::paintEvent(QPaintEvent *) {
  // Without the strip the band is left as the system draws it.
  if (stripEnabled_) QPainter(this).fillRect(0, 0, width(), kBand, stripColour_);
}

void HostWindow::claimResizeBand() {
  QWindow *w = windowHandle();
  if (!w) return;
  w->removeEventFilter(this);
  w->installEventFilter(this);  // the filter installed last sees events first
}

bool HostWindow::eventFilter(QObject *watched, QEvent *e) {
  if (watched != windowHandle() || e->type() != QEvent::MouseButtonPress) return false;
  auto *m = static_cast<QMouseEvent *>(e);
  if (m->button() != Qt::LeftButton || m->position().y() >= kBand) return false;
  windowHandle()->startSystemResize(Qt::TopEdge);
  return true;
}

void HostWindow::closeEvent(QCloseEvent *e) {
  QWidget::closeEvent(e);
  if (e->isAccepted() && quitOnClose_) QCoreApplication::quit();
}

void HostWindowOps::enableStrip(quint32 colour) {
  if (w_) w_->enableStrip(colour);
}

void HostWindowOps::setStripColour(quint32 colour) {
  if (w_) w_->setStripColour(colour);
}

void HostWindowOps::forcedRefresh(int heightStep, Placement placement) {
  if (!w_) return;
  // The height step makes the window system lay the window out again; the next refresh undoes it.
  w_->resize(w_->width(), w_->height() + heightStep);
  switch (placement) {
    case Placement::keep:
      break;
    case Placement::top:
      w_->raise();
      w_->activateWindow();
      break;
    case Placement::topmost:
    case Placement::notTopmost: {
      const bool on = placement == Placement::topmost;
      if (w_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
        w_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        w_->show();  // changing the flags hides a window
      }
      w_->raise();
      w_->activateWindow();
      break;
    }
  }
}

void HostWindowOps::setAlpha(int alpha) {
  if (w_) w_->setWindowOpacity((alpha & 0xFF) / 255.0);
}

void HostWindowOps::postClose() {
  if (w_) QMetaObject::invokeMethod(w_.data(), &QWidget::close, Qt::QueuedConnection);
}

void HostWindowOps::bringToFront() {
  if (w_) w_->bringToFront();
}

QPoint HostWindowOps::mousePos() {
  if (!w_) return {-1, -1};
  return mousePosInWindow(QCursor::pos(), w_->frameGeometry(), w_->mapToGlobal(QPoint(0, 0)));
}
