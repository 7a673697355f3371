#include "vxedit/floating/widget_editor.h"

#include <QMenu>
#include <QPainter>
#include <cmath>

#include "cobase/clock.h"
#include "render/press_stamp.h"
#include "render/recognizers.h"
#include "render/render_host.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/floating/vxv_object.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/editable_text.h"

namespace {

VxeWidgetEditor *g_editor = nullptr;

QPointF hostPosOf(const RenderBox *box) {
  return box->localToHost({});
}

}  // namespace

int vxvPickShape(const VxeVxvObject &shapes, int selected, QPointF p) {
  const int n = int(shapes.list.size());
  const bool holds = selected >= 0 && selected < n && shapes.list[size_t(selected)]->include(p);
  if (!holds) {
    for (int i = 0; i < n; ++i)
      if (shapes.list[size_t(i)]->include(p)) return i;
    return selected;
  }
  // Step on through the shapes under the press, wrapping round.
  for (int k = 1; k < n; ++k) {
    const int i = (selected + k) % n;
    if (shapes.list[size_t(i)]->include(p)) return i;
  }
  return selected;
}

qreal VxeWidgetEditor::Handle::side() const {
  return target == Target::objectMove || target == Target::shapeMove ? kMoveSide : kSizeSide;
}

QColor VxeWidgetEditor::Handle::color() const {
  switch (target) {
    case Target::objectMove:
    case Target::shapeMove:
      return QColor::fromRgba(kMoveColor);
    case Target::edge:
      return QColor::fromRgba(kEdgeColor);
    default:
      return QColor::fromRgba(kSizeColor);
  }
}

/// One square handle with a 1 px white border; a primary press starts its drag in the overlay
/// (which follows the pointer from there), a secondary click on a vertex removes it.
class VxeWidgetEditor::Bar : public RenderBox {
 public:
  Bar(VxeWidgetEditor *editor, int index, Handle h) : editor_(editor), index_(index), handle_(h) {
    setHitBehavior(HitBehavior::opaque);
  }
  void handleEvent(const PointerEvent &e) override {
    if (!e.isDown()) return;
    PressStamp::take(e.timeStampUs);  // neither the veil nor the editor below take this press
    if (e.buttons == Qt::RightButton) {
      if (handle_.target == Target::vertex) editor_->vertexRemove(handle_.point);  // rebuilds this bar away
      return;
    }
    editor_->handlePress(index_, e.position);
  }
  std::optional<Qt::CursorShape> cursor() const override {
    return handle_.side() == kMoveSide ? Qt::SizeAllCursor : Qt::SizeFDiagCursor;
  }
  void paint(QPainter &p, QPointF offset) override {
    const QRectF r(offset, size());
    p.fillRect(r, handle_.color());
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  }

 protected:
  void performLayout() override { setSize({handle_.side(), handle_.side()}); }

 private:
  VxeWidgetEditor *editor_;
  int index_;
  Handle handle_;
};

VxeWidgetEditor::VxeWidgetEditor(VxeLineUi *line, VxeController *controller, VxeFloatingBlock *block)
    : line_(line), controller_(controller), block_(block) {
  g_editor = this;
  copy_ = addChild(std::make_unique<VxeWidget>(line_, controller_, block_, this));
  rebuildHandles();
}

VxeWidgetEditor::~VxeWidgetEditor() {
  // The slot never points at an overlay that is gone.
  if (g_editor == this) g_editor = nullptr;
}

VxeWidgetEditor *VxeWidgetEditor::g() {
  return g_editor;
}

VxeVxvItem *VxeWidgetEditor::selectedShape() const {
  if (selected_ < 0 || copy_->kind() != u"vxv") return nullptr;
  VxeVxvObject &o = shapes();
  return selected_ < int(o.list.size()) ? o.list[size_t(selected_)].get() : nullptr;
}

void VxeWidgetEditor::setSelectedShape(int index) {
  selected_ = index;
  step();
}

// ---- where the block and the object stand

QPointF VxeWidgetEditor::blockLead() const {
  RenderBox *box = block_ ? block_->floatingBlockBox() : nullptr;
  if (!box) return {};
  return hostPosOf(box) - hostPosOf(this);
}

QPointF VxeWidgetEditor::blockTrail() const {
  RenderBox *box = block_ ? block_->floatingBlockBox() : nullptr;
  if (!box) return {};
  const QPointF lead = blockLead();
  return {size().width() - lead.x() - box->size().width(), size().height() - lead.y() - box->size().height()};
}

