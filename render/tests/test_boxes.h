#pragma once
// Small boxes the render tests build trees from.
#include <QPainter>
#include <functional>
#include <vector>

#include "render/recognizers.h"
#include "render/render_box.h"

/// Takes a fixed size (kept inside the constraints), counts its layouts and records its events.
class FixedBox : public RenderBox {
 public:
  explicit FixedBox(QSizeF s, HitBehavior b = HitBehavior::deferToChild, QColor fill = {})
      : want(s), fill(fill) {
    setHitBehavior(b);
  }
  QSizeF want;
  QColor fill;
  int layouts = 0;
  std::vector<PointerEvent> events;
  std::vector<QPointF> paintOffsets;
  bool hover = false;
  std::optional<Qt::CursorShape> shape;
  int hitTests = 0;
  QMarginsF over;  // a hit area reaching beyond the box, caught opaquely

  QMarginsF overflow() const override { return over; }
  bool hitTest(HitTestResult &r, QPointF local) override {
    ++hitTests;
    if (over.isNull()) return RenderBox::hitTest(r, local);
    if (!QRectF(QPointF(0, 0), size()).marginsAdded(over).contains(local)) return false;
    r.add(this, local);
    return true;
  }

  void handleEvent(const PointerEvent &e) override { events.push_back(e); }
  bool tracksHover() const override { return hover; }
  std::optional<Qt::CursorShape> cursor() const override { return shape; }
  void paint(QPainter &p, QPointF offset) override {
    paintOffsets.push_back(offset);
    if (fill.isValid()) p.fillRect(QRectF(offset, size()), fill);
    RenderBox::paint(p, offset);
  }

 protected:
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(want); }
  void performLayout() override {
    ++layouts;
    for (auto &c : children()) {
      c->layout(constraints().loosen());
    }
    setSize(constraints().constrain(want));
  }
};

/// An opaque box that hands every press on it to its recognisers.
class GestureBox : public FixedBox {
 public:
  explicit GestureBox(QSizeF s) : FixedBox(s, HitBehavior::opaque) {}
  std::vector<GestureRecognizer *> recognizers;
  void handleEvent(const PointerEvent &e) override {
    FixedBox::handleEvent(e);
    if (e.isDown())
      for (auto *r : recognizers) r->addPointer(e);
  }
};
