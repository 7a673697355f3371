#include "vxedit/views/editable_text.h"
#include "vxedit/blocks/block_views.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <typeinfo>

#include "coui/co_animation.h"
#include "coui/co_padding.h"
#include "coui/co_scrollbar.h"
#include "coui/cu.h"
#include "coui/wheel_accel.h"
#include "render/layout_count.h"
#include "render/render_proxy.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/items/click_guard.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/overlay/hit_search.h"
#include "vxedit/overlay/selection_overlay.h"
#include "vxedit/theme/theme_data.h"
#include "vxedit/theme/vxe_theme.h"
#include "vxedit/views/comment_area.h"
#include "vxedit/views/gap.h"
#include "vxedit/views/group.h"
#include "vxedit/views/lazy_display.h"
#include "vxedit/views/line_place.h"
#include "vxedit/views/line_view.h"

namespace {
VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

RenderBox *viewBox(const VxeLineKey &key) {
  VxeLineViewState *s = key.current();
  return s ? s->renderBox() : nullptr;
}

void refresh(const VxeLineKey &key) {
  if (VxeLineViewState *s = key.current()) s->uiRefresh();
}
}  // namespace

// The scrolled content: the top margin, the document column in its band, the bottom margin.
// It takes the drags that select text (translucent: the boxes beneath see the pointer too).
class VxeEditableText::Body : public RenderBox {
 public:
  explicit Body(VxeEditableText *view) : view_(view) {
    setHitBehavior(HitBehavior::translucent);
    insertChild(std::make_unique<RenderVxeGap>(std::nullopt, kTopMargin, 0, 5));
    // The document in its band. The margins beside it are the band's padding, so that a press
    // there is searched again inside the band, at the same height.
    insertChild(std::make_unique<CoPadding>(EdgeInsets::all(0), std::nullopt, std::make_unique<RenderBox>()));
    insertChild(
        std::make_unique<RenderVxeGap>(std::nullopt, view->options().noScroll ? 0 : kBottomMargin, 0, -5));
  }
  void setDocument(std::unique_ptr<RenderBox> doc) {
    bandBox()->setChild(doc ? std::move(doc) : std::make_unique<RenderBox>());
    markNeedsLayout();
  }
  RenderBox *document() const { return bandBox()->child(); }
  /// The comment column beside the document (none: no column).
  void setAside(std::unique_ptr<RenderBox> aside) {
    if (children().size() > 3) removeChild(child(3));
    if (aside) insertChild(std::move(aside));
    markNeedsLayout();
  }
  RenderBox *aside() const { return children().size() > 3 ? child(3) : nullptr; }

  void handleEvent(const PointerEvent &e) override {
    const QPointF global = view_->host()->mapToGlobal(e.position);
    switch (e.kind) {
      case PointerKind::down:
        if (!(e.buttons & Qt::LeftButton)) return;
        downAt_ = global;
        moved_ = false;
        view_->controller()->onTap();
        view_->dragSelect().start(global, e.timeStampUs);
        break;
      case PointerKind::move:
        if (!downAt_) return;
        moved_ = moved_ || QLineF(*downAt_, global).length() >= DragSelect::kDeadZonePx;
        view_->dragSelect().update(global, e.timeStampUs);
        break;
      case PointerKind::up:
      case PointerKind::cancel:
        if (!downAt_) return;
        view_->dragSelect().end();
        // A press that never moved places the caret (unless another control took it), where no
        // selection overlay places carets at the press.
        if (e.kind == PointerKind::up && !moved_ && !PreventEditClick::ignoresPress(e.timeStampUs) &&
            !view_->controller()->selOverlay())
          view_->selectPositionAt(*downAt_, std::nullopt);
        downAt_.reset();
        break;
      default:
        break;
    }
  }

