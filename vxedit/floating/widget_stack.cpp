#include "vxedit/floating/widget_stack.h"

#include <QPainter>

#include "vxdoc/core/line_attr.h"
#include "vxedit/floating/widget_view.h"
#include "vxedit/lines/doc_ui.h"

RenderBox *FloatingStack::content() const {
  for (const auto &c : children())
    if (!dynamic_cast<const VxeWidget *>(c.get())) return c.get();
  return nullptr;
}

void FloatingStack::performLayout() {
  RenderBox *base = content();
  Q_ASSERT(base);
  base->layout(constraints());
  base->setOffset({});
  const QSizeF s = base->size();
  setSize(s);
  for (const auto &c : children()) {
    auto *w = dynamic_cast<VxeWidget *>(c.get());
    if (!w) continue;
    const QRectF r = w->place(s);
    w->layout(BoxConstraints::tightFor(std::max<qreal>(0, r.width()), std::max<qreal>(0, r.height())));
    w->setOffset(r.topLeft());
  }
}

qreal FloatingStack::computeIntrinsic(Intrinsic which, qreal extent) const {
  const RenderBox *base = content();
  return base ? base->intrinsic(which, extent) : 0;
}

void FloatingStack::paint(QPainter &p, QPointF offset) {
  if (!clip_) {
    RenderBox::paint(p, offset);
    return;
  }
  p.save();
  p.setClipRect(QRectF(offset, size()), Qt::IntersectClip);
  RenderBox::paint(p, offset);
  p.restore();
}

bool FloatingStack::hitTest(HitTestResult &result, QPointF local) {
  if (clip_) return RenderBox::hitTest(result, local);
  // Unclipped objects take the pointer beyond the stack's edges too.
  return hitTestChildren(result, local);
}

QMarginsF FloatingStack::overflow() const {
  if (clip_) return {};
  QRectF all(QPointF(), size());
  for (const auto &c : children()) all |= QRectF(c->offset(), c->size()).marginsAdded(c->overflow());
  return {std::max<qreal>(0, -all.left()), std::max<qreal>(0, -all.top()),
          std::max<qreal>(0, all.right() - size().width()),
          std::max<qreal>(0, all.bottom() - size().height())};
}

namespace {

struct Placed {
  std::vector<VxeLineUi *> bg, fg;
};

}  // namespace

std::unique_ptr<RenderBox> vxeFloatingStack(VxeLineUi *blockLine, std::unique_ptr<RenderBox> content,
                                            VxeFloatingBlock *block, VxeController *controller) {
  const auto &widgets = blockLine->side().widgets;
  if (!widgets || widgets->empty()) return content;
  Placed clipped, loose;
  for (VxeLine *l : *widgets) {
    // Read straight from the map, as stored: "bg" and true when absent.
    const Json *place = l->attrFind(LineAttr::widgetPlace.key);
    const Json *clip = l->attrFind(LineAttr::widgetClip.key);
    const std::string where = place && place->is_string() ? place->get<std::string>() : "bg";
    const bool clips = !(clip && clip->is_boolean() && !clip->get<bool>());
    Placed &to = clips ? clipped : loose;
    if (where == "bg")
      to.bg.push_back(static_cast<VxeLineUi *>(l));
    else if (where == "fg")
      to.fg.push_back(static_cast<VxeLineUi *>(l));
  }
  auto stackOf = [&](const Placed &objects, std::unique_ptr<RenderBox> middle, bool clip) {
    auto stack = std::make_unique<FloatingStack>(clip);
    for (VxeLineUi *l : objects.bg) stack->addChild(std::make_unique<VxeWidget>(l, controller, block));
    stack->insertChild(std::move(middle));
    for (VxeLineUi *l : objects.fg) stack->addChild(std::make_unique<VxeWidget>(l, controller, block));
    return stack;
  };
  std::unique_ptr<RenderBox> inner = stackOf(clipped, std::move(content), true);
  if (loose.bg.empty() && loose.fg.empty()) return inner;
  return stackOf(loose, std::move(inner), false);
}
