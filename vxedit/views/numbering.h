#pragma once
// The texts and marks in front of list lines: numbers in four forms that take turns by depth,
// bullets in four shapes, and the time of a check box's last change.
#include <QColor>
#include <QDateTime>
#include <QPainter>
#include <QString>

#include "render/render_box.h"

/// Letter numbering: 1 "a" .. 26 "z", then the letter repeated: 27 "aa", 52 "zz", 53 "aaa".
QString depthCharAGet(int n);
/// Small roman numbering from "i" to "x" with tens as repeated "x": 4 "iv", 12 "xii", 45 "xxxxv".
QString depthCharIGet(int n);

/// The number text of the item at 0-based `index` of a numbered list at `depth` (1 for the
/// outermost): depth 1, 5, 9.. "3. ", depth 2, 6.. "(3) ", depth 3, 7.. "iii. ", depth 4, 8.. "c. ".
QString numberingText(int depth, int index);

/// The bullet shapes, taking turns by depth.
enum class BulletShape { filledCircle, outlinedCircle, filledSquare, outlinedSquare };
BulletShape bulletShape(int depth);

/// Side of a bullet mark in logical pixels.
inline constexpr qreal kBulletSize = 7;

/// A bullet mark: kBulletSize square (kept inside the constraints).
class BulletBox : public RenderBox {
 public:
  BulletBox(BulletShape shape, QColor color) : shape_(shape), color_(color) {}
  BulletShape shape() const { return shape_; }
  QColor color() const { return color_; }
  void paint(QPainter &p, QPointF offset) override;

 protected:
  void performLayout() override { setSize(constraints().constrain({kBulletSize, kBulletSize})); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override {
    return c.constrain({kBulletSize, kBulletSize});
  }
  qreal computeIntrinsic(Intrinsic, qreal) const override { return kBulletSize; }

 private:
  BulletShape shape_;
  QColor color_;
};

/// The text of a check box's change time, against the local time now: "Today 09:05" on the same
/// day, "03-14 09:05" in the same year, "2025-03-14" before.
QString ts2str(const QDateTime &time);
