#include "vxedit/lines/editable_box.h"

#include "render/focus_node.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/lines/paragraph.h"

namespace {

/// The first paragraph or editable proxy among the children of `box`, searching each child's
/// subtree in order when none is a direct child.
RenderEditableBox *findEditable(const RenderBox *box) {
  for (const auto &c : box->children())
    if (auto *e = dynamic_cast<RenderVxeParagraph *>(c.get()))
      return e;
    else if (auto *p = dynamic_cast<RenderEditableProxyBox *>(c.get()))
      return p;
  for (const auto &c : box->children())
    if (RenderEditableBox *e = findEditable(c.get())) return e;
  return nullptr;
}

}  // namespace

void CursorPainter::paint(QPainter &p, QPointF offset) const {
  if (!prototype) return;
  const VxeController *c = scope ? scope->controller() : nullptr;
  if (c && c->keyMode == VxeKeyMode::mindmap && !c->mindmapEdit) return;
  p.fillRect(prototype->translated(offset), color);
}

RenderEditableProxyBox::RenderEditableProxyBox(const VxeEditableArgs &a, std::unique_ptr<RenderBox> child)
    : RenderProxyBox(std::move(child)), cursor_(a.cursorColor, a.scope) {
  update(a);  // not attached yet: the setters only store
  Q_ASSERT(editable());
}

RenderEditableProxyBox::~RenderEditableProxyBox() {
  listen(false);
  if (renderContext_) renderContext_->removeBox(this);
}

void RenderEditableProxyBox::update(const VxeEditableArgs &a) {
  scope_ = a.scope;
  cursor_.scope = a.scope;
  line_ = a.line;
  start_ = a.start;
  len_ = a.len;
  posLen_ = a.posLen;
  lineBand_ = a.lineBand;
  layerLink_ = a.layerLink;
  setRenderContext(a.renderContext);
  setShowCursor(a.showCursor);
  setSelectionColor(a.selectionColor);
  setCursorColor(a.cursorColor);
  setIsFocus(a.focus);
  setIsHover(a.hover);
  setLineFocusColor(a.lineFocusColor);
  setLineHoverColor(a.lineHoverColor);
}

RenderEditableBox *RenderEditableProxyBox::editable() const {
  if (auto *e = dynamic_cast<RenderVxeParagraph *>(child())) return e;
  if (auto *e = dynamic_cast<RenderEditableProxyBox *>(child())) return e;
  return child() ? findEditable(child()) : nullptr;
}

int RenderEditableProxyBox::len2() const {
  return len_ ? *len_ : (line_ ? line_->length() : 0) - start_;
}

bool RenderEditableProxyBox::containsOffset(int offset, bool withEnter) const {
  if (!line_) return false;
  const qint64 a = qint64(offset) - line_->docOffset();
  const qint64 end = start_ + len2() + (!len_ && withEnter ? 1 : 0);
  if (posLen_) {
    qint64 k = 0;
    for (const VxePosLen &r : *posLen_) {
      if (a >= r.pos + k && a <= r.pos + k + r.len) return false;
      k += r.len - 1;
    }
  }
  return a >= start_ && a <= end;
}

bool RenderEditableProxyBox::containsCaret() const {
  const VxeController *c = scope_ ? scope_->controller() : nullptr;
  return c && containsOffset(c->selection().extent);
}

bool RenderEditableProxyBox::isCaretVisible() const {
  return showCursor_ && showCursor_->value() && isFocus_ && containsCaret();
}

void RenderEditableProxyBox::listen(bool on) {
  if (caretConn_) QObject::disconnect(caretConn_);
  caretConn_ = {};
  if (on && showCursor_)
    caretConn_ = QObject::connect(showCursor_, &MyValueNotifier::changed, [this] { markNeedsCursorPaint(); });
}

void RenderEditableProxyBox::markNeedsCursorPaint() {
  VxeController *c = scope_ ? scope_->controller() : nullptr;
  if (c && c->focus().line == line_) {
    if (containsCaret()) markNeedsPaint();
    return;
  }
  isFocus_ = false;  // the caret went to another line: show this one once more, without it
  listen(false);
  markNeedsPaint();
}