 protected:
  void performLayout() override {
    const qreal w = constraints().maxWidth;
    const DocBand band = view_->band();
    child(0)->layout(BoxConstraints{w, w, 0, kInfinity});
    child(0)->setOffset({0, 0});
    qreal y = child(0)->size().height();
    const qreal right = std::max<qreal>(0, w - (aside() ? kCommentWidth : 0) - band.left - band.width);
    bandBox()->setPadding(EdgeInsets::ltrb(band.left, 0, right, 0));
    bandBox()->layout(
        BoxConstraints{band.left + band.width + right, band.left + band.width + right, 0, kInfinity});
    bandBox()->setOffset({0, y});
    // The comments are placed against the document's laid-out lines, so they come after it.
    qreal asideH = 0;
    if (RenderBox *a = aside()) {
      a->layout(BoxConstraints{kCommentWidth, kCommentWidth, 0, kInfinity});
      a->setOffset({w - kCommentWidth, y});
      asideH = a->size().height();
    }
    y += std::max(bandBox()->size().height(), asideH);
    child(2)->layout(BoxConstraints{w, w, 0, kInfinity});
    child(2)->setOffset({0, y});
    y += child(2)->size().height();
    setSize(constraints().constrain({w, y}));
  }

 private:
  CoPadding *bandBox() const { return static_cast<CoPadding *>(child(1)); }
  VxeEditableText *view_;
  std::optional<QPointF> downAt_;
  bool moved_ = false;
};

// Around the whole view: the text cursor (a web page's note keeps the cursor of what is under
// the pointer), whether the pointer is inside, and the hover line cleared when it leaves.
class VxeEditableText::TextRegion : public RenderProxyBox {
 public:
  TextRegion(VxeEditableText *view, std::unique_ptr<RenderBox> child)
      : RenderProxyBox(std::move(child)), view_(view) {
    setHitBehavior(HitBehavior::translucent);
  }
  bool tracksHover() const override { return true; }
  std::optional<Qt::CursorShape> cursor() const override {
    if (view_->controller()->isWebPage) return std::nullopt;
    return Qt::IBeamCursor;
  }
  void handleEvent(const PointerEvent &e) override {
    if (e.kind == PointerKind::enter) view_->pointerInside_ = true;
    if (e.kind != PointerKind::exit) return;
    view_->pointerInside_ = false;
    VxeController *c = view_->controller();
    if (VxeOverlayView *overlay = c->selOverlay(); overlay && overlay->controlDrag) return;
    auto *hovered = static_cast<VxeLineUi *>(c->doc->hoverLine);
    c->hoverSet(nullptr);
    if (hovered) refresh(hovered->paraKey);
  }

 private:
  VxeEditableText *view_;
};

