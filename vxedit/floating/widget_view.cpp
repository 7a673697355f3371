#include "vxedit/floating/widget_view.h"

#include <QPainter>
#include <cmath>

#include "render/press_stamp.h"
#include "render/render_host.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/floating_image.h"
#include "vxedit/floating/move_frames.h"
#include "vxedit/floating/vxv_painter.h"
#include "vxedit/lines/block_states.h"
#include "vxedit/lines/color.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/error_text.h"
#include "vxedit/views/label_box.h"

namespace {

constexpr QRgb kFillDefault = 0xFF0000FF;
constexpr QRgb kSvgRed = 0xFFF44336;
constexpr qreal kCircleRadius = 90;

/// A leaf of a size read at each layout, filled with a colour (round corners of `radius`).
class FloatingFill : public RenderBox {
 public:
  FloatingFill(std::function<QSizeF()> size, QColor color, qreal radius)
      : size_(std::move(size)), color_(color), radius_(radius) {}
  void paint(QPainter &p, QPointF offset) override {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(offset, size());
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    const qreal rad = std::min({radius_, r.width() / 2, r.height() / 2});
    p.drawRoundedRect(r, rad, rad);
    p.restore();
  }

 protected:
  void performLayout() override { setSize(constraints().constrain(size_())); }
  QSizeF computeDryLayout(const BoxConstraints &c) const override { return c.constrain(size_()); }
  qreal computeIntrinsic(Intrinsic which, qreal) const override {
    return isWidth(which) ? size_().width() : size_().height();
  }

 private:
  std::function<QSizeF()> size_;
  QColor color_;
  qreal radius_;
};

}  // namespace

ImageFit str2fit(const QString &fit) {
  if (fit == u"fill") return ImageFit::fill;
  if (fit == u"cover") return ImageFit::cover;
  if (fit == u"fitWidth") return ImageFit::fitWidth;
  if (fit == u"fitHeight") return ImageFit::fitHeight;
  if (fit == u"contain") return ImageFit::contain;
  return ImageFit::none;
}

VxeWidget::VxeWidget(VxeLineUi *line, VxeController *controller, VxeFloatingBlock *block,
                     VxeFloatingEditor *editor)
    // Only the document's view answers a long press: the copy's is the overlay's veil.
    : VxeWidgetState(editor ? nullptr : controller, line),
      line_(line),
      controller_(controller),
      block_(block),
      editor_(editor) {
  if (!editor_) line_->blockKey->attach(this);
  rebuild();
}

VxeWidget::~VxeWidget() {
  if (!editor_) line_->blockKey->detach(this);
}

QString VxeWidget::kind() const {
  return line_->attrGetStr(LineAttr::widgetType);
}

void VxeWidget::uiRefresh() {
  rebuild();
  relayout();
}

void VxeWidget::rebuild() {
  if (!visible()) {
    setChild(std::make_unique<FixedSizeBox>(QSizeF()));
    return;
  }
  try {
    if (line_->attrGetInt(LineAttr::hookCell) != 0 && !pinnedCell()) {
      // The cell is not built yet: nothing for this frame, then again.
      setChild(std::make_unique<FixedSizeBox>(QSizeF()));
      if (host())
        host()->addPostFrameCallback([alive = BoxPtr<RenderBox>(this), this] {
          if (alive) uiRefresh();
        });
      return;
    }
    const QString ty = kind();
    std::unique_ptr<RenderBox> content = buildContent(ty);
    const qint64 trans = line_->attrGetInt(LineAttr::trans);
    if (trans != 255) content = std::make_unique<OpacityBox>(qreal(trans) / 255, std::move(content));
    if (editor_) content = frameForCopy(ty, std::move(content));
    setChild(std::move(content));
  } catch (const std::exception &e) {
    // One broken object must not take its block or the other objects with it.
    logger_.ex(QStringLiteral("broken widget"), e);
    setChild(std::make_unique<ErrorTextWidget>(QStringLiteral("BROKEN WIDGET")));
  }
}

std::unique_ptr<RenderBox> VxeWidget::buildContent(const QString &ty) {
  auto requested = [this] { return FloatingAttrs::of(*line_).requested(); };
  if (ty == u"rect" || ty == u"circle") {
    const bool dark = VxeTunnel::g().isDark();
    const QColor fill = hex2color(line_->attrGetStr(dark ? LineAttr::blockFillCrDark : LineAttr::blockFillCr),
                                  QColor::fromRgba(kFillDefault));
    return std::make_unique<FloatingFill>(requested, fill, ty == u"circle" ? kCircleRadius : 0);
  }
  if (ty == u"vxv") {
    vxvObj();  // a malformed map fails the build here, not in a paint
    return std::make_unique<VxeSvgWidgetPainter>([this]() -> const VxeVxvObject & { return vxvObj(); });
  }
  if (ty == u"img")
    return std::make_unique<FloatingImageBox>(FloatingImageState::forId(line_->attrGetStr(LineAttr::imgId)),
                                              requested, str2fit(line_->attrGetStr(LineAttr::fit)),
                                              line_->attrGetBool(LineAttr::imgClip), !editor_);
  if (ty == u"svg")
    return std::make_unique<FloatingFill>([] { return QSizeF(100, 30); }, QColor::fromRgba(kSvgRed), 0);
  return std::make_unique<LabelBox>(QStringLiteral("Unknown widget type[%1]").arg(ty), pixelFont(14),
                                    Qt::black);
}

