#include "vxedit/overlay/outside_press.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

OutsidePress::OutsidePress(QWidget *inside, std::function<void()> pressed)
    : QObject(inside), inside_(inside), pressed_(std::move(pressed)) {
  QCoreApplication::instance()->installEventFilter(this);
}

OutsidePress::~OutsidePress() {
  if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool OutsidePress::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type t = event->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::TabletPress)
    return false;
  // Every widget on the way of one press sees it: only the widget it lands on counts.
  auto *w = qobject_cast<QWidget *>(watched);
  if (!w || !inside_->isVisible()) return false;
  if (w == inside_ || inside_->isAncestorOf(w)) return false;
  pressed_();
  return false;
}
