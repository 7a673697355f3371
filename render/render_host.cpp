#include "render/render_host.h"

#include <QCursor>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTabletEvent>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "render/drop_target.h"
#include "render/press_stamp.h"
#include "render/recognizers.h"
#include "render/semantics.h"

/// The parent of the root and the overlays: every child fills the host.
class RenderHost::View : public RenderBox {
 protected:
  void performLayout() override {
    for (auto &c : children()) {
      c->layout(BoxConstraints::tight(constraints().biggest()));
      c->setOffset({0, 0});
    }
    setSize(constraints().biggest());
  }
};

RenderHost::RenderHost(QWidget *parent) : QWidget(parent), view_(std::make_unique<View>()) {
  view_->attach(this, 0);
  setMouseTracking(true);
  setAttribute(Qt::WA_TabletTracking);  // a pen hovering over the surface moves too
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  renderAccessibilityInit();
}

RenderHost::~RenderHost() {
  view_.reset();
}

RenderBox *RenderHost::setRoot(std::unique_ptr<RenderBox> root) {
  if (root_) view_->removeChild(root_);
  root_ = root ? view_->insertChild(std::move(root), 0) : nullptr;
  repaintAll();
  return root_;
}

RenderBox *RenderHost::insertOverlay(std::unique_ptr<RenderBox> entry, RenderBox *below) {
  const auto &cs = view_->children();
  auto at = std::find_if(cs.begin(), cs.end(),
                         [&](auto &c) { return below && below != root_ && c.get() == below; });
  RenderBox *e = view_->insertChild(std::move(entry), size_t(at - cs.begin()));
  repaintAll();
  return e;
}

std::unique_ptr<RenderBox> RenderHost::removeOverlay(RenderBox *entry) {
  if (!entry || entry == root_) return nullptr;
  auto out = view_->removeChild(entry);
  repaintAll();
  return out;
}

std::vector<RenderBox *> RenderHost::overlays() const {
  std::vector<RenderBox *> out;
  for (auto &c : view_->children())
    if (c.get() != root_) out.push_back(c.get());
  return out;
}

void RenderHost::scheduleFrame() {
  // A hidden host has no frames; showing it paints it whole.
  if (framePending_ || !isVisible()) return;
  framePending_ = true;
  QMetaObject::invokeMethod(this, &RenderHost::beginFrame, Qt::QueuedConnection);
}

void RenderHost::repaintAll() {
  damageAll();
  scheduleFrame();
}

void RenderHost::damageLayer(RenderBox *boundary) {
  // Past a screenful of layers the whole host is as cheap; the list stays short while hidden.
  constexpr size_t kMaxStaleLayers = 512;
  if (staleLayers_.size() < kMaxStaleLayers) {
    staleLayers_.push_back(boundary);
    return;
  }
  damageAll();
  boundary->damageQueued_ = false;
}

QRegion RenderHost::collectDamage() {
  flushLayout();
  QRegion r;
  if (fullDamage_) r = rect();
  for (const BoxPtr<RenderBox> &b : staleLayers_) {
    if (!b) continue;
    b->damageQueued_ = false;
    if (fullDamage_ || b->host() != this || !b->isRepaintBoundary()) continue;
    if (!b->paintedRect_.isEmpty()) r += b->paintedRect_.toAlignedRect();
    r += b->layerHostRect().toAlignedRect();
  }
  staleLayers_.clear();
  fullDamage_ = false;
  r &= rect();
  // pump()'s image follows once it exists; many small pieces are merged into one.
  constexpr int kMaxDamageRects = 32;
  if (!frame_.isNull()) {
    frameDamage_ += r;
    if (frameDamage_.rectCount() > kMaxDamageRects) frameDamage_ = frameDamage_.boundingRect();
  }
  return r;
}

void RenderHost::beginFrame() {
  framePending_ = false;
  const QRegion r = collectDamage();
  if (!r.isEmpty())
    update(r);
  else if (!postFrame_.empty() && isVisible())
    queuePostFrame();
}

