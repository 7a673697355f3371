#include "vxedit/views/post_it.h"

#include <QPainter>

#include "render/layer_link.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"

void PostitPainter::paint(QPainter &p, QPointF offset) {
  p.save();
  QPen pen(QColor::fromRgba(kYellow));
  pen.setWidthF(1);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(offset, QSizeF(kSide, kSide)));
  p.restore();
}

std::unique_ptr<RenderBox> postitWidget(const PostitItem &item) {
  auto *line = static_cast<VxeLineUi *>(item.line);
  // The link is the line's for its life: made here when no view of the line was built yet, so
  // the post-it appears once one is.
  if (!line->layerLink) line->layerLink = std::make_shared<LayerLink>();
  return std::make_unique<LayerLinkFollower>(line->layerLink, QPointF(item.offsetX, item.offsetY),
                                             std::make_unique<PostitPainter>());
}

void PostitLayerState::uiRefresh() {
  layer_->uiRefresh();
}

PostitLayer::PostitLayer(VxeScope *scope, VxeViewKey<QObject> *refreshKey)
    : scope_(scope), refreshKey_(refreshKey) {
  if (refreshKey_) refreshKey_->attach(&state_);
}

PostitLayer::~PostitLayer() {
  if (refreshKey_) refreshKey_->detach(&state_);
}

void PostitLayer::uiRefresh() {
  dirty_ = true;
  markNeedsLayout();
}

void PostitLayer::performLayout() {
  if (dirty_) {
    dirty_ = false;
    clearChildren();
    VxeController *c = scope_ ? scope_->controller() : nullptr;
    if (VxeDocUi *doc = c ? c->doc : nullptr)
      for (const PostitItem &item : doc->rootSubDoc()->postits) insertChild(postitWidget(item));
  }
  const BoxConstraints loose = BoxConstraints::loose(constraints().biggest());
  for (const auto &c : children()) c->layout(loose);
  setSize(constraints().biggest());
}
