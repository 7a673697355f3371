#include "vxedit/blocks/handles/block_handles.h"

#include <QMetaObject>
#include <algorithm>
#include <cassert>

#include "render/render_host.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/handles/handle_view.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/doc_ui.h"

namespace {

constexpr QRgb kMarginIcon = 0xFF424242;
constexpr QRgb kPaddingIcon = 0xFF9E9E9E;
constexpr qreal kReach = 20;  // a left-top handle stands this far up and left of its corner

VxeLineUi *handlesUi(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

std::optional<QRectF> hostRect(const RenderBox *b) {
  if (!b || !b->host() || b->needsLayout()) return std::nullopt;
  return QRectF(b->localToHost({}), b->size());
}

void setPx(VxeLine *line, const LineAttr &a, qint64 v) {
  line->attrSetInt(a, std::max<qint64>(0, v));
}

}  // namespace

int handleStep(qreal delta) {
  const int d = int(delta);  // toward zero
  return d / 2 * 2;
}

// ---- the controller

BlockHandleCtrl::BlockHandleCtrl(VxeScope *scope, VxeLineViewState *owner) : scope_(scope), owner_(owner) {
  assert(owner_);
}

BlockHandleCtrl::~BlockHandleCtrl() {
  for (const auto &c : listeners_) disconnect(c);
  BlockHandleLayer *layer = layer_.get();
  if (!layer) return;
  // The owner goes, maybe with the whole host: the entry lets go of this controller now and
  // leaves the host at its next turn, if both are still there.
  layer->orphan();
  QPointer<RenderHost> host = host_;
  BoxPtr<BlockHandleLayer> entry = layer_;
  if (host)
    QMetaObject::invokeMethod(
        host.data(),
        [host, entry] {
          if (host && entry) host->removeOverlay(entry.get());
        },
        Qt::QueuedConnection);
}

BlockHandleLayer *BlockHandleCtrl::layer() const {
  return layer_.get();
}

VxeLine *BlockHandleCtrl::focusLine() const {
  VxeController *c = scope_ ? scope_->controller() : nullptr;
  return c ? c->focus().line : nullptr;
}

bool BlockHandleCtrl::clear() {
  if (!line_) return false;
  for (const auto &c : listeners_) disconnect(c);
  listeners_.clear();
  if (BlockHandleLayer *layer = layer_.get()) {
    layer->orphan();
    if (host_) host_->removeOverlay(layer);
  }
  layer_ = BoxPtr<BlockHandleLayer>();
  line_ = nullptr;
  return true;
}

void BlockHandleCtrl::showFor(VxeLineUi *line, const std::vector<MoveBarType> &types) {
  assert(!line_);
  VxeController *c = scope_ ? scope_->controller() : nullptr;
  RenderBox *ownerBox = owner_->renderBox();
  RenderHost *host = ownerBox ? ownerBox->host() : nullptr;
  if (!c || !host || types.empty()) return;
  line_ = line;
  host_ = host;
  layer_ =
      static_cast<BlockHandleLayer *>(host->insertOverlay(std::make_unique<BlockHandleLayer>(this, types)));
  listeners_.push_back(
      connect(&c->scrollController, &VxeScrollController::changed, this, [this] { clear(); }));
  listeners_.push_back(c->docChangeNoti.addListener(this, [this] { clear(); }));
  listeners_.push_back(c->focusLineNoti.addListener(this, [this] {
    if (!keeps(focusLine())) clear();
  }));
}

void BlockHandleCtrl::update() {
  owner_->uiRefresh();
  if (BlockHandleLayer *layer = layer_.get()) layer->markNeedsPaint();
}

// ---- margins

MarginBarCtrl::MarginBarCtrl(VxeScope *scope, VxeLineViewState *owner, std::function<RenderBox *()> box)
    : BlockHandleCtrl(scope, owner), box_(std::move(box)) {}

void MarginBarCtrl::show(bool on) {
  VxeLine *f = focusLine();
  if (!on || !f) {
    clear();
    return;
  }
  if (f == line()) return;
  clear();
  const bool fill = f->attrGetBool(LineAttr::fillH);
  const QString ha = f->attrGetStr(LineAttr::blkHa);
  std::vector<MoveBarType> types;
  if (fill || ha != u"r") types.push_back(MoveBarType::leftTop);
  if (fill || ha != u"l") types.push_back(MoveBarType::rightDown);
  if (!fill && ha == u"c") types.clear();
  if (!types.empty()) showFor(handlesUi(f), types);
}

bool MarginBarCtrl::keeps(VxeLine *focus) const {
  return focus == line();
}

std::optional<QPointF> MarginBarCtrl::handleOrigin(MoveBarType type) const {
  if (!line() || !line()->blockBox()) return std::nullopt;
  const std::optional<QRectF> r = hostRect(box_());
  if (!r) return std::nullopt;
  return type == MoveBarType::leftTop ? r->topLeft() - QPointF(kReach, kReach) : r->bottomRight();
}

std::pair<const LineAttr *, const LineAttr *> MarginBarCtrl::attrs(MoveBarType type) const {
  if (type == MoveBarType::leftTop) return {&LineAttr::gMarginL, &LineAttr::gMarginT};
  return {&LineAttr::gMarginR, &LineAttr::gMarginB};
}

void MarginBarCtrl::setVal(MoveBarType type, qint64 valH, qint64, int dx, int) const {
  VxeLine *l = line();
  // Only the side margins take part in the layout; the vertical ones are cleared.
  const auto [h, v] = attrs(type);
  setPx(l, *h, type == MoveBarType::leftTop ? valH + dx : valH - dx);
  l->attrSetInt(*v, 0);
}

QColor MarginBarCtrl::iconColor() const {
  if (VxeTunnel::g().isDark()) {
    VxeController *c = scope() ? scope()->controller() : nullptr;
    const VxeThemeData theme = c ? c->themeGet() : vxeHostTheme();
    if (theme.toolbarTheme) return theme.toolbarTheme->iconColor;
  }
  return QColor::fromRgba(kMarginIcon);
}

// ---- paddings

PaddingBarCtrl::PaddingBarCtrl(VxeScope *scope, VxeLineViewState *owner,
                               std::function<VxeLine *(VxeLine *)> cellOf, CellBox cellBox)
    : BlockHandleCtrl(scope, owner), cellOf_(std::move(cellOf)), cellBox_(std::move(cellBox)) {}

VxeLine *PaddingBarCtrl::cellOf(VxeLine *line) const {
  if (!line) return nullptr;
  try {
    return cellOf_(line);
  } catch (const std::exception &) {
    return nullptr;  // a line of the block in no cell
  }
}

void PaddingBarCtrl::show(bool on) {
  VxeLine *cell = on ? cellOf(focusLine()) : nullptr;
  if (!on) {
    clear();
    return;
  }
  if (!cell || cell == line()) return;
  clear();
  showFor(handlesUi(cell), {MoveBarType::leftTop, MoveBarType::rightDown});
}

bool PaddingBarCtrl::keeps(VxeLine *focus) const {
  return cellOf(focus) == line();
}

std::optional<QPointF> PaddingBarCtrl::handleOrigin(MoveBarType type) const {
  VxeLineUi *cell = line();
  const std::optional<QRectF> r =
      cell ? hostRect(cellBox_ ? cellBox_(cell) : cell->cellBox()) : std::optional<QRectF>();
  if (!r) return std::nullopt;
  if (type == MoveBarType::leftTop)
    return r->topLeft() + QPointF(qreal(cell->attrGetInt(LineAttr::cellPadL)) - kReach,
                                  qreal(cell->attrGetInt(LineAttr::cellPadT)) - kReach);
  return r->bottomRight() -
         QPointF(qreal(cell->attrGetInt(LineAttr::cellPadR)), qreal(cell->attrGetInt(LineAttr::cellPadB)));
}

std::pair<const LineAttr *, const LineAttr *> PaddingBarCtrl::attrs(MoveBarType type) const {
  if (type == MoveBarType::leftTop) return {&LineAttr::cellPadL, &LineAttr::cellPadT};
  return {&LineAttr::cellPadR, &LineAttr::cellPadB};
}

void PaddingBarCtrl::setVal(MoveBarType type, qint64 valH, qint64 valV, int dx, int dy) const {
  VxeLine *l = line();
  const auto [h, v] = attrs(type);
  const int sign = type == MoveBarType::leftTop ? 1 : -1;
  setPx(l, *v, valV + sign * dy);
  setPx(l, *h, valH + sign * dx);
}

QColor PaddingBarCtrl::iconColor() const {
  return QColor::fromRgba(kPaddingIcon);
}
