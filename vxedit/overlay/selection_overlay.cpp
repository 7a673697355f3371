#include "vxedit/overlay/selection_overlay.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "coui/co_animation.h"
#include "render/focus_node.h"
#include "render/render_host.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/widget_state.h"
#include "vxedit/drawing/pen_layer.h"
#include "vxedit/drawing/pen_toolbar.h"
#include "vxedit/editor/toolbar.h"
#include "vxedit/editor/toolbar_builder.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/overlay/edit_tool_fade.h"
#include "vxedit/overlay/hit_search.h"
#include "vxedit/overlay/line_button.h"
#include "vxedit/overlay/outside_press.h"
#include "vxedit/overlay/selection_controls.h"
#include "vxedit/overlay/selection_handle.h"
#include "vxedit/overlay/stack_item.h"
#include "vxedit/theme/theme_data.h"
#include "vxedit/views/editable_text.h"
#include "vxedit/views/post_it.h"

namespace {
const ClLogger kOverlayLog{"vxeSelection"};

bool near(std::optional<QPointF> a, std::optional<QPointF> b) {
  if (!a || !b) return false;
  const QPointF d = *a - *b;
  return QPointF::dotProduct(d, d) < VxeSelectionOverlay::kNearSquared;
}
}  // namespace

VxeSelectionOverlay::VxeSelectionOverlay(VxeScope *scope, std::unique_ptr<RenderBox> child, bool scrolls)
    : RenderProxyBox(std::move(child)), scope_(scope), scrolls_(scrolls) {
  setHitBehavior(HitBehavior::translucent);
  startHandle_ = addChild(std::make_unique<VxeSelectionHandle>(this, false));
  endHandle_ = addChild(std::make_unique<VxeSelectionHandle>(this, true));
  postits_ = addChild(std::make_unique<PostitLayer>(scope_, &scope_->postitKey));
  toolbarFade_ = std::make_unique<CoAnimation>(kSelectFadeMs, kSelectFadeMs);
  QObject::connect(toolbarFade_.get(), &CoAnimation::changed, toolbarFade_.get(), [this] {
    if (auto *effect = selectToolbar_
                           ? qobject_cast<QGraphicsOpacityEffect *>(selectToolbar_->graphicsEffect())
                           : nullptr)
      effect->setOpacity(toolbarFade_->value());
  });
  scope_->selectionKey.attach(this);
  scopeConn_ =
      QObject::connect(&scope_->notifier, &CustomNotifier::notified, [this] { correctSelectToolbar(); });
  // Losing the focus takes the floating controls away; gaining it starts without a selection
  // toolbar.
  if (FocusNode *node = scope_->focusNode())
    focusConn_ = QObject::connect(node, &FocusNode::focusChanged, [this](bool focused) {
      if (!focused) editToolHide();
      hideToolbar();
      lineBtnHide();
    });
  // The grip stands beside a line of the document as it was laid out: a scroll takes it away.
  scrollConn_ = QObject::connect(&controller()->scrollController, &VxeScrollController::changed,
                                 [this] { lineBtnHide(); });
  // The toolbar waits for the clipboard's status before it shows: it must be known from the
  // start and follow every change.
  clipConn_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
    if (readClipboardStatus() && selectToolbar_) buildSelectToolbar();
  });
  readClipboardStatus();
}

VxeSelectionOverlay::~VxeSelectionOverlay() {
  QObject::disconnect(scopeConn_);
  QObject::disconnect(focusConn_);
  QObject::disconnect(scrollConn_);
  QObject::disconnect(clipConn_);
  pressTimer_.reset();
  hideToolbar();
  editToolHide();
  lineBtnHide();
  removePenLayer();
  scope_->selectionKey.detach(this);
}

VxeController *VxeSelectionOverlay::controller() const {
  return scope_->controller();
}

QRectF VxeSelectionOverlay::globalRect() const {
  if (!host()) return {};
  return QRectF(host()->mapToGlobal(localToHost({})), size());
}

void VxeSelectionOverlay::handleEvent(const PointerEvent &e) {
  // Hovers and cancels over the document reach the pen layer also while it takes no pointers
  // (a cancel still ends its stroke or erases); while it takes them it has its own.
  if (pen_ && !pen_->catching() && (e.kind == PointerKind::hover || e.kind == PointerKind::cancel))
    pen_->handleEvent(e.at(pen_->localToHost({})));
  if (!host() || handleDrag_) {
    if (e.kind == PointerKind::up || e.kind == PointerKind::cancel) handleDrag_ = false;
    return;
  }
  const QPointF global = host()->mapToGlobal(e.position);
  switch (e.kind) {
    case PointerKind::down:
      return pointerDown(e, global);
    case PointerKind::move:
      return pointerMove(global);
    case PointerKind::up:
      return pointerUp(e);
    case PointerKind::cancel:
      pressTimer_.reset();
      movePos_.reset();
      return;
    default:
      return;
  }
}

