#include "coui/my_container.h"

#include "coui/co_colored_box.h"
#include "coui/co_padding.h"

namespace {
/// The empty content of a container without a child: as large as the parent allows along a
/// bounded axis, 0 along an unbounded one.
class FillBox : public RenderBox {
 protected:
  void performLayout() override { setSize(constraints().biggest()); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.biggest(); }
};

}  // namespace

std::unique_ptr<RenderBox> CoContainer::build() && {
  const bool ownTight = width && height;
  std::unique_ptr<RenderBox> box = child ? std::move(child) : nullptr;
  if (!box && !ownTight) box = std::make_unique<FillBox>();
  const QMarginsF border = decoration ? decoration->padding() : QMarginsF();
  if (padding || !border.isNull()) {
    // The border's left and right widths go to start and end: exact for left-to-right text
    // and for the symmetric borders the block views draw.
    EdgeInsets p = padding.value_or(EdgeInsets{});
    p.start += border.left();
    p.top += border.top();
    p.end += border.right();
    p.bottom += border.bottom();
    box = std::make_unique<CoPadding>(p, std::nullopt, std::move(box));
  }
  if (color) box = std::make_unique<CoColoredBox>(*color, std::nullopt, std::move(box));
  if (decoration)
    box = std::make_unique<CoDecoratedBox>(*decoration, CoDecoratedBox::Position::background, std::move(box));
  if (foregroundDecoration)
    box = std::make_unique<CoDecoratedBox>(*foregroundDecoration, CoDecoratedBox::Position::foreground,
                                           std::move(box));
  if (width)
    box = std::make_unique<RenderConstrainedBox>(BoxConstraints::tightFor(width, height), std::move(box));
  return box;
}

CoDecoratedBox::CoDecoratedBox(CoBoxDecoration d, Position pos, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), decoration_(std::move(d)), position_(pos) {}

void CoDecoratedBox::setDecoration(const CoBoxDecoration &d) {
  if (decoration_ == d) return;
  decoration_ = d;
  markNeedsPaint();
}

void CoDecoratedBox::paint(QPainter &p, QPointF offset) {
  const QRectF r(offset, size());
  if (position_ == Position::background) decoration_.paint(p, r);
  RenderProxyBox::paint(p, offset);
  if (position_ == Position::foreground) decoration_.paint(p, r);
}