VxeEditableText::VxeEditableText(VxeScope *scope, Options options, DocumentBuilder builder, QWidget *parent)
    : QAbstractScrollArea(parent), scope_(scope), options_(std::move(options)), builder_(std::move(builder)) {
  focus_ = scope->focusNode();
  Q_ASSERT_X(focus_, "VxeEditableText", "the scope of a document view has a focus node");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  host_ = new RenderHost;
  setViewport(host_);
  // Qt makes the area the viewport's focus proxy, so keys and the input method would go to the
  // area; the render host takes them (its focus node is the editor's), and the area hands its
  // focus on to it.
  host_->setFocusProxy(nullptr);
  setFocusProxy(host_);
  VxeController *c = controller();

  input_ =
      std::make_unique<InputConnectionController>(InputConnectionController::toController(c), c->useVx, c);
  input_->onPreeditChanged = [this] { host_->scheduleFrame(); };
  scope_->setInputConnection(input_.get());
  drag_ = std::make_unique<DragSelect>(DragSelect::Hooks{
      .docGestures = [this] { return controller()->docGestures && controller()->pointerOn; },
      .ignoresStart = [](qint64 s) { return PreventEditClick::ignoresPress(s); },
      .ignoresUpdate = [](qint64 s) { return PreventEditClick::ignoresDragUpdate(s); },
      .focus =
          [this] {
            if (!focus_->hasFocus()) {
              host_->setFocus(Qt::MouseFocusReason);
              focus_->requestFocus(host_);
            }
          },
      .selectPositionAt = [this](std::optional<QPointF> from,
                                 std::optional<QPointF> to) { selectPositionAt(from, to); },
      .onError = [](const std::exception &e) { cuDevE("onDragSelectionUpdate", std::nullopt, e); },
  });

  auto scroll = std::make_unique<VxeScrollView>(std::make_unique<Body>(this));
  scroll_ = scroll.get();
  scroll_->onMetrics = [this](qreal content, qreal view) { syncBar(content, view); };
  c->scrollController.attach(scroll_);
  c->listKey.attach(scroll_);
  scroll_->onScroll = [this](qreal offset) {
    if (verticalScrollBar()->value() != qRound(offset)) verticalScrollBar()->setValue(qRound(offset));
    controller()->scrollController.scrolled();
    // A burst of scroll notifications makes one visibility pass, before the next frame paints.
    requestShowUpdate();
  };
  host_->setRoot(std::make_unique<VxeSelectionOverlay>(
      scope_, std::make_unique<TextRegion>(this, std::move(scroll)), !options_.noScroll));
  host_->setAfterLayout([this] { return afterLayout(); });
  if (options_.noScroll) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    // A one-line field keeps Qt's own bar, shown while there is something to scroll (Qt's bar has
    // no fading: a web page's note shows it the same way); a document has the overlay bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (c->operMode != VxeOperMode::single) {
      CoScrollbar::Options o;
      o.thumbVisibility = !c->isWebPage;
      o.onPaint = [this](QPainter &p, QSizeF size, const CoScrollbar &) {
        for (const ScrollMark &m : scrollbarMarksFor(size)) p.fillRect(m.rect, m.color);
      };
      o.onScrollEvent = [this](const CoScrollMetrics &m) { controller()->onCoScrollEvent(m); };
      bar_ = new CoScrollbar(this, Qt::Vertical, o);
    }
    wheelAccel(this, VxeTunnel::g().wheelAccel());
  }

  focus_->onKey = [this](QKeyEvent *e) { return onKey(e); };
  focus_->onInputMethod = [this](QInputMethodEvent *e) { input_->inputMethodEvent(e); };
  focus_->onInputMethodQuery = [this](Qt::InputMethodQuery q) {
    return input_->inputMethodQuery(q, caretRect());
  };
  focus_->onFocusChange = [this](bool f) { onFocusChange(f); };
  host_->setAttribute(Qt::WA_InputMethodEnabled);
  host_->setFocusPolicy(Qt::StrongFocus);
  focus_->requestFocus(host_);

  if (c->useVx && Vx::g())
    vxKey_ = Vx::g()->keyNotiAdd(focus_, [this](const VxRawKeyEvent &e) { onRawKey(e); });
  // While native key capture is on, the window plug-in keeps this host's key and input-method
  // events to itself: they travel the channel instead.
  if (c->useVx) host_->setProperty("vxNativeKeys", true);
  remoteConn_ = c->remoteValueNoti.addListener([this](const bool &reuse) { remoteValueRequest(reuse); });
  connect(c, &VxeController::changed, this, [this] {
    VxeController *ctl = controller();
    if (scope_->editMode().canEdit && ctl->lastSource == ChangeSource::local && !focus_->hasFocus())
      focus_->requestFocus(host_);
    scope_->cursorTimer.startOrStop(focus_, ctl->selection().isCollapsed());
    if (ctl->highlight != highlightShown_) highlightRefresh();
  });
  scope_->textKey.attach(this);
  if (options_.autofocus && scope_->editMode().canEdit && !autofocusDone_) {
    c->tapped = true;
    autofocusDone_ = true;
    host_->setFocus(Qt::OtherFocusReason);
  }
  initialOffset_ = c->scrollController.initialScrollOffset;
  rebuild();
}

