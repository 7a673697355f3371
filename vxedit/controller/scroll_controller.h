#pragma once
// The vertical scrolling of an editor's document view, held by its controller: it outlives the
// view (a view built again starts where the controller says) and lets the controller and its
// subclasses follow the scroll without knowing the view.
#include <QObject>

class VxeScrollView;

class VxeScrollController : public QObject {
  Q_OBJECT
 public:
  VxeScrollController(double initialScrollOffset, QString debugLabel)
      : initialScrollOffset(initialScrollOffset), debugLabel(std::move(debugLabel)) {}

  /// Where a view that attaches starts.
  const double initialScrollOffset;
  /// A view built again does not take over the last view's offset: it starts at the initial one.
  const bool keepScrollOffset = false;
  const QString debugLabel;

  /// The document view's scrolling window while it exists; one at a time, the latest wins.
  void attach(VxeScrollView *view) { view_ = view; }
  void detach(VxeScrollView *view) {
    if (view_ == view) view_ = nullptr;
  }
  bool hasClients() const { return view_ != nullptr; }
  /// The window's offset; the initial one while no view is attached.
  double offset() const;
  /// Moves the window (kept inside the content); nothing without a view.
  void jumpTo(double offset);
  /// Called by the view after its offset changed.
  void scrolled() { emit changed(); }

 signals:
  void changed();

 private:
  VxeScrollView *view_ = nullptr;
};