std::unique_ptr<RenderBox> VxeWidget::frameForCopy(const QString &ty, std::unique_ptr<RenderBox> content) {
  // Vector and image objects are moved and sized by the overlay's own handles.
  if (ty == u"vxv" || ty == u"img") return content;
  auto moved =
      std::make_unique<DragMovable>(std::move(content), floatingMoveStart(FloatingAttrs::of(*line_)),
                                    [this](MoveEvent e, int x, int y, qint64 ts) { onMove(e, x, y, ts); });
  if (ty != u"rect" && ty != u"circle") return moved;
  return std::make_unique<Resizable2Widget>(std::move(moved),
                                            [this](MoveEvent e, int v, int) { onResize(e, v); });
}

VxePaperCellState *VxeWidget::pinnedCell() const {
  const qint64 uid = line_->attrGetInt(LineAttr::hookCell);
  auto *cell = static_cast<VxeLineUi *>(line_->subDoc->lineByUid(uid));
  if (!cell) throw std::runtime_error("hookCell names no line");
  VxeLineViewState *view = cell->blockKey->current();
  if (!view) return nullptr;
  auto *paperCell = dynamic_cast<VxePaperCellState *>(view);
  if (!paperCell) throw std::runtime_error("hookCell names no paper cell");
  return paperCell;
}

QRectF VxeWidget::place(QSizeF stackSize) const {
  const FloatingAttrs a = FloatingAttrs::of(*line_);
  RenderBox *c = child();
  const QSizeF natural =
      c ? QSizeF(c->maxIntrinsicWidth(kInfinity), c->maxIntrinsicHeight(kInfinity)) : QSizeF();
  const QPointF lead = editor_ ? editor_->blockLead() : QPointF();
  const QPointF trail = editor_ ? editor_->blockTrail() : QPointF();
  if (a.hookCell != 0) {
    // Pinned to a paper cell: at the cell's top-left in the block box, whatever the anchor says.
    try {
      const VxePaperCellState *cell = pinnedCell();
      RenderBox *cellBox = cell ? cell->renderBox() : nullptr;
      RenderBox *blockBox = block_ ? block_->floatingBlockBox() : nullptr;
      if (!cellBox || !blockBox) return {};
      return {lead + cellBox->localToHost({}) - blockBox->localToHost({}), natural};
    } catch (const std::exception &) {
      return {};  // the build shows the error
    }
  }
  return floatingPlace(a, natural, stackSize, lead, trail);
}

void VxeWidget::performLayout() {
  RenderBox *c = child();
  if (!c) {
    setSize(constraints().smallest());
    return;
  }
  c->layout(constraints());
  c->setOffset({});
  setSize(constraints().constrain(c->size()));
}

void VxeWidget::relayout() {
  // The content reads the attributes at layout, and its cached sizes are from before them.
  std::function<void(RenderBox &)> dirty = [&](RenderBox &b) {
    for (const auto &c : b.children()) dirty(*c);
    b.markNeedsLayout();
  };
  dirty(*this);
  if (RenderBox *stack = parent()) stack->markNeedsLayout();
}

// ---- edge distances

qreal VxeWidget::attrL() const {
  return qreal(line_->attrGetInt(LineAttr::ptX));
}
qreal VxeWidget::attrT() const {
  return qreal(line_->attrGetInt(LineAttr::ptY));
}
qreal VxeWidget::attrR() const {
  return qreal(line_->attrGetInt(LineAttr::ptX2));
}
qreal VxeWidget::attrB() const {
  return qreal(line_->attrGetInt(LineAttr::ptY2));
}
void VxeWidget::setAttrL(qreal v) {
  line_->attrSetInt(LineAttr::ptX, qint64(std::trunc(v)));
}
void VxeWidget::setAttrT(qreal v) {
  line_->attrSetInt(LineAttr::ptY, qint64(std::trunc(v)));
}
void VxeWidget::setAttrR(qreal v) {
  line_->attrSetInt(LineAttr::ptX2, qint64(std::trunc(v)));
}
void VxeWidget::setAttrB(qreal v) {
  line_->attrSetInt(LineAttr::ptY2, qint64(std::trunc(v)));
}

RenderBox *VxeWidget::getBlockBox() const {
  RenderBox *box = block_ ? block_->floatingBlockBox() : nullptr;
  if (!box) throw std::runtime_error("unknown block type");
  return box;
}

qreal VxeWidget::getX() const {
  return floatingTopLeft(FloatingAttrs::of(*line_), size(), getBlockBox()->size()).x();
}

qreal VxeWidget::getY() const {
  return floatingTopLeft(FloatingAttrs::of(*line_), size(), getBlockBox()->size()).y();
}