VxeEditableText::~VxeEditableText() {
  // The scope's focus node (it outlives this view) lets go and the tree goes first, while what
  // their callbacks and boxes reach (the input connection, the render context, this view) still
  // exists: unfocusing notifies the node's listeners, and line boxes leave the render context as
  // they go.
  focus_->onFocusChange = nullptr;
  focus_->onKey = nullptr;
  focus_->onInputMethod = nullptr;
  focus_->onInputMethodQuery = nullptr;
  focus_->unfocus();
  host_->setAfterLayout(nullptr);
  if (VxeController *c = controller()) {
    c->scrollController.detach(scroll_);
    c->listKey.detach(scroll_);
  }
  host_->setRoot(std::unique_ptr<RenderBox>());
  scroll_ = nullptr;
  scope_->textKey.detach(this);
  if (scope_->inputConnection() == input_.get()) scope_->setInputConnection(nullptr);
  if (VxeController *c = controller()) c->remoteValueNoti.removeListener(remoteConn_);
  if (vxKey_ && Vx::g()) Vx::g()->keyNotiRemove(vxKey_);
  input_->closeConnection();
  scope_->cursorTimer.stop();
  // The bar watches this area through an application event filter; ~QWidget still sends focus
  // events, which the bar would take for events of a scroll area that is no longer one.
  delete bar_;
  bar_ = nullptr;
}

void VxeEditableText::rebuild() {
  const VxeTheme *editorTheme = VxeTheme::of(this, true);
  controller()->theme = editorTheme ? editorTheme->data() : vxeHostTheme();
  auto *body = static_cast<Body *>(scroll_->content());
  body->setDocument(builder_ ? builder_(*this) : nullptr);
  VxeController *c = controller();
  body->setAside(c->commentShow && c->doc && c->doc->root()
                     ? preventEditClick(std::make_unique<CommentArea>(c->doc, &ui(c->doc->root())->groupKey,
                                                                      c, &scope_->commentKey))
                     : nullptr);
  // Opening a note paints what fits the view first; what lies below waits for the next frame.
  reachLater_ = true;
  requestShowUpdate();
}

bool VxeEditableText::lazyDisplay() const {
  return controller()->lazyDisplay();
}

void VxeEditableText::requestShowUpdate() {
  if (!lazyDisplay() || showPending_) return;
  showPending_ = true;
  host_->scheduleFrame();
}

bool VxeEditableText::afterLayout() {
  if (!showPending_) return false;
  showPending_ = false;
  if (!lazyDisplay()) return false;
  if (!doShowUpdate()) {
    if (reachLater_) {
      reachLater_ = false;
      host_->addPostFrameCallback([this] { requestShowUpdate(); });
    }
    return false;
  }
  // What it switched is laid out, and the pass runs again on the new sizes, until nothing moves.
  showPending_ = true;
  host_->scheduleFrame();
  return true;
}

DocBand VxeEditableText::band() const {
  const VxeController *c = controller();
  const qreal comments = c->commentShow ? kCommentWidth : 0;
  return docBandLayout(host_->width() - options_.padding.left() - options_.padding.right() - comments,
                       c->docWidth, c->docPadding, c->centered, options_.noScroll,
                       c->operMode == VxeOperMode::single);
}

bool VxeEditableText::doShowUpdate() {
  VxeLine *root = controller()->doc->root();
  auto *group = root ? dynamic_cast<LazyGroup *>(ui(root)->groupKey.current()) : nullptr;
  if (!group) return false;
  return LazyDisplay::showUpdate(*group, QRectF(host_->mapToGlobal(QPointF()), QSizeF(host_->size())),
                                 reachLater_ ? 0 : LazyDisplay::kReachPx, controller()->lazyHides());
}

// ---- focus, keys and input