void RenderEditableProxyBox::setIsFocus(bool v) {
  // Unchanged and listening as it should (a rebuild of the focus line at every keystroke).
  if (v == isFocus_ && host() && bool(caretConn_) == (v && showCursor_)) return;
  if (host()) listen(false);
  isFocus_ = v;
  if (host() && v) listen(true);
}

void RenderEditableProxyBox::setIsHover(bool v) {
  if (v == isHover_) return;  // a rebuild of the line at every keystroke and highlighting
  isHover_ = v;
  markNeedsPaint();
}

void RenderEditableProxyBox::setShowCursor(MyValueNotifier *n) {
  if (showCursor_ == n) return;
  if (host()) listen(false);
  showCursor_ = n;
  if (host() && isFocus_) listen(true);
}

void RenderEditableProxyBox::setRenderContext(VxeRenderContext *c) {
  if (renderContext_ == c) return;
  if (host() && renderContext_) renderContext_->removeBox(this);
  renderContext_ = c;
  if (host() && renderContext_) renderContext_->addBox(this);
}

void RenderEditableProxyBox::setCursorColor(QColor c) {
  if (cursor_.color == c) return;
  cursor_.color = c;
  markNeedsPaint();
}

void RenderEditableProxyBox::setSelectionColor(QColor c) {
  if (selectionColor_ == c) return;
  selectionColor_ = c;
  markNeedsPaint();
}

void RenderEditableProxyBox::attached() {
  if (isFocus_) listen(true);
  if (renderContext_) {
    renderContext_->addBox(this);
    renderContext_->markDirty(this, needsLayoutFlag_);
  }
}

void RenderEditableProxyBox::detached() {
  listen(false);
  if (renderContext_) renderContext_->removeBox(this);
}

void RenderEditableProxyBox::performLayout() {
  RenderProxyBox::performLayout();
  needsLayoutFlag_ = false;
  if (renderContext_ && host()) renderContext_->markDirty(this, false);
}

void RenderEditableProxyBox::onNeedsLayout() {
  needsLayoutFlag_ = true;
  if (renderContext_ && host()) renderContext_->markDirty(this, true);
}

void RenderEditableProxyBox::paint(QPainter &p, QPointF offset) {
  VxeController *c = scope_ ? scope_->controller() : nullptr;
  if (c && !c->isWebPage && lineBand_) {
    const bool keyFocus = scope_->focusNode() && scope_->focusNode()->hasFocus();
    if ((c->lineBandUnfocused || keyFocus) &&
        (c->searchMode || (scope_->editMode().canEdit && VxeTunnel::g().isDesignMode()))) {
      std::optional<QColor> band;
      if (isFocus_ && !(c->operMode == VxeOperMode::single && !keyFocus))
        band = focusColor_;
      else if (isHover_)
        band = hoverColor_;
      if (band) {
        RenderBox *view = lineView_ ? lineView_.get() : this;
        const qreal top = view->localToHost({}).y() - localToHost({}).y();
        p.fillRect(QRectF(offset.x(), offset.y() + top, view->size().width(), view->size().height()), *band);
      }
    }
  }
  RenderEditableBox *e = editable();
  const bool background = e->selectionOrder() == SelectionOrder::background;
  if (c && background) e->paintSelection(p, offset, c->selection(), selectionColor_, c->selCells.has_value());
  RenderProxyBox::paint(p, offset);
  if (c && !background)
    e->paintSelection(p, offset, c->selection(), selectionColor_, c->selCells.has_value());
  if (c && isCaretVisible() && !c->isWebPage) paintCursor(p, offset);
}

void RenderEditableProxyBox::paintCursor(QPainter &p, QPointF offset) {
  if (!scope_->editMode().canEdit || !line_) return;
  const int e = scope_->controller()->selection().extent;
  cursor_.layout(getFullHeightForCaret({e - line_->docOffset()}));
  const QPointF at = getOffsetForCaret({e}, *cursor_.prototype);
  cursor_.paint(p, offset + at);
}

bool RenderEditableProxyBox::hitTest(HitTestResult &result, QPointF local) {
  if (!contains(local)) return false;
  hitTestChildren(result, local);
  result.add(this, local);
  return true;
}
