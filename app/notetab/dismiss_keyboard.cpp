#include "app/notetab/dismiss_keyboard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QVBoxLayout>

DismissKeyboardOnScroll::DismissKeyboardOnScroll(QAbstractScrollArea *child, QWidget *parent)
    : QWidget(parent), child_(child) {
  Q_ASSERT(child);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  // The scroller is the one place that tells a drag from other scrolls: only a drag enters
  // its dragging state.
  connect(QScroller::scroller(child->viewport()), &QScroller::stateChanged, this,
          &DismissKeyboardOnScroll::onScrollerState);
}

void DismissKeyboardOnScroll::onScrollerState(QScroller::State state) {
  if (state != QScroller::Dragging) return;
  if (QWidget *focus = QApplication::focusWidget()) focus->clearFocus();
}