void VxeEditableText::onFocusChange(bool focused) {
  // A composition ends with the focus, whatever asked for the connection.
  if (!focused) input_->cancelComposition();
  VxeController *c = controller();
  if (c->tapped) input_->openOrCloseConnection(focused, c->plainTextEditingValue(), options_.darkKeyboard);
  scope_->cursorTimer.startOrStop(focus_, c->selection().isCollapsed());
  if (keepAlive_ != wantKeepAlive()) {
    keepAlive_ = wantKeepAlive();
    emit keepAliveChanged(keepAlive_);
  }
}

bool VxeEditableText::wantKeepAlive() const {
  return focus_->hasFocus();
}

bool VxeEditableText::onKey(QKeyEvent *e) {
  if (input_->useVx()) return nativeInputActive;  // the key travels the native path
  if (e->type() == QEvent::KeyPress && e->key() == Qt::Key_Escape && input_->composing()) {
    input_->cancelComposition();
    return true;
  }
  if (controller()->handleKey(vxeKeyEventFromQt(*e))) return true;
  return input_->keyEvent(e);
}

void VxeEditableText::onRawKey(const VxRawKeyEvent &e) {
  constexpr int kVkEscape = 27;
  if (e.down && e.vk == kVkEscape && input_->composing()) {
    input_->cancelComposition();
    return;
  }
  controller()->handleKey(vxeKeyEventFromVx(e));
}

void VxeEditableText::scopeDoKeyboardShow(bool show) {
  VxeController *c = controller();
  if (show && (scope_->editMode().canEdit || scope_->editMode().canSelect))
    input_->openOrCloseConnection(focus_->hasFocus(), c->plainTextEditingValue(), options_.darkKeyboard);
  else if (!show)
    input_->closeConnection();
}

void VxeEditableText::remoteValueRequest(bool reuse) {
  if (!focus_->hasFocus()) return;
  const EditingValue v = reuse && lastPushed_ ? *lastPushed_ : controller()->plainTextEditingValue();
  input_->updateRemoteValue(v);
  lastPushed_ = v;
}

QRectF VxeEditableText::caretRect() const {
  const int at = controller()->selection().extent;
  RenderEditableProxyBox *box = scope_->renderContext.boxForTextOffset(at);
  if (!box) return {};
  const qreal h = box->getFullHeightForCaret(TextPosition{at - box->line()->docOffset()});
  const QPointF p = box->getOffsetForCaret(TextPosition{at}, CursorPainter::buildPrototype(h));
  return QRectF(box->localToHost(p), QSizeF(1, h));
}

// ---- pointer

void VxeEditableText::selectPositionAt(std::optional<QPointF> from, std::optional<QPointF> to) {
  VxeController *c = controller();
  // The hit search steps from decorations, gaps and cell padding to the nearest text, and
  // clamps a point outside the view into it (a drag past the edge selects to the nearest line).
  std::optional<TextPosition> anchor;
  if (from) {
    anchor = getTextOffset(scroll_, *from, 0);
    if (!anchor) return;
  }
  const int base = anchor ? anchor->offset : c->selection().base;
  if (!to) {
    c->updateSelection(TextSelection::collapsed(base, anchor ? anchor->affinity : c->selection().affinity));
    return;
  }
  const std::optional<TextPosition> end = getTextOffset(scroll_, *to, 0);
  if (!end) return;
  c->updateSelection(TextSelection{base, end->offset, end->affinity, false});
}

bool VxeEditableText::viewportEvent(QEvent *e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Resize:
      requestShowUpdate();
      return false;
    case QEvent::Paint:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
      return false;  // the render host's own: it paints, lays out and takes input itself
    default:
      return QAbstractScrollArea::viewportEvent(e);
  }
}

// ---- scrolling

void VxeEditableText::wheelEvent(QWheelEvent *e) {
  // The area's own wheel scrolling moves only while the acceleration lets user scrolling in (it
  // handles the viewport's wheel itself).
  if (!physics_.shouldAcceptUserOffset()) return e->ignore();
  QAbstractScrollArea::wheelEvent(e);
}

