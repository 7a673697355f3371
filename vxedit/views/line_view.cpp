#include "vxedit/views/line_view.h"

#include <algorithm>

#include "cobase/ml.h"
#include "vxedit/code/code_highlight.h"
#include "vxedit/code/code_worker.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/inline_items.h"
#include "vxedit/lines/editable_box.h"
#include "vxedit/lines/line2span.h"
#include "vxedit/lines/rich_text.h"
#include "vxedit/theme/theme_data.h"
#include "vxedit/views/clickable_padding.h"
#include "vxedit/views/label_box.h"

namespace {

constexpr QRgb kCaretBlue = 0xFF2196F3;

bool isDefaultHost() {
  return typeid(VxeTunnel::g()) == typeid(VxeTunnel);
}

}  // namespace

VxeLineW::VxeLineW(VxeLineWArgs args) : a_(std::move(args)) {
  if (!a_.line->layerLink) a_.line->layerLink = std::make_shared<LayerLink>();
  link_ = a_.line->layerLink;
  setHitBehavior(HitBehavior::deferToChild);
  a_.line->lineKey.attach(this);
  uiRefresh();
}

VxeLineW::~VxeLineW() {
  a_.line->lineKey.detach(this);
}

/// What a build of the line view is made of: the line's spans and the arguments of its boxes.
struct VxeLineW::Made {
  VxeSpan span;
  VxeRichTextArgs rich;
  std::optional<VxeEditableArgs> editable;  // none: the line's text is not selectable
  std::optional<QString> codeAsk;           // the language to ask the code worker for
  std::optional<CodeShown> code;            // a code line: what it shows, before the line's style
};

void VxeLineW::uiRefresh() {
  ++builds_;
  codeTicket_.renew();  // an answer for what the line was no longer counts
  Made made = make();
  const std::optional<QString> codeAsk = made.codeAsk;
  codeShown_ = std::move(made.code);
  // Boxes given their new content in place lay out again or repaint as far as it changed: the
  // worker's answer that only confirms the colours a typed line kept costs nothing more.
  const bool inPlace = updateInPlace(made);
  if (!inPlace) setChild(build(std::move(made)));
  if (codeAsk)
    CodeWorker::g().highlight(a_.line->text(), *codeAsk, codeTicket_.stamp(),
                              [self = BoxPtr<VxeLineW>(this)] {
                                if (self) self->uiRefresh();
                              });
  const bool endMark = a_.line->isEndLine() && !a_.noScroll;
  if (endMark != endMark_) markNeedsPaint();
  endMark_ = endMark;
  if (!inPlace) markNeedsLayout();
}

VxeLineW::Made VxeLineW::make() const {
  VxeLineUi *line = a_.line;
  VxeScope *scope = a_.scope;
  VxeController *controller = scope ? scope->controller() : nullptr;
  const bool dark = VxeTunnel::g().isDark();
  const VxeThemeData theme = controller ? controller->themeGet() : vxeHostTheme();
  const VxeTextStyle style =
      a_.style ? theme.defaultLineTheme.textStyle.merge(*a_.style) : theme.defaultLineTheme.textStyle;
  const bool selectable = scope && scope->editMode().canSelect && a_.editable;
  const Qt::Alignment align = a_.align.value_or(line->horizontalAlign());

  Made m;
  VxeSpan &span = m.span;
  if (controller && controller->operMode == VxeOperMode::single && controller->obscureText) {
    // An obscured field shows one bullet per character and nothing of what they are.
    VxeTextSpan run;
    run.text = QString(line->length(), QChar(0x2022));
    run.style = style;
    span.span.style = style;
    span.span.children.push_back(std::move(run));
  } else if (const std::optional<QString> lang = codeLanguageOf(*line)) {
    // A code cell's line shows its text highlighted, inside the line's own text style: until the
    // worker has highlighted its text, plain at first, and after an edit in the colours it had.
    bool pending = false;
    span = codeSpanNow(*line, *lang, codeShown_ ? &*codeShown_ : nullptr, pending);
    m.code = CodeShown{line->text(), *lang, dark, span};
    span.span.style = style.merge(span.span.style);
    if (pending) m.codeAsk = *lang;
  } else {
    Line2SpanArgs la;
    la.base = style;
    la.theme = &theme;
    la.dark = dark;
    la.scope = scope;
    la.selectable = selectable;
    la.context = controller ? controller->textContext() : nullptr;
    if (controller) la.overrideStyle = controller->overrideTextStyle();
    span = line2span(*line, la);
  }

  VxeRichTextArgs &ra = m.rich;
  ra.align = align;
  if (controller) ra.highlight = controller->highlight;
  ItemViewContext items{line, controller, nullptr, controller ? controller->textContext() : nullptr};
  auto themeCopy = std::make_shared<VxeThemeData>(theme);
  ra.items = [items, themeCopy](const VxeTextSpan &s) {
    ItemViewContext c = items;
    c.theme = themeCopy.get();
    return item2widget(c, s.item, s.itemIndex, s.itemFontSize);
  };
  if (selectable) {
    VxeEditableArgs ea;
    ea.cursorColor = QColor::fromRgba(kCaretBlue);
    ea.lineBand = controller->lineBandShow;
    ea.focus = controller->focus().line == line;
    ea.hover = line->docUi()->hoverLine == line;
    ea.lineFocusColor = theme.lineFocus;
    ea.lineHoverColor = theme.lineHover;
    ea.line = line;
    ea.renderContext = a_.renderContext;
    ea.scope = scope;
    ea.selectionColor = theme.textSelectionColor;
    ea.showCursor = &scope->cursorTimer.visible;
    ea.posLen = span.posLen;
    ea.layerLink = link_;
    m.editable = std::move(ea);
  }
  return m;
}

