#pragma once
// A Qt widget in the render tree: the box takes the width it is given and the height the widget
// needs for it, and the widget (a child of the render host) is shown over the box's place each
// time the box is painted. The widget belongs to whoever made it: a box that goes hides it, so a
// widget shows only while a box of the last build paints it.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "render/render_box.h"

class WidgetBox : public RenderBox {
 public:
  /// `heightFor` answers the widget's height at a width (it may lay the widget out to find it).
  WidgetBox(QWidget *widget, std::function<qreal(qreal)> heightFor);
  ~WidgetBox() override;

  QWidget *widget() const { return widget_; }
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;

 private:
  QPointer<QWidget> widget_;
  std::function<qreal(qreal)> heightFor_;
};
