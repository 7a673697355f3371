#pragma once
// CustomNotifier: a plain change signal. UiRefresh: lets a view ask to be rebuilt at the next turn
// of the event loop, once however often it asks before then.
#include <QObject>
#include <functional>

class CustomNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  /// Calls `fn` at each notify() until removed or until `context` is destroyed.
  QMetaObject::Connection addListener(QObject *context, std::function<void()> fn) {
    return connect(this, &CustomNotifier::notified, context, std::move(fn));
  }
  void removeListener(const QMetaObject::Connection &c) { disconnect(c); }
  /// Calls every listener.
  void notify() { emit notified(); }

 signals:
  void notified();
};

/// Mixed into a QObject view (listed after its QObject base): uiRefresh() marks it changed;
/// rebuild() runs once, on the next event-loop turn, unless the view is gone by then.
class UiRefresh {
 public:
  void uiRefresh();

 protected:
  explicit UiRefresh(QObject *self) : self_(self) {}
  virtual ~UiRefresh() = default;
  /// Refreshes the view's children from its state, then asks for a repaint.
  virtual void rebuild() = 0;

 private:
  QObject *self_;
  bool pending_ = false;
};