std::unique_ptr<RenderBox> VxeLineW::build(Made m) {
  std::unique_ptr<RenderVxeParagraph> para = vxeRichText(a_.line, std::move(m.span), m.rich);
  para_ = para.get();
  std::unique_ptr<RenderBox> body = std::move(para);
  editable_ = nullptr;
  if (m.editable) {
    auto editable = std::make_unique<RenderEditableProxyBox>(*m.editable, std::move(body));
    editable_ = editable.get();
    body = std::move(editable);
  }
  body = std::make_unique<LayerLinkTarget>(link_, std::move(body));
  // A click in the padding is a click in the line.
  if (a_.padding) body = std::make_unique<ClickablePadding>(*a_.padding, std::move(body));
  return body;
}

namespace {
bool textOnly(const VxeTextSpan &span) {
  return std::all_of(span.children.begin(), span.children.end(),
                     [](const VxeTextSpan &s) { return s.kind == VxeSpanKind::text; });
}
}  // namespace

bool VxeLineW::updateInPlace(Made &m) {
  RenderVxeParagraph *para = para_.get();
  RenderEditableProxyBox *editable = editable_.get();
  if (!para || !textOnly(para->content().span) || !textOnly(m.span.span) ||
      m.editable.has_value() != (editable != nullptr))
    return false;
  para->setContent(vxeRichContent(a_.line, std::move(m.span), m.rich));
  if (editable) editable->update(*m.editable);
  return true;
}

QString VxeLineW::endTooltip() const {
  return ml("The end of the document(") + a_.line->subDoc->title() + ")";
}

void VxeLineW::paint(QPainter &p, QPointF offset) {
  const QRectF r(offset, size());
  VxeController *controller = a_.scope ? a_.scope->controller() : nullptr;
  if (a_.line->marking) {
    switch (*a_.line->marking) {
      case LineMarking::modified:
        if (!isDefaultHost() && VxeTunnel::g().isDesignMode() && VxeTunnel::g().scrollModified() &&
            controller && !controller->exporting && !controller->markingHide)
          p.fillRect(r, QColor(33, 150, 243, 30));
        break;
      case LineMarking::scriptLine:
        p.fillRect(QRectF(r.right() - 10, r.top(), 10, 10), QColor(33, 150, 243, 100));
        break;
      case LineMarking::scriptErr:
        p.fillRect(QRectF(r.right() - 10, r.top(), 10, 10), QColor(244, 67, 54, 100));
        break;
    }
  }
  if (endMark_) {
    p.save();
    p.setPen(QColor::fromRgba(VxeTunnel::g().isDark() ? kEndMarkDark : kEndMark));
    p.setFont(pixelFont(14));
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8("・・・"));
    p.restore();
  }
  RenderProxyBox::paint(p, offset);
}

void VxeLineW::handleEvent(const PointerEvent &e) {
  if (e.kind != PointerKind::enter || !a_.scope) return;
  VxeController *controller = a_.scope->controller();
  VxeDocUi *doc = a_.line->docUi();
  if (doc->hoverLine == a_.line) return;
  VxeOverlayView *overlay = controller->selOverlay();
  if (overlay && overlay->controlDrag) return;  // a dragged handle keeps the hover line
  if (auto *old = static_cast<VxeLineUi *>(doc->hoverLine))
    if (VxeLineViewState *para = old->paraKey.current()) para->uiRefresh();
  controller->hoverSet(a_.line);
  if (overlay) overlay->lineBtnRefresh();
  uiRefresh();
}

std::optional<double> bringIntoViewJump(double p, double h, double t, double y, double margin,
                                        double maxExtent) {
  if (p > t + y - margin / 2) return std::max(0.0, t + y - margin);
  if (p + h - 30 < t + y + margin / 2) return std::min(maxExtent, t + y - h + 30 + margin);
  return std::nullopt;
}

bool bringIntoView(VxeScope &scope, VxeScrollPort &port, VxeLineUi *line, double y, double margin) {
  VxeController *c = scope.controller();
  if (c->noScroll) return true;
  RenderBox *box = line->lineKey.current() ? line->lineKey.current()->renderBox() : nullptr;
  if (!box) return true;
  c->viewHeightMin = std::min(c->viewHeightMin, port.viewportHeight());
  if (const std::optional<double> to =
          bringIntoViewJump(port.offset(), c->viewHeightMin, port.offsetOf(box), y, margin, port.maxExtent()))
    port.jumpTo(*to);
  return true;
}
