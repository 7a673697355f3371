#include "vxedit/items/item_button.h"

#include <QPainterPath>

#include "vxedit/items/icon_font.h"

ItemButtonStyle outlinedStyle() {
  return {};
}

ItemButtonStyle qnaStyle() {
  ItemButtonStyle s;
  s.padding = EdgeInsets::all(4);
  return s;
}

namespace {
constexpr qreal kIconGap = 4;
}

ItemButton::ItemButton(ItemButtonSpec spec) : spec_(std::move(spec)) {
  setHitBehavior(HitBehavior::opaque);
  label_ = addChild(std::make_unique<LabelBox>(
      spec_.label, pixelFont(spec_.style.fontSize, spec_.style.weight), spec_.style.text));
  if (spec_.icon) addChild(std::make_unique<IconBox>(*spec_.icon, spec_.iconSize, spec_.style.text));
  wire();
}

ItemButton::~ItemButton() = default;

void ItemButton::wire() {
  tap_.onTap = [this] {
    if (onPressed) onPressed(pressModifiers_);
  };
  tap_.onSecondaryTap = [this] {
    if (onSecondaryTap) onSecondaryTap();
  };
  double_.onDoubleTap = [this] {
    if (onDoubleTap) onDoubleTap();
  };
  long_.onLongPress = [this](const GestureDetails &) {
    if (onLongPress) onLongPress();
  };
}

void ItemButton::setBorder(std::optional<QColor> border) {
  if (spec_.style.border == border) return;
  spec_.style.border = border;
  markNeedsPaint();
}

QSizeF ItemButton::natural() const {
  const EdgeInsets &pad = spec_.style.padding;
  qreal w = pad.start + pad.end + label_->maxIntrinsicWidth(kInfinity);
  if (spec_.icon) w += spec_.iconBox + (spec_.label.isEmpty() ? 0 : kIconGap);
  return {std::max(w, spec_.minWidth), spec_.height};
}

void ItemButton::performLayout() {
  const QSizeF want = constraints().constrain(natural());
  const EdgeInsets &pad = spec_.style.padding;
  RenderBox *icon = spec_.icon ? child(1) : nullptr;
  const qreal iconW = icon ? spec_.iconBox + (spec_.label.isEmpty() ? 0 : kIconGap) : 0;  // slot and gap
  label_->layout(
      BoxConstraints::loose({std::max<qreal>(0, want.width() - pad.start - pad.end - iconW), want.height()}));
  // Centred when the button is wider than its content.
  qreal x = pad.start +
            std::max<qreal>(0, (want.width() - pad.start - pad.end - iconW - label_->size().width()) / 2);
  auto placeIcon = [&] {
    icon->layout(BoxConstraints::tight({spec_.iconSize, spec_.iconSize}));
    // The icon draws centred on its slot, which may be narrower than the icon.
    icon->setOffset({x + (spec_.iconBox - spec_.iconSize) / 2, (want.height() - spec_.iconSize) / 2});
    x += iconW;
  };
  const qreal gap = spec_.label.isEmpty() ? 0 : kIconGap;
  if (icon && !spec_.iconAfter) placeIcon();
  label_->setOffset({x, (want.height() - label_->size().height()) / 2});
  if (icon && spec_.iconAfter) {
    x += label_->size().width() + gap;
    placeIcon();
  }
  setSize(want);
}

QSizeF ItemButton::computeDryLayout(const BoxConstraints &c) const {
  return c.constrain(natural());
}

qreal ItemButton::computeIntrinsic(Intrinsic which, qreal) const {
  return isWidth(which) ? natural().width() : spec_.height;
}

void ItemButton::paint(QPainter &p, QPointF offset) {
  const QRectF r(offset, size());
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), spec_.style.radius, spec_.style.radius);
  if (spec_.style.background) p.fillPath(path, *spec_.style.background);
  if (hovered_) p.fillPath(path, QColor(0, 0, 0, 10));
  if (spec_.style.border) {
    p.setPen(QPen(*spec_.style.border, 1));
    p.drawPath(path);
  }
  p.restore();
  RenderBox::paint(p, offset);
}

void ItemButton::handleEvent(const PointerEvent &e) {
  switch (e.kind) {
    case PointerKind::down:
      pressModifiers_ = e.modifiers;
      if (onPressed || onSecondaryTap) tap_.addPointer(e);
      if (onDoubleTap) double_.addPointer(e);
      if (onLongPress) long_.addPointer(e);
      break;
    case PointerKind::enter:
    case PointerKind::exit:
      hovered_ = e.kind == PointerKind::enter;
      markNeedsPaint();
      if (onHoverChanged) onHoverChanged();
      break;
    default:
      break;
  }
}