QPointF VxeWidgetEditor::objectOrigin() const {
  // An object pinned to a paper cell stands at the cell, whatever its distances say.
  if (FloatingAttrs::of(*line_).hookCell != 0) return copy_->place(size()).topLeft();
  RenderBox *box = block_ ? block_->floatingBlockBox() : nullptr;
  const QSizeF blockSize = box ? box->size() : QSizeF();
  return blockLead() + floatingTopLeft(FloatingAttrs::of(*line_), copy_->size(), blockSize);
}

std::vector<VxeWidgetEditor::Handle> VxeWidgetEditor::handles() const {
  std::vector<Handle> out;
  if (!block_ || !block_->floatingBlockBox()) return out;  // no place yet: none until the block has one
  const QString kind = copy_->kind();
  const QPointF o = objectOrigin();
  const FloatingAttrs a = FloatingAttrs::of(*line_);
  const QPointF wh(qreal(a.cellW), qreal(a.cellH));
  // A move starts from where the object is drawn, in the block box.
  const QPointF xy = a.hookCell != 0 ? o - blockLead() : QPointF(copy_->getX(), copy_->getY());
  if (kind == u"img") {
    out.push_back({Target::imageSize, o + wh, wh});
    out.push_back({Target::objectMove, o + wh / 2, xy});
    return out;
  }
  if (kind != u"vxv") return out;
  const VxeVxvItem *s = selectedShape();
  if (!s) {
    out.push_back({Target::objectMove, o + wh / 2, xy});
    return out;
  }
  const auto *poly = dynamic_cast<const VxeVxvPolygon *>(s);
  if (!poly) out.push_back({Target::shapeSize, o + QPointF(s->x + s->w, s->y + s->h), QPointF(s->w, s->h)});
  out.push_back({Target::shapeMove, o + QPointF(s->x - kMoveSide, s->y - kMoveSide), QPointF(s->x, s->y)});
  if (!poly) return out;
  // V0, V1, E(0,1), V2, E(1,2), ..., E(n-2,n-1), then the closing edge E(n-1,0).
  const QPointF base = o + QPointF(s->x, s->y);
  const QPointF half(kSizeSide / 2, kSizeSide / 2);
  const auto &pts = poly->points;
  const int n = int(pts.size());
  for (int i = 0; i < n; ++i) {
    out.push_back({Target::vertex, base + pts[size_t(i)] - half, pts[size_t(i)], i});
    if (i >= 1) {
      const QPointF mid = (pts[size_t(i - 1)] + pts[size_t(i)]) / 2;
      out.push_back({Target::edge, base + mid - half, mid, i});
    }
  }
  if (n > 0) {
    const QPointF mid = (pts[size_t(n - 1)] + pts[0]) / 2;
    out.push_back({Target::edge, base + mid - half, mid, n});
  }
  return out;
}

void VxeWidgetEditor::rebuildHandles() {
  while (children().size() > 1) removeChild(children().back().get());
  const std::vector<Handle> hs = handles();
  for (size_t i = 0; i < hs.size(); ++i) addChild(std::make_unique<Bar>(this, int(i), hs[i]));
  markNeedsLayout();
}

void VxeWidgetEditor::step() {
  copy_->markNeedsLayout();
  markNeedsLayout();
  // The handles are placed from the copy's rendered size: lay out first.
  if (host()) host()->flushLayout();
  rebuildHandles();
}

void VxeWidgetEditor::tell() {
  if (changed) changed();
}

void VxeWidgetEditor::performLayout() {
  const QSizeF s = constraints().biggest();
  setSize(s);
  const QRectF r = copy_->place(s);
  copy_->layout(BoxConstraints::tightFor(std::max<qreal>(0, r.width()), std::max<qreal>(0, r.height())));
  copy_->setOffset(r.topLeft());
  const std::vector<Handle> hs = handles();
  for (size_t i = 1; i < children().size(); ++i) {
    RenderBox &bar = *children()[i];
    bar.layout(BoxConstraints::loose(s));
    if (i - 1 < hs.size()) bar.setOffset(hs[i - 1].topLeft);
  }
}

void VxeWidgetEditor::attached() {
  focus_.onKey = [](QKeyEvent *) { return false; };
  focus_.requestFocus(host());
}

void VxeWidgetEditor::paint(QPainter &p, QPointF offset) {
  p.fillRect(QRectF(offset, size()), QColor::fromRgba(kVeil));
  RenderBox::paint(p, offset);
}

// ---- handle drags

