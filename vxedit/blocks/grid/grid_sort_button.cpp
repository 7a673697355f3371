#include "vxedit/blocks/grid/grid_sort_button.h"

#include <QPainter>
#include <QPainterPath>

GridSortButton::GridSortButton(std::unique_ptr<RenderBox> cell, State state, std::function<void()> onTap)
    : RenderProxyBox(std::move(cell)), state_(state), onTap_(std::move(onTap)) {}

bool GridSortButton::hitTest(HitTestResult &result, QPointF local) {
  if (buttonRect().contains(local)) {
    result.add(this, local);
    return true;
  }
  return RenderProxyBox::hitTest(result, local);
}

void GridSortButton::handleEvent(const PointerEvent &e) {
  if (e.isDown() && buttonRect().contains(e.localPosition) && onTap_) {
    // The tap rebuilds the table, and this button with it.
    std::function<void()> tap = onTap_;
    tap();
  }
}

void GridSortButton::paint(QPainter &p, QPointF offset) {
  RenderProxyBox::paint(p, offset);
  const QRectF r = buttonRect().translated(offset);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(0xFF616161));
  auto triangle = [&](bool down, qreal top, qreal h) {
    const qreal l = r.left() + 3, rr = r.right() - 3, mid = r.center().x();
    QPainterPath path;
    path.moveTo(l, down ? top : top + h);
    path.lineTo(rr, down ? top : top + h);
    path.lineTo(mid, down ? top + h : top);
    path.closeSubpath();
    p.drawPath(path);
  };
  if (state_ == State::desc) triangle(true, r.top() + 4, 6);
  if (state_ == State::asc) triangle(false, r.top() + 4, 6);
  if (state_ == State::none) {
    triangle(false, r.top() + 1, 5);
    triangle(true, r.top() + 8, 5);
  }
  p.restore();
}

GridSortButton::State gridSortState(int sortCol, bool sortDesc, int column) {
  using State = GridSortButton::State;
  if (sortCol != column) return State::none;
  return sortDesc ? State::desc : State::asc;
}

void gridSortTap(int &sortCol, bool &sortDesc, int column) {
  if (sortCol != column) {
    sortCol = column;
    sortDesc = true;
  } else if (sortDesc) {
    sortDesc = false;
  } else {
    sortCol = -1;
  }
}
