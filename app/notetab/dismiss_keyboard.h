#pragma once
// DismissKeyboardOnScroll: a frame around a scrolling view that closes the on-screen keyboard
// when the user starts to scroll the view by dragging it, as touch screens do, by taking the
// focus from the widget that has it. Scrolls by the wheel, the scroll bar or the program leave
// the focus alone.
#include <QScroller>
#include <QWidget>

class QAbstractScrollArea;

class DismissKeyboardOnScroll : public QWidget {
  Q_OBJECT
 public:
  /// Takes `child` into its layout and follows the drag scrolling of its viewport.
  explicit DismissKeyboardOnScroll(QAbstractScrollArea *child, QWidget *parent = nullptr);
  QAbstractScrollArea *child() const { return child_; }

 private:
  void onScrollerState(QScroller::State state);

  QAbstractScrollArea *child_;
};