void RenderHost::queuePostFrame() {
  if (postFrame_.empty() || postFrameQueued_) return;
  postFrameQueued_ = true;
  QMetaObject::invokeMethod(this, &RenderHost::runPostFrame, Qt::QueuedConnection);
}

void RenderHost::scheduleLayout(RenderBox *box) {
  dirty_.push_back(box);
  scheduleFrame();
}

void RenderHost::addPostFrameCallback(std::function<void()> fn) {
  postFrame_.push_back(std::move(fn));
  scheduleFrame();
}

void RenderHost::flushLayout() {
  constexpr int kAfterLayoutRounds = 8;
  for (int round = 0;; ++round) {
    view_->layout(BoxConstraints::tight(size()));
    while (!dirty_.empty()) {
      std::vector<BoxPtr<RenderBox>> batch = std::move(dirty_);
      dirty_.clear();
      std::sort(batch.begin(), batch.end(),
                [](auto &a, auto &b) { return (a ? a->depth() : 0) < (b ? b->depth() : 0); });
      for (auto &b : batch)
        if (b && b->host() == this) b->relayoutInPlace();
    }
    if (!afterLayout_ || round == kAfterLayoutRounds || !afterLayout_()) return;
  }
}

void RenderHost::paintTree(QPainter &p) {
  RenderBox::paintChild(p, *view_, {0, 0});
}

void RenderHost::runPostFrame() {
  postFrameQueued_ = false;
  std::vector<std::function<void()>> fns = std::move(postFrame_);
  postFrame_.clear();
  for (auto &fn : fns) fn();
}

void RenderHost::paintEvent(QPaintEvent *e) {
  // Damage newer than this paint's region comes as a paint of its own.
  const QRegion more = collectDamage() - e->region();
  if (!more.isEmpty()) update(more);
  QPainter p(this);
  p.setClipRegion(e->region());
  paintTree(p);
  queuePostFrame();
}

