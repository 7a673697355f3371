#pragma once
// CoPadding: padding around one child in which the box itself catches pointers, except in an
// optional strip along its left edge (there, pointers reach whatever lies beneath: the table
// grids leave 5 px to the column divider on a cell's left).
#include <optional>

#include "render/render_proxy.h"

class CoPadding : public RenderProxyBox {
 public:
  explicit CoPadding(EdgeInsets padding, std::optional<EdgeInsets> hitPadding = std::nullopt,
                     std::unique_ptr<RenderBox> child = nullptr);

  const EdgeInsets &padding() const { return padding_; }
  /// Each setter asks for a new layout when the value changes.
  void setPadding(const EdgeInsets &p);
  /// Only the (resolved) left value counts: the width of the strip that is not hit.
  void setHitPadding(const std::optional<EdgeInsets> &p);
  /// The direction start/end insets follow; none takes the host's layout direction.
  void setTextDirection(std::optional<Qt::LayoutDirection> d);
  /// The padding in left/top/right/bottom form for the current direction.
  QMarginsF resolvedPadding() const;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;
  bool hitTestSelf(QPointF local) override;

 private:
  Qt::LayoutDirection direction() const;

  EdgeInsets padding_;
  std::optional<EdgeInsets> hitPadding_;
  std::optional<Qt::LayoutDirection> textDirection_;
};
