#pragma once
// What the controller and the scope ask of an editor's views. The views implement these and
// attach themselves to their scope's keys while they exist; a key without a view answers
// null and the caller skips the step.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QWidget;
class VxeLine;

/// A view context is the widget a dialog or menu is anchored to (none: no anchor).
using VxeViewContext = QWidget *;

/// The selection overlay: edit toolbar and pointer tracking.
class VxeOverlayView {
 public:
  virtual ~VxeOverlayView() = default;
  virtual bool editToolShown() const = 0;
  virtual void editToolShow() = 0;
  virtual void editToolHide() = 0;
  /// The caret position at which the edit toolbar was last shown; none before the first.
  virtual std::optional<int> editToolOffset() const = 0;
  /// The pointer while it is being moved over the document (global); none otherwise.
  virtual std::optional<QPointF> movePos() const = 0;
  /// The overlay's area on the screen (global).
  virtual QRectF globalRect() const = 0;
  virtual void lineBtnRefresh() = 0;
  /// Hides the line button until the next lineBtnRefresh.
  virtual void lineBtnHide() {}
  /// Set while an overlay control (the line button, a grid's handle) is dragged: the hover line
  /// stays and no line button is made meanwhile.
  bool controlDrag = false;
};

/// The document view: its lines' views, its scrollbar and its text input connection.
class VxeDocView {
 public:
  virtual ~VxeDocView() = default;
  /// Rebuild the paragraph, line, group or block view of a line; nothing when not built.
  virtual void paraRefresh(VxeLine *line) = 0;
  virtual void lineRefresh(VxeLine *line) = 0;
  virtual void groupRefresh(VxeLine *line) = 0;
  virtual void blockRefresh(VxeLine *line) = 0;
  /// Repaints the lines that connect the children of `firstChild`'s parent.
  virtual void treeRepaint(VxeLine *firstChild) = 0;
  virtual void scrollbarRefresh() = 0;
  /// Opens or closes the platform text input connection.
  virtual void inputConnectionOpen(bool open) = 0;
  /// The widget commands started from the view are anchored to.
  virtual QWidget *viewContext() const = 0;

  // ---- bringing the caret into view, and scrolling while a range is dragged
  /// Whether the line's own view is built (a lazily shown group may not have built it yet).
  virtual bool lineViewMounted(VxeLine *line) const = 0;
  /// Makes the group that holds the line build its lines.
  virtual void groupShow(VxeLine *line) = 0;
  virtual bool paraMounted(VxeLine *line) const = 0;
  /// Scrolls so that the caret at document position `docPos` of `line` is `margin` inside.
  virtual void bringIntoView(VxeLine *line, int docPos, int margin) = 0;
  virtual double scrollOffset() const = 0;
  virtual void animateScrollTo(double offset, int ms) = 0;
  /// Extends the drag selection to where the pointer is now.
  virtual void dragUpdateToPointer() = 0;
};

/// The toolbar.
class VxeToolbarView {
 public:
  virtual ~VxeToolbarView() = default;
  /// Rebuilds at the next turn of the event loop.
  virtual void refresh() = 0;
  /// Recounts the pages and rebuilds now.
  virtual void markNeedsRebuild() = 0;
  virtual void pageNext() = 0;
  virtual void closeOverlay(int row) = 0;
};

/// A labelled handle on one view; the view attaches itself and detaches before it goes.
template <class View>
class VxeViewKey {
 public:
  explicit VxeViewKey(QString label) : label(std::move(label)) {}
  const QString label;
  View *current() const { return view_; }
  void attach(View *v) { view_ = v; }
  void detach(View *v) {
    if (view_ == v) view_ = nullptr;
  }

 private:
  View *view_ = nullptr;
};