void VxeSelectionOverlay::pointerDown(const PointerEvent &e, QPointF global) {
  editToolHide();
  if (PreventEditClick::ignoresPress(e.timeStampUs)) return;
  downPos_ = global;
  downButtons_ = int(e.buttons.toInt());
  if (downButtons_ == Qt::LeftButton) return handleTap(true);
  if (downButtons_ != Qt::RightButton) return;
  // The caret goes to the point twice, so the second placement is a tap on the caret just made.
  lastTapTime_.reset();
  handleTap(false);
  lastTapTime_.reset();
  handleTap(false);
  lastTapTime_.reset();
  pressTimer_ = std::make_unique<CoTimer>();
  pressTimer_->setSingleShot(true);
  QObject::connect(pressTimer_.get(), &CoTimer::timeout, pressTimer_.get(), [this] {
    pressPos_ = downPos_;
    if (secondaryLongPress()) downButtons_ = -10;
  });
  pressTimer_->start(kLongPressMs);
}

void VxeSelectionOverlay::pointerMove(QPointF global) {
  movePos_ = global;
  if (pressTimer_ && downPos_) {
    const QPointF d = global - *downPos_;
    if (QPointF::dotProduct(d, d) > kLongPressSlopSquared) pressTimer_.reset();
  }
}

void VxeSelectionOverlay::pointerUp(const PointerEvent &e) {
  pressTimer_.reset();
  movePos_.reset();
  if (PreventEditClick::ignoresPress(e.timeStampUs)) return;
  if (downButtons_ == -10) return;
  if (downButtons_ == Qt::RightButton || !controller()->selection().isCollapsed()) editToolShow();
}

void VxeSelectionOverlay::handleTap(bool allowRangeSel) {
  VxeController *c = controller();
  if (!c->docGestures || !c->pointerOn) return;
  controlDrag = false;
  c->onTap();
  const qint64 now = CoClock::nowMs();
  const bool wordLongAgo = !lastWordTime_ || now - *lastWordTime_ >= kTripleTapMs;
  if (wordLongAgo) {
    if (lastTapTime_ && now - *lastTapTime_ < kDoubleTapMs && near(downPos_, lastTapPos_)) {
      lastWordTime_ = now;
      pressPos_ = downPos_;
      return selectWord();
    }
  } else if (near(downPos_, lastTapPos_)) {
    return selectLine();
  }
  lastTapTime_ = now;
  lastTapPos_ = downPos_;
  placeCursor(*downPos_, allowRangeSel);
}

void VxeSelectionOverlay::placeCursor(QPointF point, bool allowRangeSel) {
  VxeController *c = controller();
  const std::optional<TextPosition> at = getTextOffset(this, point, 0);
  if (!at) return kOverlayLog.d(QStringLiteral("edit: no editable click"));
  const TextSelection caret = TextSelection::collapsed(at->offset, at->affinity);
  if (allowRangeSel && c->keyStatus.shift)
    return c->updateSelection(TextSelection{c->selection().base, at->offset, at->affinity, false});
  // A second placement on the same caret toggles the selection toolbar, which only the touch
  // interface shows; the mouse interface only keeps the toggle's state.
  if (caretToggle_ && lastCaret_ == caret) {
    caretToggle_ = false;
    if (!selectToolbar_) {
      if (c->interfaceMode == InterfaceMode::touch) {
        showSelectToolbar();
        toolbarSelection_ = caret;
      }
    } else {
      hideToolbar();
    }
  } else {
    caretToggle_ = true;
  }
  lastCaret_ = caret;
  if (FocusNode *node = scope_->focusNode(); node && host()) node->requestFocus(host());
  c->updateSelection(caret);
}

void VxeSelectionOverlay::preventHideKeybordByScroll() {
  lastTapTime_ = CoClock::nowMs();
}

