#include "vxedit/blocks/grid/grid_boxes.h"

#include <algorithm>

#include "coui/my_container.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/color.h"

std::unique_ptr<RenderFlex> gridFlex(RenderFlex::Axis axis, RenderFlex::MainSize main) {
  return std::make_unique<RenderFlex>(axis, RenderFlex::Cross::stretch, main);
}

std::unique_ptr<RenderBox> gridFixedWidth(std::unique_ptr<RenderBox> child, qreal width) {
  return std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(width, std::nullopt),
                                                std::move(child));
}

GridMinHeight::GridMinHeight(std::unique_ptr<RenderBox> child, qreal minHeight)
    : RenderProxyBox(std::move(child)), minHeight_(minHeight) {}

QSizeF GridMinHeight::sizeFor(const BoxConstraints &c) const {
  RenderBox *ch = child();
  const qreal w = c.minWidth >= c.maxWidth ? c.maxWidth : c.constrainWidth(ch->maxIntrinsicWidth(kInfinity));
  return {w, c.constrainHeight(std::max(minHeight_, ch->maxIntrinsicHeight(w)))};
}

void GridMinHeight::performLayout() {
  const QSizeF s = sizeFor(constraints());
  child()->layout(BoxConstraints::tight(s));
  setSize(s);
}

QSizeF GridMinHeight::computeDryLayout(const BoxConstraints &c) const {
  return sizeFor(c);
}

qreal GridMinHeight::computeIntrinsic(Intrinsic which, qreal extent) const {
  const qreal v = RenderProxyBox::computeIntrinsic(which, extent);
  const bool height = which == Intrinsic::minHeight || which == Intrinsic::maxHeight;
  return height ? std::max(v, minHeight_) : v;
}

GridValign::GridValign(std::unique_ptr<RenderBox> child, QString valign, qreal minHeight)
    : RenderProxyBox(std::move(child)), valign_(std::move(valign)), minHeight_(minHeight) {}

QSizeF GridValign::computeDryLayout(const BoxConstraints &c) const {
  RenderBox *ch = child();
  const qreal w = c.hasBoundedWidth() ? c.maxWidth : ch->maxIntrinsicWidth(kInfinity);
  const qreal h = ch->dryLayout(BoxConstraints{w, w, 0, c.maxHeight}).height();
  return {c.constrainWidth(w), c.constrainHeight(std::max(minHeight_, h))};
}

void GridValign::performLayout() {
  const BoxConstraints &c = constraints();
  RenderBox *ch = child();
  const qreal w = c.hasBoundedWidth() ? c.maxWidth : ch->maxIntrinsicWidth(kInfinity);
  ch->layout(BoxConstraints{w, w, 0, c.maxHeight});
  const qreal h = c.constrainHeight(std::max(minHeight_, ch->size().height()));
  setSize(QSizeF(c.constrainWidth(w), h));
  const qreal free = std::max<qreal>(0, h - ch->size().height());
  const qreal y = valign_ == u"c" ? free / 2 : valign_ == u"b" ? free : 0;
  ch->setOffset(QPointF(0, y));
}

qreal GridValign::computeIntrinsic(Intrinsic which, qreal extent) const {
  const qreal v = RenderProxyBox::computeIntrinsic(which, extent);
  const bool height = which == Intrinsic::minHeight || which == Intrinsic::maxHeight;
  return height ? std::max(v, minHeight_) : v;
}

QSizeF GridIntrinsicWidth::sizeFor(const BoxConstraints &c) const {
  const qreal w = c.constrainWidth(child()->maxIntrinsicWidth(kInfinity));
  return child()->dryLayout(BoxConstraints{w, w, c.minHeight, c.maxHeight});
}

void GridIntrinsicWidth::performLayout() {
  const BoxConstraints &c = constraints();
  const qreal w = c.constrainWidth(child()->maxIntrinsicWidth(kInfinity));
  child()->layout(BoxConstraints{w, w, c.minHeight, c.maxHeight});
  setSize(child()->size());
}

QSizeF GridIntrinsicWidth::computeDryLayout(const BoxConstraints &c) const {
  return sizeFor(c);
}

QColor gridHeaderColor(const VxeLine &table) {
  const bool dark = VxeTunnel::g().isDark();
  return hex2color(table.attrGetStr(dark ? LineAttr::gridHeaderCrDart : LineAttr::gridHeaderCr),
                   QColor::fromRgba(dark ? gridHeaderCrDark : gridHeaderCr));
}
