#include "vxedit/editor/buttons.h"

#include <QPainter>
#include <QPainterPath>

#include "vxedit/editor/toolbar.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/theme/vxe_theme.h"

RawVxeButton::RawVxeButton(QWidget *parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onPressed_) onPressed_();
  });
}

void RawVxeButton::setIcon(IconGlyph glyph, qreal size) {
  glyph_ = std::move(glyph);
  iconSize_ = size;
  update();
}

void RawVxeButton::setLabel(QString text, std::optional<QFont> font) {
  label_ = std::move(text);
  font_ = std::move(font);
  update();
}

void RawVxeButton::setColor(QColor c) {
  color_ = c;
  update();
}

void RawVxeButton::setTooltipText(const QString &text) {
  setToolTip(text);
}

void RawVxeButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  setEnabled(bool(onPressed_));
  update();
}

QSize RawVxeButton::sizeHint() const {
  return {kBoxWidth + 2, toolbarRowHeight()};
}

void RawVxeButton::paintIn(QColor color) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 2, -1, -2);
  if (onPressed_ && (underMouse() || isDown())) {
    QPainterPath path;
    path.addRoundedRect(box, 3, 3);
    QColor splash = color;
    splash.setAlpha(isDown() ? 60 : 30);
    p.fillPath(path, splash);
  }
  if (glyph_) {
    const qreal side = iconSize_;
    paintIcon(p, *glyph_, box.center() - QPointF(side / 2, side / 2), side, color);
    return;
  }
  p.setPen(color);
  if (font_) p.setFont(*font_);
  p.drawText(box, Qt::AlignCenter, label_);
}

VxeButton::VxeButton(VxeButtonSpec spec, QWidget *parent) : RawVxeButton(parent), spec_(std::move(spec)) {
  if (spec_.icon) {
    setIcon(*spec_.icon, spec_.size.value_or(20));
    setTooltipText(spec_.tooltip);
  } else {
    setLabel(spec_.label, spec_.labelStyle);
  }
  setOnPressed(spec_.onPressed);
}

QColor VxeButton::resolvedColor() const {
  const VxeTheme *theme = VxeTheme::of(this, true);
  const std::optional<ToolbarTheme> &t = theme ? theme->data().toolbarTheme : std::nullopt;
  if (!hasHandler()) {
    if (t && t->disabledIconColor) return *t->disabledIconColor;
    return palette().color(QPalette::Disabled, QPalette::WindowText);
  }
  if (spec_.color) return *spec_.color;
  return t ? t->iconColor : palette().color(QPalette::WindowText);
}

void VxeButton::paintEvent(QPaintEvent *) {
  paintIn(resolvedColor());
}