void VxeSelectionOverlay::selectWord() {
  wordPos_ = pressPos_;
  pressPos_.reset();
  if (!wordPos_ || !host()) return;
  const QPointF hostPoint = host()->mapFromGlobal(*wordPos_);
  RenderEditableProxyBox *proxy = _getEditableBox(host()->hitTest(hostPoint));
  if (!proxy) return;
  const TextRange word = proxy->getWordBoundary(proxy->getPositionForOffset(proxy->hostToLocal(hostPoint)));
  controller()->updateSelection(TextSelection{word.start, word.end});
}

void VxeSelectionOverlay::selectLine() {
  if (!wordPos_ || !host()) return;
  const QPointF hostPoint = host()->mapFromGlobal(*wordPos_);
  wordPos_.reset();
  RenderEditableProxyBox *proxy = _getEditableBox(host()->hitTest(hostPoint));
  VxeLine *line = proxy ? proxy->line() : nullptr;
  if (!line) return;
  const int start = line->docOffset();
  controller()->updateSelection(TextSelection{start, start + line->length()});
}

bool VxeSelectionOverlay::secondaryLongPress() {
  if (!pressPos_) return false;
  // A copy: opening a panel may add or drop floating objects.
  const std::vector<VxeWidgetState *> states = controller()->floatingStates;
  for (VxeWidgetState *s : states) {
    RenderBox *box = s->renderBox();
    if (!box || !box->host()) continue;
    const QPointF topLeft = box->host()->mapToGlobal(box->localToHost({}));
    const QRectF r(topLeft, box->size());
    if (pressPos_->x() >= r.left() && pressPos_->x() <= r.right() && pressPos_->y() >= r.top() &&
        pressPos_->y() <= r.bottom()) {
      s->doSecondaryLongPress();
      return true;
    }
  }
  return false;
}

bool VxeSelectionOverlay::copyEnabled() const {
  return scope_->editMode().canSelect && !controller()->selection().isCollapsed();
}
bool VxeSelectionOverlay::cutEnabled() const {
  return scope_->editMode().canEdit && !controller()->selection().isCollapsed();
}
bool VxeSelectionOverlay::pasteEnabled() const {
  return scope_->editMode().canEdit;
}
bool VxeSelectionOverlay::selectAllEnabled() const {
  return scope_->editMode().canSelect;
}

void VxeSelectionOverlay::editToolShow() {
  VxeController *c = controller();
  if (!c->editToolUse || !scope_->editMode().canEdit || editToolShown()) return;
  VxeLine *focusLine = c->focus().line;
  if (!focusLine || focusLine->isEndLine()) return;
  editToolOffset_ = c->selection().extent;
  if (!VxeTunnel::g().useToolbarPanel()) {
    if (!scope_->toolbarBuilder) scope_->init();
    if (host()) {
      editTool_ = std::make_unique<VxeToolbar>(scope_, scope_->toolbarBuilder.get(),
                                               c->interfaceMode == InterfaceMode::mouse, host());
      editTool_->setFixedWidth(kToolbarWidth);
      editFade_ =
          new VxeEditToolFade(editTool_.get(), [this](bool hovered) { return editToolInUse(hovered); });
      // A press anywhere else ends it, also one that takes no focus from the editor.
      new OutsidePress(editTool_.get(), [this] { editToolHide(); });
      placeEditTool();
      editTool_->show();
    }
  } else {
    VxeTunnel::g().showToolbarPanel(true);
  }
  c->onToolbarShowFromEditor(true);
}

QWidget *VxeSelectionOverlay::editToolWidget() const {
  return editTool_.get();
}

std::optional<double> VxeSelectionOverlay::editToolOpacity() const {
  if (!editTool_ || !editFade_) return std::nullopt;
  return editFade_->opacity();
}

bool VxeSelectionOverlay::editToolInUse(bool hovered) const {
  if (hovered) return true;
  VxeController *c = controller();
  VxeLine *hover = c && c->doc ? c->doc->hoverLine : nullptr;
  if (!hover) {
    const auto *view = dynamic_cast<const VxeEditableText *>(scope_->textKey.current());
    return view && view->pointerInside();
  }
  // The toolbar stands above the caret's line, over the line before it.
  VxeLine *focus = c->focus().line;
  return focus == hover || focus == hover->lineNext(true, true);
}

void VxeSelectionOverlay::editToolHide() {
  VxeTunnel::g().showToolbarPanel(false);
  if (editTool_) {
    // The toolbar may be the one whose button asked for the hide: it goes after the event.
    editTool_->hide();
    editTool_.release()->deleteLater();
  }
  if (VxeController *c = controller()) c->onToolbarShowFromEditor(false);
}