void VxeWidget::updatePos(QPointF offset, std::optional<QSizeF> s) {
  const FloatingEdges e = floatingEdges(offset, s.value_or(size()), getBlockBox()->size());
  line_->attrSetInt(LineAttr::ptX, e.ptX);
  line_->attrSetInt(LineAttr::ptY, e.ptY);
  line_->attrSetInt(LineAttr::ptX2, e.ptX2);
  line_->attrSetInt(LineAttr::ptY2, e.ptY2);
}

void VxeWidget::hookUpdatePt() {
  RenderBox *blockBox = getBlockBox();
  updatePos(blockBox->hostToLocal(localToHost({})));
}

void VxeWidget::showSet(bool show) {
  if (!editor_) line_->widgetHidden = !show;
  // Edits that never reached "widgetSvg" are dropped: the shapes are read again.
  if (show && kind() == u"vxv") line_->widgetSvg.reset();
  rebuild();
  relayout();
  if (block_) block_->floatingRefresh();
}

VxeVxvObject &VxeWidget::vxvObj() const {
  const Json *stored = line_->attrFind(LineAttr::widgetSvg.key);
  const Json now = stored ? *stored : Json();
  if (!line_->widgetSvg || now != line_->widgetSvgRead) {
    line_->widgetSvg = VxeVxvObject::fromLine(*line_);
    line_->widgetSvgRead = now;
  }
  return *line_->widgetSvg;
}

void VxeWidget::saveWidget() {
  if (!editor_ || kind() != u"vxv") return;
  VxeVxvObject &shapes = vxvObj();
  const std::optional<VxvBounds> b = vxvBounds(shapes, {getX(), getY()});
  if (!b) return;  // nothing to take a box from: the object stays as it is
  FloatingDragRecord record(line_);
  for (auto &s : shapes.list) {
    s->x += b->shift.x();
    s->y += b->shift.y();
  }
  shapes.w = b->box.width();
  shapes.h = b->box.height();
  line_->attrSetInt(LineAttr::cellW, qint64(std::trunc(b->box.width())));
  line_->attrSetInt(LineAttr::cellH, qint64(std::trunc(b->box.height())));
  updatePos(b->box.topLeft(), b->box.size());
  record.commit(caret());
  rebuild();
  relayout();
}

// ---- the copy's frames

OptInt VxeWidget::caret() const {
  if (!controller_) return std::nullopt;
  return controller_->selection().extent;
}

void VxeWidget::dragStart() {
  if (!drag_) drag_.emplace(line_);
}

void VxeWidget::dragEnd() {
  if (!drag_) return;
  drag_->commit(caret());
  drag_.reset();
  relayout();
  // New frames start from the attributes as they are now (an undo may move them later); made
  // after the event, as the frame that reported the end is still on the stack.
  if (host())
    host()->addPostFrameCallback([alive = BoxPtr<RenderBox>(this), this] {
      if (alive) uiRefresh();
    });
}

void VxeWidget::onMove(MoveEvent e, int x, int y, qint64 timeStampUs) {
  switch (e) {
    case MoveEvent::tap1:
      // The press is the object's: the editor below leaves it alone.
      PressStamp::take(timeStampUs);
      dragStart();
      pinShift_ = {};
      return;
    case MoveEvent::tap2:
      return;
    case MoveEvent::move: {
      dragStart();
      if (line_->attrGetInt(LineAttr::hookCell) != 0) {
        // A pinned object leaves its cell once it moves, from where it is drawn: the frame's
        // reports, counted from the distances the pin overrode, shift by as much.
        const QPoint before = floatingMoveStart(FloatingAttrs::of(*line_));
        hookUpdatePt();
        line_->attrSetInt(LineAttr::hookCell, 0);
        pinShift_ = floatingMoveStart(FloatingAttrs::of(*line_)) - before;
      }
      FloatingAttrs a = FloatingAttrs::of(*line_);
      floatingMoveTo(a, x + pinShift_.x(), y + pinShift_.y(), size());
      line_->attrSetInt(LineAttr::ptX, a.ptX);
      line_->attrSetInt(LineAttr::ptY, a.ptY);
      line_->attrSetInt(LineAttr::ptX2, a.ptX2);
      line_->attrSetInt(LineAttr::ptY2, a.ptY2);
      relayout();
      return;
    }
    case MoveEvent::end:
      dragEnd();
      return;
    default:
      logger_.d(QStringLiteral("unknown evt %1").arg(int(e)));
  }
}

void VxeWidget::onResize(MoveEvent e, int value) {
  if (e == MoveEvent::end) {
    dragEnd();
    return;
  }
  if (e != MoveEvent::width && e != MoveEvent::height) return;
  dragStart();
  // Never zero or below: what is stored is what shows.
  const qint64 v = std::max<qint64>(value, qint64(FloatingAttrs::kMinShown));
  line_->attrSetInt(e == MoveEvent::width ? LineAttr::cellW : LineAttr::cellH, v);
  relayout();
}
