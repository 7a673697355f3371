#pragma once
// CoColoredBox fills its box with a colour under its child but, unlike an opaque coloured box,
// lets pointers through to the boxes beneath. CustomDraw runs a drawing callback under its child.
#include <functional>
#include <optional>

#include "render/render_proxy.h"

class CoColoredBox : public RenderProxyBox {
 public:
  explicit CoColoredBox(QColor color, std::optional<QMarginsF> padding = std::nullopt,
                        std::unique_ptr<RenderBox> child = nullptr);
  QColor color() const { return color_; }
  /// Each setter asks for a new paint when the value changes.
  void setColor(QColor c);
  /// Moves the fill: its left and top by the left and top insets, its size shrinks only by the
  /// right and bottom ones, so left/top insets shift the fill beyond the right/bottom edges.
  void setPadding(const std::optional<QMarginsF> &p);
  /// The fill rectangle for a box at `offset`.
  QRectF fillRect(QPointF offset) const;

  void paint(QPainter &p, QPointF offset) override;
  QMarginsF overflow() const override;

 private:
  QColor color_;
  std::optional<QMarginsF> padding_;
};

class CustomDraw : public RenderProxyBox {
 public:
  /// Draws under the child: the painter, the box's paint offset and the box (for its size).
  using DrawFn = std::function<void(QPainter &, QPointF, RenderBox &)>;
  explicit CustomDraw(DrawFn onDraw, std::unique_ptr<RenderBox> child = nullptr);
  /// Takes effect at the next paint; asks for none.
  void setOnDraw(DrawFn fn) { onDraw_ = std::move(fn); }

  void paint(QPainter &p, QPointF offset) override;

 private:
  DrawFn onDraw_;
};