void VxeEditableText::scrollContentsBy(int, int) {
  const int v = verticalScrollBar()->value();
  if (qRound(scroll_->setScrollOffset(v)) != v)
    verticalScrollBar()->setValue(qRound(scroll_->scrollOffset()));
}

void VxeEditableText::syncBar(qreal contentHeight, qreal viewHeight) {
  QScrollBar *b = verticalScrollBar();
  const int max = int(std::ceil(std::max<qreal>(0, contentHeight - viewHeight)));
  if (b->maximum() != max) b->setRange(0, max);
  if (b->pageStep() != int(viewHeight)) b->setPageStep(std::max(1, int(viewHeight)));
  if (initialOffset_) b->setValue(qRound(*std::exchange(initialOffset_, std::nullopt)));
}

double VxeEditableText::scrollOffset() const {
  return scroll_->scrollOffset();
}

void VxeEditableText::animateScrollTo(double offset, int ms) {
  auto *anim = new CoAnimation(ms, ms, this);
  const qreal from = scroll_->scrollOffset();
  connect(anim, &CoAnimation::changed, this, [this, anim, from, offset] {
    verticalScrollBar()->setValue(qRound(from + (offset - from) * anim->value()));
  });
  connect(anim, &CoAnimation::statusChanged, anim, [anim](CoAnimation::Status s) {
    if (s == CoAnimation::Status::completed) anim->deleteLater();
  });
  anim->forward();
}

namespace {

/// The document view's scroll window and bar, as bringIntoView asks them.
class ViewScrollPort : public VxeScrollPort {
 public:
  ViewScrollPort(VxeScrollView &scroll, QScrollBar &bar) : scroll_(scroll), bar_(bar) {}
  double offset() const override { return scroll_.scrollOffset(); }
  double viewportHeight() const override { return scroll_.size().height(); }
  double maxExtent() const override { return scroll_.maxScrollExtent(); }
  double offsetOf(const RenderBox *box) const override {
    return box->localToHost({}).y() - scroll_.localToHost({}).y() + scroll_.scrollOffset();
  }
  void jumpTo(double offset) override { bar_.setValue(qRound(offset)); }

 private:
  VxeScrollView &scroll_;
  QScrollBar &bar_;
};

}  // namespace

void VxeEditableText::bringIntoView(VxeLine *line, int docPos, int margin) {
  // The line's view keeps the caret's top in sight: y is that top inside the line's view.
  RenderEditableProxyBox *box = scope_->renderContext.boxForTextOffset(docPos);
  VxeLineViewState *lineView = ui(line)->lineKey.current();
  if (!box || !lineView || !lineView->renderBox()) return;
  const qreal h = box->getFullHeightForCaret(TextPosition{docPos - box->line()->docOffset()});
  const QPointF caret = box->getOffsetForCaret(TextPosition{docPos}, CursorPainter::buildPrototype(h));
  const qreal y = box->localToHost(caret).y() - lineView->renderBox()->localToHost({}).y();
  ViewScrollPort port(*scroll_, *verticalScrollBar());
  ::bringIntoView(*scope(), port, ui(line), y, margin);
}

// ---- the lines' views

void VxeEditableText::highlightRefresh() {
  // The lines' views paint the highlight they were built with: the built ones take the new one.
  highlightShown_ = controller()->highlight;
  if (VxeLine *root = controller()->doc ? controller()->doc->root() : nullptr)
    root->lineVisit([](VxeLine *line) {
      refresh(ui(line)->lineKey);
      return true;
    });
}

