#include "vxedit/lines/rich_text.h"

#include "vxdoc/core/line.h"

#include "coui/my_container.h"
#include "vxedit/lines/doc_ui.h"

namespace {

/// Paints and hit-tests its child moved by a fixed amount, without changing the layout.
class ShiftBox : public RenderProxyBox {
 public:
  ShiftBox(QPointF shift, std::unique_ptr<RenderBox> child)
      : RenderProxyBox(std::move(child)), shift_(shift) {}
  void paint(QPainter &p, QPointF offset) override { RenderProxyBox::paint(p, offset + shift_); }
  QMarginsF overflow() const override {
    return {std::max<qreal>(0, -shift_.x()), std::max<qreal>(0, -shift_.y()), std::max<qreal>(0, shift_.x()),
            std::max<qreal>(0, shift_.y())};
  }

 protected:
  bool hitTestChildren(HitTestResult &result, QPointF local) override {
    return RenderProxyBox::hitTestChildren(result, local - shift_);
  }

 private:
  QPointF shift_;
};

}  // namespace

std::unique_ptr<RenderBox> vxeSubRunBox(VxeLine *line, const VxeTextSpan &run, const VxeRichTextArgs &args) {
  VxeParaContent c;
  c.line = line;
  c.start = run.start;
  c.len = run.end - run.start;
  c.span.style = run.style;
  c.span.children = run.children;
  c.align = args.align;
  c.decos = run.decos;
  std::unique_ptr<RenderBox> box = std::make_unique<RenderVxeParagraph>(std::move(c));
  switch (run.block) {
    case LineBlockType::superScript:
      box = std::make_unique<ShiftBox>(QPointF(2, -4), std::move(box));
      break;
    case LineBlockType::subScript:
      box = std::make_unique<ShiftBox>(QPointF(1, 2), std::move(box));
      break;
    case LineBlockType::code:
    case LineBlockType::expression: {
      CoContainer frame;
      frame.child = std::move(box);
      CoBoxDecoration d;
      d.color = QColor::fromRgba(run.block == LineBlockType::code ? kCodeRunBg : kExpressionRunBg);
      d.borderRadius = 3;
      frame.decoration = d;
      frame.padding = EdgeInsets::ltrb(3, 0, 3, 0);
      box = std::move(frame).build();
      break;
    }
    case LineBlockType::none:
      break;
  }
  if (args.runEditable) {
    VxeEditableArgs e = *args.runEditable;
    e.line = line;
    e.start = run.start;
    e.len = run.end - run.start;
    e.lineBand = false;
    e.posLen.reset();
    box = std::make_unique<RenderEditableProxyBox>(e, std::move(box));
  }
  return box;
}

VxeParaContent vxeRichContent(VxeLine *line, VxeSpan span, const VxeRichTextArgs &args) {
  VxeParaContent c;
  c.line = line;
  c.len = line ? line->length() : 0;
  c.span = std::move(span.span);
  c.align = args.align;
  c.decos = std::move(span.decos);
  c.posLen = std::move(span.posLen);
  c.highlight = args.highlight;
  return c;
}

std::unique_ptr<RenderVxeParagraph> vxeRichText(VxeLine *line, VxeSpan span, const VxeRichTextArgs &args) {
  auto p =
      std::make_unique<RenderVxeParagraph>(vxeRichContent(line, std::move(span), args),
                                           [line, args](const VxeTextSpan &s) -> std::unique_ptr<RenderBox> {
                                             if (s.kind == VxeSpanKind::subRun)
                                               return vxeSubRunBox(line, s, args);
                                             if (s.kind == VxeSpanKind::control)
                                               return s.build ? s.build() : nullptr;
                                             return args.items ? args.items(s) : nullptr;
                                           });
  // The line keeps the height of its last layout for the estimates that need no layout.
  if (auto *ui = dynamic_cast<VxeLineUi *>(line)) p->onLaidOut = [ui](qreal h) { ui->paraH = h; };
  return p;
}
