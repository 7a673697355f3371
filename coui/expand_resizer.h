#pragma once
// The draggable divider between two boxes of a row or a column (paper block cells, table grid
// columns, rows and divisions).
//
// An empty box, sized by its parent, whose pointer area reaches `hitPadding` beyond it on each
// side without hiding those pointers from the boxes beneath. A primary press becomes a drag that
// wins the gesture arena at once, so the cell under the pointer gets no tap; a secondary click
// released within 200 ms is reported with its position. A press that another handler already
// took (the process-wide press stamp) is left alone, and a press taken here is recorded there.
// A handle taken out of the tree while the pointer is over it reports the exit then. Its area
// reaches past the boxes that hold it (the host tests it there), so a handle on a block's edge
// takes the pointer on both sides of the edge.
#include <QMarginsF>
#include <functional>
#include <memory>

#include "render/recognizers.h"
#include "render/render_box.h"

/// How the divider is drawn.
enum class ShowDivider {
  no,    // nothing
  show,  // a thin line
  drag,  // a 3-pixel band (while dragged)
};

/// Replaces the hooks that read and record the stamp of the last press taken (by default the
/// render tree's PressStamp). Either may be empty: no check, or nothing recorded.
void expandResizerInit(std::function<qint64()> readTaken, std::function<void(qint64)> writeTaken);

class ExpandResizer : public RenderBox {
 public:
  /// A secondary press released within this time is a secondary click.
  static constexpr qint64 kSecondaryClickUs = 200'000;

  ExpandResizer();
  /// A drag still in progress is released (without onDragEnd: the owner is going away).
  ~ExpandResizer() override;

  QMarginsF hitPadding;
  GestureCallback onDragStart;   // position: where the press went down
  GestureCallback onDragUpdate;  // position and localPosition: the pointer now; delta zero
  std::function<void()> onDragEnd;
  std::function<void(const PointerEvent &)> onEnter, onExit;
  std::function<void(QPointF position)> onSecondaryClick;
  Qt::CursorShape cursorShape = Qt::SplitHCursor;
  /// No drag, no enter callback and no cursor of its own.
  bool disabled = false;
  /// The divider runs horizontally (dragged up and down); otherwise vertically.
  bool horizontal = false;

  ShowDivider showDivider() const { return show_; }
  void setShowDivider(ShowDivider s);
  void setCursorShape(Qt::CursorShape c);
  bool isDragging() const { return tracking_; }

  bool hitTest(HitTestResult &result, QPointF local) override;
  /// The hit padding: rows and columns look for the divider that far around a point.
  QMarginsF overflow() const override { return hitPadding; }
  void handleEvent(const PointerEvent &e) override;
  bool tracksHover() const override { return true; }
  std::optional<Qt::CursorShape> cursor() const override;
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void attached() override;
  void detached() override;

 private:
  class Claim;
  class FocusGuard;
  void pointerDown(const PointerEvent &e);
  void pointerUp(const PointerEvent &e);
  void startTracking(const PointerEvent &down);
  void stopTracking();
  void release();

  ShowDivider show_ = ShowDivider::no;
  Qt::MouseButtons lastButtons_;
  qint64 lastDownUs_ = -60'000'000;  // so that no early release counts as a short click
  int lastPointer_ = 0;              // the press this handle took last
  bool tracking_ = false;
  bool hovered_ = false;  // between the host's enter and exit
  std::unique_ptr<Claim> claim_;
  std::unique_ptr<FocusGuard> guard_;
};