void VxeSelectionOverlay::placeEditTool() {
  VxeController *c = controller();
  // Above the selection's first line, or below its last: never over the text it acts on (a
  // selection dragged downwards ends under the lines it selected).
  const TextSelection &sel = c->selection();
  RenderEditableProxyBox *first = scope_->renderContext.boxForTextOffset(sel.start());
  RenderEditableProxyBox *last = scope_->renderContext.boxForTextOffset(sel.end());
  if (!editTool_ || !first || first->host() != host()) return;
  if (!last || last->host() != host()) last = first;
  const QPointF top = first->localToHost({});
  const int height = toolbarRowCount() * toolbarRowHeight();
  const bool nearTop = top.y() - localToHost({}).y() < 50 && !c->editToolAbove;
  const bool preferBelow = c->operMode == VxeOperMode::single || nearTop;
  const qreal aboveY = top.y() - (height + 7);
  const qreal belowY = last->localToHost({}).y() + last->size().height() + 5;
  // The toolbar is a child of the view it floats in, which cuts off what reaches outside it: it
  // takes the other side of the selection when its own has no room (above a note's first line),
  // and is kept inside the view when neither side has room.
  const QSize room = host()->size();
  auto fits = [&](qreal y) { return y >= 0 && y + height <= room.height(); };
  qreal y = preferBelow ? belowY : aboveY;
  if (!fits(y) && fits(preferBelow ? aboveY : belowY)) y = preferBelow ? aboveY : belowY;
  y = std::clamp<qreal>(y, 0, std::max(0, room.height() - height));
  const qreal x = std::clamp<qreal>(top.x(), 0, std::max(0, room.width() - kToolbarWidth));
  editToolAnchor_ = sel.start();
  editToolFromLine_ = QPointF(x, y) - top;
  editTool_->move(QPoint(qRound(x), qRound(y)));
}

void VxeSelectionOverlay::followEditTool() {
  if (!editTool_) return;
  RenderEditableProxyBox *line = scope_->renderContext.boxForTextOffset(editToolAnchor_);
  if (!line || line->host() != host()) return editTool_->hide();
  editTool_->move((line->localToHost({}) + editToolFromLine_).toPoint());
  editTool_->show();
}

bool VxeSelectionOverlay::shouldHideControls() const {
  const VxeEditMode &mode = scope_->editMode();
  const TextSelection &s = controller()->selection();
  if (!mode.canSelect) return true;
  if (!mode.canEdit) return s.isCollapsed();
  FocusNode *node = scope_->focusNode();
  return !(!s.isCollapsed() && node && node->hasFocus());
}

QWidget *VxeSelectionOverlay::selectToolbar() const {
  return selectToolbar_.get();
}

void VxeSelectionOverlay::showSelectToolbar() {
  if (controller()->interfaceMode != InterfaceMode::touch || !host()) return;
  toolbarFade_->setValue(0);
  readClipboardStatus();
  buildSelectToolbar();
  toolbarFade_->forward();
}

std::optional<double> VxeSelectionOverlay::selectToolbarOpacity() const {
  auto *effect =
      selectToolbar_ ? qobject_cast<QGraphicsOpacityEffect *>(selectToolbar_->graphicsEffect()) : nullptr;
  if (!effect) return std::nullopt;
  return effect->opacity();
}

void VxeSelectionOverlay::hideToolbar() {
  caretToggle_ = false;
  // A button of it may be what asked: it goes after the event. Hiding it can move the focus,
  // which comes back here: it is taken off the overlay first.
  if (QWidget *toolbar = selectToolbar_.release()) {
    toolbar->hide();
    toolbar->deleteLater();
  }
}

void VxeSelectionOverlay::performLayout() {
  child(0)->layout(constraints());
  child(0)->setOffset({0, 0});
  setSize(child(0)->size());
  for (VxeSelectionHandle *h : {startHandle_, endHandle_}) h->layout(BoxConstraints::tight({48, 48}));
  placeHandles();
  for (VxeStackItem *item : stackItems_) {
    item->layout(BoxConstraints::loose(size()));
    item->setOffset({0, 0});
  }
  postits_->layout(BoxConstraints::tight(size()));
  postits_->setOffset({0, 0});
  syncPenLayer();
  if (pen_) {
    pen_->layout(BoxConstraints::tight(size()));
    pen_->setOffset({0, 0});
    penBar_->layout(BoxConstraints::loose(size()));
    penBar_->setOffset({size().width() - kPenToolbarInset - penBar_->size().width(), kPenToolbarInset});
  }
}