void VxeEditableText::paraRefresh(VxeLine *line) {
  refresh(ui(line)->paraKey);
}
void VxeEditableText::lineRefresh(VxeLine *line) {
  refresh(ui(line)->lineKey);
}
void VxeEditableText::groupRefresh(VxeLine *line) {
  refresh(ui(line)->groupKey);
  requestShowUpdate();
}
void VxeEditableText::blockRefresh(VxeLine *line) {
  if (ui(line)->blockKey) refresh(*ui(line)->blockKey);
}
void VxeEditableText::treeRepaint(VxeLine *firstChild) {
  ui(firstChild)->treeRepaintNotify();
}
void VxeEditableText::scrollbarRefresh() {
  if (bar_) bar_->update();
}
bool VxeEditableText::lineViewMounted(VxeLine *line) const {
  return viewBox(ui(line)->lineKey) != nullptr;
}
bool VxeEditableText::paraMounted(VxeLine *line) const {
  return viewBox(ui(line)->paraKey) != nullptr;
}

void VxeEditableText::groupShow(VxeLine *line) {
  // Every group from the top down to the line is shown: a built one rebuilds with its content,
  // one that stands in a run's empty box is built by the run at the next layout.
  std::vector<VxeLine *> chain;
  for (VxeLine *l = line; l && l->parent(); l = l->parent()) chain.push_back(l);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    VxeLineUi *l = ui(*it);
    if (l->groupShown) continue;
    if (auto *g = dynamic_cast<VxeGroup *>(l->groupKey.current())) {
      g->setShown(true);
      continue;
    }
    const auto &siblings = l->parent()->children();
    int first = l->parentIndex();
    while (first > 0 && siblings[first - 1]->isPara()) --first;
    if (auto *run = dynamic_cast<VxeGroupBlock *>(ui(siblings[first])->blockRowKey.current()))
      run->showAt(l->parentIndex() - first, true);
  }
}

std::vector<ScrollMark> VxeEditableText::scrollbarMarksFor(QSizeF barSize) const {
  const qreal viewH = host_->height();
  if (viewH != barSize.height())
    logger_.d(QString("boxH != size.height - %1, %2").arg(viewH).arg(barSize.height()));
  auto *doc = static_cast<VxeDocUi *>(controller()->doc);
  auto yOf = [this](VxeLine *l) {
    if (std::optional<qreal> top = lineTopInHost(ui(l), host_)) return *top + scroll_->scrollOffset();
    return ui(l)->getY();  // no view holds the line
  };
  VxeTunnel &t = VxeTunnel::g();
  const ScrollMarkHost host{typeid(t) != typeid(VxeTunnel), t.isDesignMode(), t.scrollModified(),
                            t.scrollInprogress()};
  const qreal thickness = bar_ ? bar_->thickness() : 8;
  const ScrollMarkBar bar{barSize.height(), scroll_->maxScrollExtent(), viewH,
                          bar_ ? bar_->barX(barSize) : barSize.width() - thickness, thickness};
  // The marks stay where they are until a marking changes or the content is laid out again: a
  // scroll repaints the bar with the marks it had.
  const MarkCache::Key key{doc->markingChanges(), renderLayoutsDone(), bar, host};
  if (!markCache_ || markCache_->key != key) {
    std::vector<ScrollMarkInput> marks;
    for (const MarkingLine &m : doc->markings) {
      if (!scrollMarkShown(m.type, host, doc->markingShowSet)) continue;
      try {
        marks.push_back({m.type, yOf(m.line)});
      } catch (const std::exception &e) {
        cuDevE("editableTextState", QStringLiteral("painter"), e);
      }
    }
    markCache_ = MarkCache{key, scrollbarMarks(marks, bar, host, doc->markingShowSet)};
  }
  std::vector<ScrollMark> out = markCache_->marks;
  if (VxeLine *f = controller()->getFocusLine().line)
    out.push_back(scrollbarFocusMark(yOf(f), bar, !out.empty()));
  return out;
}

VxeEditableText::DocumentBuilder vxeDocumentColumn() {
  return [](VxeEditableText &view) -> std::unique_ptr<RenderBox> {
    const VxeGroupEnv env{view.scope(), &view.renderContext(), view.options().noScroll, vxeParagraphViews(),
                          vxeBlockViews()};
    return std::make_unique<VxeGroup>(env, VxeGroupArgs{.line = ui(view.controller()->doc->root())});
  };
}
