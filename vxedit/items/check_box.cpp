#include "vxedit/items/check_box.h"

#include <QPainterPath>

int checkStateOf(bool tristate, std::optional<bool> value) {
  if (tristate) return !value ? 0 : *value ? 2 : 1;
  return value.value_or(false) ? 1 : 0;
}

VxeCheckBox::VxeCheckBox(bool tristate, int state, CheckBoxColors colors)
    : tristate_(tristate), state_(state), colors_(colors) {
  setHitBehavior(HitBehavior::opaque);
  tap_.onTap = [this] {
    if (onChanged) onChanged(nextValue());
  };
}

std::optional<bool> VxeCheckBox::value() const {
  if (state_ == 2 && tristate_) return std::nullopt;
  return state_ == 1;
}

std::optional<bool> VxeCheckBox::nextValue() const {
  const std::optional<bool> v = value();
  if (!v) return false;
  if (*v) return tristate_ ? std::nullopt : std::optional<bool>(false);
  return true;
}

QColor VxeCheckBox::borderColor() const {
  if (colors_.unsel) return *colors_.unsel;
  return QColor::fromRgba(tristate_ ? kTriBorder : kPlainBorder);
}

QColor VxeCheckBox::fillColor() const {
  if (tristate_ && state_ == 2) return colors_.unsel.value_or(QColor::fromRgba(kTriFill));
  return colors_.check;
}

void VxeCheckBox::paint(QPainter &p, QPointF offset) {
  const QSizeF s = size();
  const QRectF box(offset + QPointF((s.width() - kSide) / 2, (s.height() - kSide) / 2), QSizeF(kSide, kSide));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const std::optional<bool> v = value();
  QPainterPath outline;
  outline.addRoundedRect(box, 2, 2);
  if (v == false) {
    p.setPen(QPen(borderColor(), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.9, 0.9, -0.9, -0.9), 1.5, 1.5);
  } else {
    p.fillPath(outline, fillColor());
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal x = box.left(), y = box.top();
    if (v == true) {
      const QPointF mark[] = {{x + 2.8, y + 6.8}, {x + 5.3, y + 9.3}, {x + 10.2, y + 3.8}};
      p.drawPolyline(mark, 3);
    } else {
      p.drawLine(QPointF(x + 3, y + kSide / 2), QPointF(x + kSide - 3, y + kSide / 2));
    }
  }
  p.restore();
}

void VxeCheckBox::handleEvent(const PointerEvent &e) {
  if (e.isDown() && onChanged) tap_.addPointer(e);
}