QImage RenderHost::renderToImage() {
  flushLayout();
  QImage img(size().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setClipRect(rect());
  paintTree(p);
  return img;
}

void RenderHost::pump() {
  if (frame_.size() != size().expandedTo({1, 1})) {
    frame_ = QImage(size().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    fullDamage_ = true;
  }
  const QRegion r = collectDamage();
  if (!r.isEmpty()) update(r);  // the screen's copy too
  lastDamage_ = std::exchange(frameDamage_, QRegion());
  if (!lastDamage_.isEmpty()) {
    QPainter p(&frame_);
    p.setClipRegion(lastDamage_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &d : lastDamage_) p.fillRect(d, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintTree(p);
  }
  runPostFrame();
}

void RenderHost::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  repaintAll();
}

HitTestResult RenderHost::hitTest(QPointF position) {
  flushLayout();
  HitTestResult r(position);
  view_->hitTest(r, position);
  for (const BoxPtr<RenderBox> &each : std::vector<BoxPtr<RenderBox>>(reach_)) {
    RenderBox *box = each.get();
    if (!box) continue;
    const QPointF local = box->hostToLocal(position);
    if (!QRectF(QPointF(), box->size()).marginsAdded(box->overflow()).contains(local) || r.holds(box))
      continue;
    // A box around it that takes the point itself (a scroll bar over the block) covers it.
    const RenderBox *innermost = r.path().empty() ? nullptr : r.path().front().box.get();
    bool covered = false;
    for (const RenderBox *a = box->parent(); a && !covered; a = a->parent()) covered = a == innermost;
    if (covered) continue;
    // Its parents up to those on the path follow, as if the test had come down through them:
    // the block that owns the box sees the pointer's events too (a drag it follows).
    HitTestResult own(position);
    box->hitTest(own, local);
    for (RenderBox *a = box->parent(); a && !r.holds(a); a = a->parent())
      own.add(a, a->hostToLocal(position));
    r.prepend(own);
  }
  return r;
}

void RenderHost::addReach(RenderBox *box) {
  removeReach(box);
  reach_.emplace_back(box);
}

void RenderHost::removeReach(RenderBox *box) {
  // Boxes destroyed since go too.
  reach_.erase(std::remove_if(reach_.begin(), reach_.end(),
                              [box](const BoxPtr<RenderBox> &b) { return !b.get() || b.get() == box; }),
               reach_.end());
}

void RenderHost::deliver(const std::vector<HitTestEntry> &path, const PointerEvent &e) {
  for (const HitTestEntry &entry : path) {
    RenderBox *box = entry.box.get();
    if (!box) continue;
    const PointerEvent local = e.at(entry.origin);
    box->handleEvent(local);
    e.handled = e.handled || local.handled;
  }
}

bool RenderHost::dispatchPointer(PointerEvent e) {
  if (!e.timeStampUs) e.timeStampUs = PressStamp::next();
  switch (e.kind) {
    case PointerKind::down: {
      const HitTestResult r = hitTest(e.position);
      paths_[e.pointer] = r.path();
      updateHover(r, e);
      deliver(r.path(), e);
      routePointer(e);
      break;
    }
    case PointerKind::move:
    case PointerKind::up:
    case PointerKind::cancel: {
      auto it = paths_.find(e.pointer);
      const std::vector<HitTestEntry> path = it != paths_.end() ? it->second : std::vector<HitTestEntry>{};
      if (e.kind != PointerKind::move && it != paths_.end()) paths_.erase(it);
      if (e.kind != PointerKind::cancel) updateHover(hitTest(e.position), e);
      deliver(path, e);
      routePointer(e);
      break;
    }
    case PointerKind::hover:
    case PointerKind::scroll:
    case PointerKind::panZoom: {
      const HitTestResult r = hitTest(e.position);
      if (e.kind == PointerKind::hover) updateHover(r, e);
      deliver(r.path(), e);
      routePointer(e);
      break;
    }
    case PointerKind::enter:
    case PointerKind::exit:
      break;  // made by the hover tracking itself
  }
  return e.handled;
}

void RenderHost::updateHover(const HitTestResult &r, const PointerEvent &e) {
  std::vector<BoxPtr<RenderBox>> now;
  std::optional<Qt::CursorShape> shape;
  for (const HitTestEntry &entry : r.path()) {
    RenderBox *b = entry.box.get();
    if (!b) continue;
    if (b->tracksHover()) now.push_back(entry.box);
    if (!shape) shape = b->cursor();
  }
  auto has = [](const std::vector<BoxPtr<RenderBox>> &list, const BoxPtr<RenderBox> &b) {
    return std::find(list.begin(), list.end(), b) != list.end();
  };
  const std::vector<BoxPtr<RenderBox>> before = std::move(hovered_);
  hovered_ = now;
  PointerEvent x = e;
  for (const BoxPtr<RenderBox> &b : before)
    if (b && !has(now, b)) {
      x.kind = PointerKind::exit;
      b->handleEvent(x.at(b->localToHost({})));
    }
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (*it && !has(before, *it)) {
      x.kind = PointerKind::enter;
      (*it)->handleEvent(x.at((*it)->localToHost({})));
    }
  if (shape)
    setCursor(*shape);
  else
    unsetCursor();
}

void RenderHost::exitHover(const PointerEvent &e) {
  updateHover(HitTestResult(e.position), e);
}

PointerEvent RenderHost::fromMouse(PointerKind kind, QMouseEvent *e) const {
  PointerEvent p;
  p.kind = kind;
  p.pointer = activePointer_;
  p.position = e->position();
  p.buttons = e->buttons();
  p.modifiers = e->modifiers();
  return p;
}

void RenderHost::cancelLostPointer(QMouseEvent *e) {
  if (!activePointer_ || !releaseWasLost(e->buttons(), e->button())) return;
  PointerEvent cancel = fromMouse(PointerKind::cancel, e);
  activePointer_ = 0;
  dispatchPointer(cancel);
}

void RenderHost::press(QMouseEvent *e) {
  e->accept();
  cancelLostPointer(e);
  if (activePointer_) {  // a further button while one is held
    dispatchPointer(fromMouse(PointerKind::move, e));
    return;
  }
  activePointer_ = newPointerId();
  dispatchPointer(fromMouse(PointerKind::down, e));
}

void RenderHost::mousePressEvent(QMouseEvent *e) {
  press(e);
}

// Qt sends press, release, double-click, release: the double-click is the second press.
void RenderHost::mouseDoubleClickEvent(QMouseEvent *e) {
  press(e);
}

void RenderHost::mouseMoveEvent(QMouseEvent *e) {
  e->accept();
  cancelLostPointer(e);
  dispatchPointer(fromMouse(activePointer_ ? PointerKind::move : PointerKind::hover, e));
}

void RenderHost::mouseReleaseEvent(QMouseEvent *e) {
  e->accept();
  if (!activePointer_) return;
  if (e->buttons() != Qt::NoButton) {
    dispatchPointer(fromMouse(PointerKind::move, e));
    return;
  }
  PointerEvent up = fromMouse(PointerKind::up, e);
  activePointer_ = 0;
  dispatchPointer(up);
}

PointerEvent RenderHost::fromTablet(PointerKind kind, QTabletEvent *e) const {
  PointerEvent p;
  p.kind = kind;
  p.pointer = activePointer_;
  p.position = e->position();
  p.buttons = e->buttons();
  p.modifiers = e->modifiers();
  switch (e->pointerType()) {
    case QPointingDevice::PointerType::Pen:
      p.device = PointerDevice::stylus;
      break;
    case QPointingDevice::PointerType::Eraser:
      p.device = PointerDevice::invertedStylus;
      break;
    case QPointingDevice::PointerType::Finger:
      p.device = PointerDevice::touch;
      break;
    case QPointingDevice::PointerType::Cursor:
      p.device = PointerDevice::mouse;  // a puck: a mouse on the tablet
      break;
    default:
      p.device = PointerDevice::unknown;
      break;
  }
  p.pressure = e->pressure();
  p.pressureMax = 1;
  return p;
}

// Taken here, the pen's events carry its kind and pressure; Qt then makes no mouse events of them.
void RenderHost::tabletEvent(QTabletEvent *e) {
  e->accept();
  switch (e->type()) {
    case QEvent::TabletPress:
      if (activePointer_) {  // a further button while the tip is down
        dispatchPointer(fromTablet(PointerKind::move, e));
        return;
      }
      activePointer_ = newPointerId();
      dispatchPointer(fromTablet(PointerKind::down, e));
      return;
    case QEvent::TabletMove:
      dispatchPointer(fromTablet(activePointer_ ? PointerKind::move : PointerKind::hover, e));
      return;
    case QEvent::TabletRelease: {
      if (!activePointer_) return;
      if (e->buttons() != Qt::NoButton) {
        dispatchPointer(fromTablet(PointerKind::move, e));
        return;
      }
      PointerEvent up = fromTablet(PointerKind::up, e);
      activePointer_ = 0;
      dispatchPointer(up);
      return;
    }
    default:
      e->ignore();
      return;
  }
}

void RenderHost::wheelEvent(QWheelEvent *e) {
  PointerEvent p;
  p.position = e->position();
  p.buttons = e->buttons();
  p.modifiers = e->modifiers();
  // Trackpads report pixels in phases; a wheel reports notches.
  if (e->phase() != Qt::NoScrollPhase && !e->pixelDelta().isNull()) {
    p.kind = PointerKind::panZoom;
    p.panDelta = QPointF(e->pixelDelta());
  } else {
    p.kind = PointerKind::scroll;
    p.scrollDelta = -QPointF(e->angleDelta()) / 120.0 * kWheelNotchPx;
  }
  e->setAccepted(dispatchPointer(p));
}

void RenderHost::leaveEvent(QEvent *e) {
  QWidget::leaveEvent(e);
  PointerEvent p;
  p.position = mapFromGlobal(QCursor::pos());
  p.timeStampUs = PressStamp::next();
  exitHover(p);
}

void RenderHost::hideEvent(QHideEvent *e) {
  QWidget::hideEvent(e);
  PointerEvent p;
  p.timeStampUs = PressStamp::next();
  if (activePointer_) {
    p.kind = PointerKind::cancel;
    p.pointer = std::exchange(activePointer_, 0);
    dispatchPointer(p);
  }
  exitHover(p);
}

bool RenderHost::sendKey(QKeyEvent *e) {
  for (FocusNode *n = focus_; n; n = n->parentNode())
    if (n->onKey && n->onKey(e)) return true;
  return false;
}

bool RenderHost::event(QEvent *e) {
  // Qt moves the focus on Tab before any key handler runs; the focus box sees it first.
  if (e->type() == QEvent::KeyPress && focus_) {
    auto *k = static_cast<QKeyEvent *>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && sendKey(k)) return true;
  }
  return QWidget::event(e);
}

// ---------------------------------------------------------------- drags from outside the tree

bool RenderHost::dispatchDrag(DragKind kind, QPointF position, const QString &payload) {
  // The innermost target on the path that would take the payload.
  RenderBox *target = nullptr;
  if (kind != DragKind::leave) {
    flushLayout();
    const HitTestResult r = hitTest(position);
    for (const HitTestEntry &entry : r.path()) {
      auto *t = dynamic_cast<DropTarget *>(entry.box.get());
      if (t && t->willAccept(payload)) {
        target = entry.box.get();
        break;
      }
    }
  }
  RenderBox *old = dropOver_.get();
  if (old && (old != target || kind != DragKind::over)) {
    dropOver_ = BoxPtr<RenderBox>();
    dynamic_cast<DropTarget *>(old)->dropHover(false);
  }
  if (kind == DragKind::over && target && target != old) {
    dropOver_ = target;
    dynamic_cast<DropTarget *>(target)->dropHover(true);
  }
  if (kind == DragKind::drop && target) dynamic_cast<DropTarget *>(target)->acceptDrop(payload);
  return target != nullptr;
}

void RenderHost::dragEnterEvent(QDragEnterEvent *e) {
  // Only text payloads are taken; where they may land is decided as the drag moves.
  if (!e->mimeData()->hasText()) return e->ignore();
  dispatchDrag(DragKind::over, e->position(), e->mimeData()->text());
  e->acceptProposedAction();
}

void RenderHost::dragMoveEvent(QDragMoveEvent *e) {
  if (e->mimeData()->hasText() && dispatchDrag(DragKind::over, e->position(), e->mimeData()->text()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void RenderHost::dragLeaveEvent(QDragLeaveEvent *) {
  dispatchDrag(DragKind::leave, {}, {});
}

void RenderHost::dropEvent(QDropEvent *e) {
  if (e->mimeData()->hasText() && dispatchDrag(DragKind::drop, e->position(), e->mimeData()->text()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void RenderHost::keyPressEvent(QKeyEvent *e) {
  if (!sendKey(e)) QWidget::keyPressEvent(e);
}

void RenderHost::keyReleaseEvent(QKeyEvent *e) {
  if (!sendKey(e)) QWidget::keyReleaseEvent(e);
}

void RenderHost::setFocusNode(FocusNode *node) {
  if (focus_ == node) return;
  QPointer<FocusNode> old = focus_;
  if (old && old->host_ == this) old->host_ = nullptr;
  if (node) {
    if (node->host_ && node->host_ != this) node->host_->setFocusNode(nullptr);
    node->host_ = this;
  }
  focus_ = node;
  setAttribute(Qt::WA_InputMethodEnabled, node != nullptr);
  if (!hasFocus()) return;
  if (old) old->notifyFocus(false);
  if (focus_) focus_->notifyFocus(true);
}

void RenderHost::focusInEvent(QFocusEvent *e) {
  QWidget::focusInEvent(e);
  if (focus_) focus_->notifyFocus(true);
}

void RenderHost::focusOutEvent(QFocusEvent *e) {
  QWidget::focusOutEvent(e);
  if (focus_) focus_->notifyFocus(false);
}

void RenderHost::inputMethodEvent(QInputMethodEvent *e) {
  if (focus_ && focus_->onInputMethod)
    focus_->onInputMethod(e);
  else
    QWidget::inputMethodEvent(e);
}

QVariant RenderHost::inputMethodQuery(Qt::InputMethodQuery q) const {
  QVariant v = focus_ && focus_->onInputMethodQuery ? focus_->onInputMethodQuery(q) : QVariant();
  return v.isValid() ? v : QWidget::inputMethodQuery(q);
}
