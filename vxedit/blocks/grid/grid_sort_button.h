#pragma once
// A header cell with its sort button at the top right: a triangle down (descending), up
// (ascending) or both (unsorted). A press on the button sorts; the rest goes to the cell.
#include <functional>

#include "render/render_proxy.h"

class GridSortButton : public RenderProxyBox {
 public:
  static constexpr qreal kSize = 14;
  enum class State { none, desc, asc };

  GridSortButton(std::unique_ptr<RenderBox> cell, State state, std::function<void()> onTap);
  /// Where the button is, in this box.
  QRectF buttonRect() const { return {size().width() - kSize - 3, 3, kSize, kSize}; }

  bool hitTest(HitTestResult &result, QPointF local) override;
  void handleEvent(const PointerEvent &e) override;
  void paint(QPainter &p, QPointF offset) override;

 private:
  State state_;
  std::function<void()> onTap_;
};

/// The button's state for `column` of a table sorted by `sortCol` (-1: unsorted).
GridSortButton::State gridSortState(int sortCol, bool sortDesc, int column);
/// The sort after a tap on `column`'s button: descending, then ascending, then unsorted.
void gridSortTap(int &sortCol, bool &sortDesc, int column);