void VxeSelectionOverlay::syncPenLayer() {
  VxeController *c = controller();
  const bool wanted = c && c->operMode != VxeOperMode::single && scrolls_ && VxeTunnel::g().isDev();
  if (wanted == (pen_ != nullptr)) return;
  if (!wanted) return removePenLayer();
  // The strokes live in the layer's state, which stays as long as the layer is placed.
  auto state = std::make_shared<PenWidgetState>([this](bool on) {
    if (VxeController *ctl = controller()) ctl->pointerOn = on;
  });
  pen_ = addChild(std::make_unique<PenWidget>(state));
  penBar_ = addChild(std::make_unique<PenToolbar>(state, [this] { markNeedsLayout(); }));
}

void VxeSelectionOverlay::removePenLayer() {
  if (!pen_) return;
  removeChild(penBar_);
  removeChild(pen_);
  pen_ = nullptr;
  penBar_ = nullptr;
  // A layer that drew with the mouse leaves the document its pointer selection.
  if (VxeController *c = controller()) c->pointerOn = true;
}

void VxeSelectionOverlay::paint(QPainter &p, QPointF offset) {
  // The lines may have moved (a scroll) since the layout: the handles, the grip and the edit
  // toolbar follow them.
  placeHandles();
  if (lineBtn_ && !lineBtn_->dragging()) lineBtn_->place();
  followEditTool();
  // The overlay's area clips what stands over the document (a pinned header wider than it).
  p.save();
  p.setClipRect(QRectF(offset, size()), Qt::IntersectClip);
  RenderProxyBox::paint(p, offset);
  p.restore();
}

// ---------------------------------------------------------------- the line button

void VxeSelectionOverlay::lineBtnRefresh() {
  if (controlDrag) return;
  lineBtnHide();
  VxeController *c = controller();
  VxeLine *line = c ? c->doc->hoverLine : nullptr;
  if (!line || !host() || !scope_->editMode().canEdit || c->operMode == VxeOperMode::single ||
      line->isEndLine())
    return;
  lineBtn_ = std::make_unique<VxeLineButton>(this, line);
  lineBtn_->place();
}

void VxeSelectionOverlay::lineBtnHide() {
  if (!lineBtn_) return;
  if (lineBtn_->dragging()) {
    // Its drag runs the event loop with the grip as its source: it goes when the drag is over.
    lineBtn_->hide();
    lineBtn_.release()->deleteLater();
    return;
  }
  lineBtn_.reset();
}

// ---------------------------------------------------------------- stack items

void VxeSelectionOverlay::stackItemAdd(std::unique_ptr<VxeStackItem> item) {
  Q_ASSERT(item && !stackItemGet(item->id()));
  // Below the post-its and the pen layer, above the items added before.
  const auto &kids = children();
  const auto at = std::find_if(kids.begin(), kids.end(), [&](const auto &k) { return k.get() == postits_; });
  stackItems_.push_back(static_cast<VxeStackItem *>(insertChild(std::move(item), size_t(at - kids.begin()))));
  markNeedsLayout();
}

VxeStackItem *VxeSelectionOverlay::stackItemGet(const QString &id) const {
  for (VxeStackItem *item : stackItems_)
    if (item->id() == id) return item;
  return nullptr;
}

void VxeSelectionOverlay::stackItemRemove(const QString &id) {
  VxeStackItem *item = stackItemGet(id);
  if (!item) return;
  std::erase(stackItems_, item);
  removeChild(item);
  markNeedsLayout();
}

void VxeSelectionOverlay::placeHandles() {
  VxeController *c = controller();
  const TextSelection s = c ? c->selection() : TextSelection{};
  const bool show = c && c->interfaceMode == InterfaceMode::touch && !shouldHideControls();
  RenderEditableProxyBox *first = show ? scope_->renderContext.boxForTextOffset(s.start()) : nullptr;
  RenderEditableProxyBox *last = show ? scope_->renderContext.boxForTextOffset(s.end()) : nullptr;
  auto pointOf = [&](RenderEditableProxyBox *proxy, bool atEnd) -> std::optional<QPointF> {
    if (!proxy || proxy->host() != host()) return std::nullopt;
    const std::vector<TextBox> boxes = proxy->getEndpointsForSelection(TextSelection{s.start(), s.end()});
    if (boxes.empty()) return std::nullopt;
    const QPointF local = atEnd ? boxes.back().rect.bottomRight() : boxes.front().rect.bottomLeft();
    const QPointF clamped(std::clamp(local.x(), 0.0, proxy->size().width()),
                          std::clamp(local.y(), 0.0, proxy->size().height()));
    return proxy->localToHost(clamped) - localToHost({});
  };
  startHandle_->place(pointOf(first, false));
  endHandle_->place(pointOf(last, true));
}