OptInt VxeWidgetEditor::caret() const {
  if (!controller_) return std::nullopt;
  return controller_->selection().extent;
}

void VxeWidgetEditor::handlePress(int index, QPointF hostPos) {
  const std::vector<Handle> hs = handles();
  if (index < 0 || index >= int(hs.size())) return;
  Handle h = hs[size_t(index)];
  drag_.emplace(Drag{h, hostPos, FloatingDragRecord(line_)});
  if (h.target == Target::edge) {
    // The edge's midpoint becomes a vertex that this drag moves.
    auto *poly = dynamic_cast<VxeVxvPolygon *>(selectedShape());
    if (!poly) return;
    poly->points.insert(poly->points.begin() + h.point, h.start);
    drag_->handle.target = Target::vertex;
    step();
  }
}

void VxeWidgetEditor::dragUpdate(QPointF hostPos) {
  if (!drag_) return;
  const QPointF v = drag_->handle.start + (hostPos - drag_->press);
  VxeVxvItem *s = selectedShape();
  switch (drag_->handle.target) {
    case Target::imageSize: {
      const FloatingAttrs a = FloatingAttrs::of(*line_);
      // Never zero or below: the size stored is the size shown.
      const qreal w = std::max(FloatingAttrs::kMinShown, v.x()),
                  h = std::max(FloatingAttrs::kMinShown, v.y());
      line_->attrSetInt(LineAttr::cellW, qint64(std::trunc(w)));
      line_->attrSetInt(LineAttr::cellH, qint64(std::trunc(h)));
      const QSizeF block = copy_->getBlockBox()->size();
      if (a.left() && a.right()) copy_->setAttrR(block.width() - copy_->attrL() - w);
      if (a.top() && a.bottom()) copy_->setAttrB(block.height() - copy_->attrT() - h);
      break;
    }
    case Target::objectMove:
      // A pinned object leaves its cell once it moves: it stands where it is dragged to.
      if (line_->attrGetInt(LineAttr::hookCell) != 0) line_->attrSetInt(LineAttr::hookCell, 0);
      copy_->updatePos(v);
      break;
    case Target::shapeMove:
      if (!s) return;
      s->x = v.x();
      s->y = v.y();
      break;
    case Target::shapeSize:
      if (!s) return;
      s->w = v.x();
      s->h = v.y();
      break;
    case Target::vertex: {
      auto *poly = dynamic_cast<VxeVxvPolygon *>(s);
      const int i = drag_->handle.point;
      if (!poly || i < 0 || i >= int(poly->points.size())) return;
      poly->points[size_t(i)] = v;
      break;
    }
    case Target::edge:
      return;
  }
  step();
}

void VxeWidgetEditor::dragEnd() {
  if (!drag_) return;
  VxeVxvItem *s = selectedShape();
  if (drag_->handle.target == Target::shapeSize && s) {
    // Dragged past the opposite corner: the box turns the right way round, never empty.
    if (s->w < 0) {
      s->x += s->w;
      s->w = -s->w;
    }
    if (s->h < 0) {
      s->y += s->h;
      s->h = -s->h;
    }
    s->w = std::max(1.0, s->w);
    s->h = std::max(1.0, s->h);
  }
  if (drag_->handle.target == Target::vertex)
    if (auto *poly = dynamic_cast<VxeVxvPolygon *>(s)) poly->updatePt();
  drag_->record.commit(caret());
  drag_.reset();
  step();
  tell();
}

// ---- the veil and the shapes

void VxeWidgetEditor::veilPress(QPointF hostPos) {
  if (copy_->kind() != u"vxv") return;
  const QPointF p = hostToLocal(hostPos) - objectOrigin();
  selected_ = vxvPickShape(shapes(), selected_, p);
  step();
  tell();
}

void VxeWidgetEditor::vertexRemove(int index) {
  auto *poly = dynamic_cast<VxeVxvPolygon *>(selectedShape());
  if (!poly || index < 0 || index >= int(poly->points.size())) return;
  FloatingDragRecord record(line_);
  poly->points.erase(poly->points.begin() + index);
  record.commit(caret());
  step();
  tell();
}

