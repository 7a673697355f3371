#include "vxedit/views/label_box.h"

#include <QToolTip>

#include "render/render_host.h"

LabelBox::LabelBox(QString text, QFont font, QColor color, bool wrap)
    : text_(std::move(text)), font_(std::move(font)), color_(color), wrap_(wrap) {}

QFont pixelFont(qreal pixelSize, int weight) {
  QFont f;
  f.setPixelSize(std::max(1, qRound(pixelSize)));
  f.setWeight(QFont::Weight(weight));
  return f;
}

QSizeF LabelBox::layoutText(QTextLayout &layout, qreal width) const {
  layout.setText(text_);
  layout.setFont(font_);
  QTextOption option;
  option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0, widest = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A line needs a width to measure; an unwrapped one gets more than any label needs.
    line.setLineWidth(wrap_ && width < kInfinity ? width : 1e6);
    line.setPosition({0, y});
    y += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  return {std::ceil(widest), std::ceil(y)};
}

void LabelBox::performLayout() {
  const QSizeF s = layoutText(layout_, constraints().maxWidth);
  setSize(constraints().constrain(s));
}

QSizeF LabelBox::computeDryLayout(const BoxConstraints &c) const {
  QTextLayout l;
  return c.constrain(layoutText(l, c.maxWidth));
}

qreal LabelBox::computeIntrinsic(Intrinsic which, qreal extent) const {
  QTextLayout l;
  if (isWidth(which)) {
    // The narrowest width that wraps at every word boundary is the longest word's.
    if (which == Intrinsic::minWidth && wrap_) {
      qreal longest = 0;
      const QFontMetricsF fm(font_);
      for (const QString &w : text_.split(' ', Qt::SkipEmptyParts))
        longest = std::max(longest, fm.horizontalAdvance(w));
      return std::ceil(longest);
    }
    return layoutText(l, kInfinity).width();
  }
  return layoutText(l, extent).height();
}

void LabelBox::paint(QPainter &p, QPointF offset) {
  p.save();
  p.setPen(color_);
  layout_.draw(&p, offset);
  p.restore();
}

void OpacityBox::paint(QPainter &p, QPointF offset) {
  p.save();
  p.setOpacity(p.opacity() * opacity_);
  RenderProxyBox::paint(p, offset);
  p.restore();
}

LongPressBox::LongPressBox(std::function<void()> onLong, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)) {
  long_.onLongPress = [f = std::move(onLong)](const GestureDetails &) { f(); };
}

void LongPressBox::handleEvent(const PointerEvent &e) {
  if (e.isDown()) long_.addPointer(e);
}

TooltipBox::TooltipBox(TextBuilder text, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), text_(std::move(text)) {
  wait_.setSingleShot(true);
  QObject::connect(&wait_, &CoTimer::timeout, [this] { open(); });
}

TooltipBox::~TooltipBox() = default;

void TooltipBox::handleEvent(const PointerEvent &e) {
  switch (e.kind) {
    case PointerKind::enter:
    case PointerKind::hover:
      at_ = e.position;
      if (!wait_.isActive() && !QToolTip::isVisible()) wait_.start(kWaitMs);
      break;
    case PointerKind::exit:
    case PointerKind::down:
      wait_.stop();
      QToolTip::hideText();
      break;
    default:
      break;
  }
}

void TooltipBox::detached() {
  wait_.stop();
}

void TooltipBox::open() {
  RenderHost *h = host();
  const QString text = tooltipText();
  if (!h || text.isEmpty() || !h->isVisible()) return;
  QToolTip::showText(h->mapToGlobal(at_.toPoint()), text, h);
}