void VxeSelectionOverlay::correctSelectToolbar() {
  VxeController *c = controller();
  if (!c || c->interfaceMode != InterfaceMode::touch || !host()) return;
  markNeedsPaint();  // the handles follow the selection
  const TextSelection s = c->selection();
  if (selectToolbar_ && toolbarSelection_ == s) return buildSelectToolbar();
  if (selectToolbar_ && shouldHideControls()) return hideToolbar();
  if (s.isCollapsed() && selectToolbar_) hideToolbar();
  if (selectToolbar_) return buildSelectToolbar();
  if (!s.isCollapsed()) showSelectToolbar();
}

bool VxeSelectionOverlay::readClipboardStatus() {
  if (!scope_->editMode().canEdit) return false;
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  const bool pasteable = data && (data->hasText() || data->hasHtml() || data->hasImage());
  if (clipboardPasteable == pasteable) return false;
  clipboardPasteable = pasteable;
  return true;
}

void VxeSelectionOverlay::buildSelectToolbar() {
  VxeController *c = controller();
  MyTextSelectionControls &controls = myTextSelectionControls();
  controls.controller = c;
  const TextSelection s = c->selection();
  RenderEditableProxyBox *proxy = scope_->renderContext.boxForTextOffset(s.base);
  std::optional<std::vector<VxeSelectionButton>> buttons = controls.buttons(*this, clipboardPasteable);
  const std::vector<TextBox> boxes =
      proxy ? proxy->getEndpointsForSelection(TextSelection{s.start(), s.end()}) : std::vector<TextBox>{};
  if (!proxy || !buttons || boxes.empty() || proxy->host() != host()) {
    if (selectToolbar_) selectToolbar_->hide();
    return;
  }
  auto bar = std::make_unique<QWidget>(host());
  auto *row = new QHBoxLayout(bar.get());
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const bool dark = isDarkPalette(host()->palette());
  for (const VxeSelectionButton &b : *buttons) {
    auto *button = new QPushButton(b.label, bar.get());
    button->setMinimumSize(48, 48);
    button->setFlat(true);
    button->setStyleSheet(dark ? "background: white; color: black; border: none; padding: 0 9.5px"
                               : "background: rgba(0,0,0,222); color: white; border: none; padding: 0 9.5px");
    const VxeAction action = b.action;
    QObject::connect(button, &QPushButton::clicked, button, [this, action] {
      myTextSelectionControls().press(action, *this, controller()->textContext());
    });
    row->addWidget(button);
  }
  bar->adjustSize();
  auto *fade = new QGraphicsOpacityEffect(bar.get());
  fade->setOpacity(toolbarFade_->value());
  bar->setGraphicsEffect(fade);
  const qreal h = proxy->getFullHeightForCaret(TextPosition{0});
  const QRectF region(host()->mapToGlobal(proxy->localToHost({})), proxy->size());
  const QRectF first = boxes.front().rect, last = boxes.back().rect;
  const QPointF mid = boxes.size() == 1
                          ? QPointF((first.left() + first.right()) / 2, first.bottom() - h)
                          : QPointF((first.left() + boxes[1].rect.left()) / 2, first.bottom() - h);
  const QPointF p0 = boxes.size() == 1 ? QPointF(first.left(), h) : first.bottomLeft();
  const QPointF p1 = boxes.size() == 1 ? p0 : last.bottomRight();
  const QRect screen = host()->screen() ? host()->screen()->geometry() : QRect(0, 0, 10000, 10000);
  const QPointF at = MyTextSelectionControls::toolbarPosition(region, h, mid, p0, p1, screen.top(),
                                                              screen.left() + screen.width(), bar->size());
  bar->move(host()->mapFromGlobal(at).toPoint());
  bar->show();
  // The old bar may be the one whose button is being clicked (a copy changes the clipboard, a
  // select all the selection): it goes after the event.
  if (selectToolbar_) {
    selectToolbar_->hide();
    selectToolbar_.release()->deleteLater();
  }
  selectToolbar_ = std::move(bar);
}
