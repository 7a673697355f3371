#include "vxedit/views/numbering.h"

#include <array>

#include "cobase/clock.h"

namespace {

const std::array<const char *, 10> kRoman = {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};

int floorMod(int v, int m) {
  return ((v % m) + m) % m;
}

}  // namespace

QString depthCharAGet(int n) {
  const int m = floorMod(n, 26);
  const QChar letter = m == 0 ? QChar('z') : QChar('a' + m - 1);
  return QString((n - 1) / 26 + 1, letter);
}

QString depthCharIGet(int n) {
  if (n <= 0) return {};
  return QString("x").repeated((n - 1) / 10) + QString::fromLatin1(kRoman[size_t((n - 1) % 10)]);
}

QString numberingText(int depth, int index) {
  const int n = index + 1;
  switch ((depth - 1) & 3) {
    case 0:
      return QString::number(n) + ". ";
    case 1:
      return "(" + QString::number(n) + ") ";
    case 2:
      return depthCharIGet(n) + ". ";
    default:
      return depthCharAGet(n) + ". ";
  }
}

BulletShape bulletShape(int depth) {
  return BulletShape(floorMod(depth - 1, 4));
}

void BulletBox::paint(QPainter &p, QPointF offset) {
  const QSizeF s = size();
  const qreal side = std::min({kBulletSize, s.width(), s.height()});
  const QRectF r(offset + QPointF((s.width() - side) / 2, (s.height() - side) / 2), QSizeF(side, side));
  const bool filled = shape_ == BulletShape::filledCircle || shape_ == BulletShape::filledSquare;
  const bool circle = shape_ == BulletShape::filledCircle || shape_ == BulletShape::outlinedCircle;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF shape = filled ? r : r.adjusted(0.6, 0.6, -0.6, -0.6);
  p.setPen(filled ? QPen(Qt::NoPen) : QPen(color_, 1.2));
  p.setBrush(filled ? QBrush(color_) : QBrush(Qt::NoBrush));
  if (circle)
    p.drawEllipse(shape);
  else
    p.drawRect(shape);
  p.restore();
}

QString ts2str(const QDateTime &time) {
  const QDateTime local = time.toLocalTime();
  const QDate today = CoClock::now().toLocalTime().date();
  if (local.date() == today) return "Today " + local.toString("HH:mm");
  if (local.date().year() == today.year()) return local.toString("MM-dd HH:mm");
  return local.toString("yyyy-MM-dd");
}
