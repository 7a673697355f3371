#pragma once
// Small boxes the grid and table views are assembled from: a row of cells that all take the
// height of the tallest, a box that places its child vertically inside the height it is given,
// and a box of a fixed width.
#include <QColor>
#include <memory>
#include <optional>

#include "render/render_flex.h"
#include "render/render_proxy.h"

class VxeLine;
class VxeScope;

/// The header colour of a table: "gridHeaderCrDart" while the host is dark, else "gridHeaderCr",
/// by default the theme's.
QColor gridHeaderColor(const VxeLine &table);

/// Lays its child out at the child's widest intrinsic width (within the constraints).
class GridIntrinsicWidth : public RenderProxyBox {
 public:
  using RenderProxyBox::RenderProxyBox;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;

 private:
  QSizeF sizeFor(const BoxConstraints &c) const;
};

/// A row (horizontal) or column (vertical) whose children are stretched across it.
std::unique_ptr<RenderFlex> gridFlex(RenderFlex::Axis axis,
                                     RenderFlex::MainSize main = RenderFlex::MainSize::min);

/// Exactly `width` wide; the child takes that width.
std::unique_ptr<RenderBox> gridFixedWidth(std::unique_ptr<RenderBox> child, qreal width);

/// Lays its child out as tall as the child's tallest intrinsic height at the given width (so a
/// stretched row gives all its cells one height), and at least `minHeight`.
class GridMinHeight : public RenderProxyBox {
 public:
  GridMinHeight(std::unique_ptr<RenderBox> child, qreal minHeight);
  qreal minHeight() const { return minHeight_; }

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  QSizeF sizeFor(const BoxConstraints &c) const;
  qreal minHeight_;
};

/// Places its child at its own height at the top ("t"), middle ("c") or bottom ("b") of the
/// height it is given; at least `minHeight` tall when the parent lets it choose.
class GridValign : public RenderProxyBox {
 public:
  GridValign(std::unique_ptr<RenderBox> child, QString valign, qreal minHeight = 0);

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  QString valign_;
  qreal minHeight_;
};