void VxeWidgetEditor::addShape(const QString &kind, QPointF local) {
  if (copy_->kind() != u"vxv") return;
  std::unique_ptr<VxeVxvItem> s;
  if (kind == u"rect") {
    s = std::make_unique<VxeVxvRect>(local.x(), local.y());
  } else if (kind == u"circle") {
    s = std::make_unique<VxeVxvCircle>(local.x(), local.y());
  } else if (kind == u"polygon") {
    auto g = std::make_unique<VxeVxvPolygon>(local.x(), local.y());
    g->points = {{0, 0}, {50, 25}, {0, 50}};
    s = std::move(g);
  } else {
    return;
  }
  s->cr = QColor::fromRgba(VxeVxvItem::kBlue);
  FloatingDragRecord record(line_);
  shapes().list.push_back(std::move(s));
  selected_ = int(shapes().list.size()) - 1;
  record.commit(caret());
  step();
  tell();
}

void VxeWidgetEditor::popupMenuOther(QPointF hostPos) {
  if (!host()) return;
  const QPointF local = hostToLocal(hostPos) - objectOrigin();
  auto *menu = new QMenu(host());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Shown as they stand: these entries are not translated.
  for (const auto &[value, text] :
       {std::pair{"rect", "New Rect"}, {"circle", "New Circle"}, {"polygon", "New Polygon"}}) {
    QAction *act =
        menu->addAction(QIcon::fromTheme(QStringLiteral("text-x-generic")), QString::fromLatin1(text));
    const QString kind = QString::fromLatin1(value);
    QObject::connect(act, &QAction::triggered, menu, [this, alive = BoxPtr<RenderBox>(this), kind, local] {
      if (alive) addShape(kind, local);
    });
  }
  menu->popup(host()->mapToGlobal(hostPos.toPoint()));
}

void VxeWidgetEditor::handleEvent(const PointerEvent &e) {
  if (drag_) {
    if (e.kind == PointerKind::move)
      dragUpdate(e.position);
    else if (e.isUp() || e.kind == PointerKind::cancel)
      dragEnd();
    return;
  }
  if (e.isDown()) {
    if (PressStamp::isTaken(e.timeStampUs)) return;  // a handle's or the copy's press
    if (e.buttons == Qt::RightButton) {
      secondaryPress_ = e.position;
      secondaryPressMs_ = CoClock::nowMs();
    } else if (e.buttons == Qt::LeftButton) {
      veilPress(e.position);
    }
    return;
  }
  if (e.isUp() && secondaryPressMs_ >= 0) {
    const bool still = QLineF(secondaryPress_, e.position).length() <= kTouchSlop;
    const bool held = CoClock::nowMs() - secondaryPressMs_ >= kLongPressMs;
    secondaryPressMs_ = -1;
    if (!still) return;
    if (held) {
      // The editor's own host has no panel to close.
      if (!VxeTunnel::isDefault()) VxeTunnel::g().showWidgetPanel(false, line_);
    } else if (copy_->kind() == u"vxv") {
      popupMenuOther(e.position);
    }
  }
}

// ---- opening and closing

VxeWidgetEditor *vxeWidgetEditorOpen(RenderHost *host, VxeLineUi *line, VxeController *controller) {
  auto *shown = dynamic_cast<VxeWidget *>(line->blockKey->current());
  if (!host || !shown) return nullptr;
  auto *editor = static_cast<VxeWidgetEditor *>(
      host->insertOverlay(std::make_unique<VxeWidgetEditor>(line, controller, shown->block())));
  shown->showSet(false);
  host->flushLayout();
  editor->rebuildHandles();
  return editor;
}

void vxeWidgetEditorClose(RenderHost *host, VxeWidgetEditor *editor) {
  if (!host || !editor) return;
  VxeLineUi *line = editor->line();
  editor->copyState()->saveWidget();
  host->removeOverlay(editor);  // destroys it
  if (auto *shown = dynamic_cast<VxeWidget *>(line->blockKey->current())) shown->showSet(true);
}

void vxeWidgetEditorShow(bool show, VxeLine *line) {
  auto *docUi = line ? dynamic_cast<VxeDocUi *>(line->doc()) : nullptr;
  VxeScope *scope = docUi ? docUi->scope : nullptr;
  auto *view = scope ? dynamic_cast<VxeEditableText *>(scope->textKey.current()) : nullptr;
  RenderHost *host = view ? view->host() : nullptr;
  if (!host) return;
  bool closed = false;
  for (RenderBox *entry : host->overlays())
    if (auto *open = dynamic_cast<VxeWidgetEditor *>(entry)) {
      vxeWidgetEditorClose(host, open);
      closed = true;
    }
  if (show && line->isFloating)
    vxeWidgetEditorOpen(host, static_cast<VxeLineUi *>(line), scope->controller());
  else if (closed && scope->focusNode())
    scope->focusNode()->requestFocus(host);  // the keys go to the note's editor again
}
