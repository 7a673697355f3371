// Line rendering over the generated note of 10,000 lines (styled runs, bold, colours, inline
// items; the note of the document-model benchmark).
//   SpanLayoutPaint: every line through line2span, its paragraph laid out 800 wide and painted
//     with its decorations, against bare QTextLayouts of the same plain texts laid out and drawn
//     the same way, in one run; ratio = rendered / bare. Aim: within 2.5.
//   CaretMove, TypeOneCharacter: the note as a column of editable lines in a render host, each
//     line a repaint boundary; a caret move to a random line, or one character typed into one,
//     then one frame. `relaid_out` counts the paragraphs laid out again, `repainted` the lines
//     painted anew (the rest are drawn from their layers): both must be the touched lines only,
//     not the document.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <random>

#include "bench/bench_util.h"
#include "bench/note_gen.h"
#include "render/focus_node.h"
#include "render/render_flex.h"
#include "render/render_host.h"
#include "vxdoc/records/char_op.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/lines/line2span.h"
#include "vxedit/lines/rich_text.h"

namespace {

constexpr int kLines = 10'000;
constexpr qreal kWidth = 800;

std::vector<VxeLine *> linesOf(VxeDoc &doc) {
  std::vector<VxeLine *> out;
  doc.root()->lineVisit([&](VxeLine *l) {
    out.push_back(l);
    return true;
  });
  return out;
}

Line2SpanArgs spanArgs(const VxeThemeData &theme, VxeScope *scope) {
  Line2SpanArgs a;
  a.base = theme.defaultLineTheme.textStyle;
  a.theme = &theme;
  a.scope = scope;
  a.selectable = scope != nullptr;
  return a;
}

void SpanLayoutPaint(benchmark::State &state) {
  QuietCl cl;
  VxeDocUi doc;
  doc.initRoot(NoteGen{.target = kLines}.root());
  const std::vector<VxeLine *> lines = linesOf(doc);
  const VxeThemeData theme = VxeThemeData::fallback(false);
  // An editor's scope: inline items and the trailing controls are kept.
  VxeController controller(&doc, InterfaceMode::mouse);
  controller.useVx = false;
  FocusNode focus;
  VxeScope scope(&controller, &focus, nullptr, nullptr, VxeEditMode::editable());
  const Line2SpanArgs args = spanArgs(theme, &scope);
  QImage img(int(kWidth), 80, QImage::Format_ARGB32_Premultiplied);
  QFont font;
  font.setPixelSize(15);
  double renderedNs = 0, bareNs = 0, spanNs = 0, placeholderNs = 0;
  for (auto _ : state) {
    QPainter p(&img);
    auto t0 = BenchClock::now();
    for (VxeLine *l : lines) benchmark::DoNotOptimize(line2span(*l, args));
    spanNs += nsSince(t0);
    // the share of lines with inline items, laid out through the one-block document
    t0 = BenchClock::now();
    for (VxeLine *l : lines) {
      VxeSpan span = line2span(*l, args);
      if (std::none_of(span.span.children.begin(), span.span.children.end(),
                       [](const VxeTextSpan &s) { return s.kind != VxeSpanKind::text; }))
        continue;
      auto para = vxeRichText(l, std::move(span), {});
      para->layout(BoxConstraints::tightFor(kWidth, std::nullopt));
      para->paint(p, {0, 0});
    }
    placeholderNs += nsSince(t0);
    t0 = BenchClock::now();
    for (VxeLine *l : lines) {
      auto para = vxeRichText(l, line2span(*l, args), {});
      para->layout(BoxConstraints::tightFor(kWidth, std::nullopt));
      para->paintSelection(p, {0, 0}, {0, 0}, Qt::blue, false);
      para->paint(p, {0, 0});
    }
    renderedNs += nsSince(t0);
    t0 = BenchClock::now();
    for (VxeLine *l : lines) {
      QString text = l->text();
      text.replace(u'\t', QStringLiteral("    "));
      QTextLayout layout(text, font);
      layout.beginLayout();
      qreal y = 0;
      for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(kWidth);
        row.setPosition({0, y});
        y += row.height();
      }
      layout.endLayout();
      layout.draw(&p, {0, 0});
    }
    bareNs += nsSince(t0);
  }
  const double n = double(state.iterations());
  state.counters["rendered_ms"] = renderedNs / n / 1e6;
  state.counters["bare_ms"] = bareNs / n / 1e6;
  state.counters["ratio"] = renderedNs / bareNs;
  state.counters["span_ms"] = spanNs / n / 1e6;               // line2span alone
  state.counters["with_items_ms"] = placeholderNs / n / 1e6;  // the lines with placeholders
}
BENCHMARK(SpanLayoutPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Counts the paints of one line; the repaint boundary of its line.
class LineLayer : public RenderProxyBox {
 public:
  LineLayer(std::unique_ptr<RenderBox> child, int *paints)
      : RenderProxyBox(std::move(child)), paints_(paints) {
    setRepaintBoundary(true);
  }
  void paint(QPainter &p, QPointF offset) override {
    ++*paints_;
    RenderProxyBox::paint(p, offset);
  }

 private:
  int *paints_;
};

/// Shows its child (laid out as tall as it likes) scrolled by `scrollY`.
class ScrollBox : public RenderProxyBox {
 public:
  using RenderProxyBox::RenderProxyBox;
  qreal scrollY = 0;
  void paint(QPainter &p, QPointF offset) override { RenderProxyBox::paint(p, offset - QPointF(0, scrollY)); }

 protected:
  void performLayout() override {
    child()->layout(BoxConstraints::tightFor(constraints().maxWidth, std::nullopt));
    setSize(constraints().biggest());
  }
};

/// The note as a column of editable lines in a host, over a controller in a scope.
struct EditorFixture {
  QuietCl cl;
  VxeDocUi doc;
  std::unique_ptr<VxeController> controller;
  FocusNode focus;
  std::unique_ptr<VxeScope> scope;
  VxeRenderContext context;
  RenderHost host;
  ScrollBox *scroll = nullptr;
  RenderFlex *column = nullptr;
  VxeThemeData theme = VxeThemeData::fallback(false);
  std::vector<VxeLine *> lines;
  std::vector<RenderEditableProxyBox *> boxes;
  std::unordered_map<VxeLine *, size_t> indexOf;
  int layouts = 0, paints = 0;

  EditorFixture() {
    doc.initRoot(NoteGen{.target = kLines}.root());
    lines = linesOf(doc);
    controller = std::make_unique<VxeController>(&doc, InterfaceMode::mouse);
    controller->useVx = false;
    scope = std::make_unique<VxeScope>(controller.get(), &focus, nullptr, nullptr, VxeEditMode::editable());
    host.resize(int(kWidth), 600);
    scroll = host.setRoot(std::make_unique<ScrollBox>());
    column = scroll->setChild(std::make_unique<RenderFlex>(
        RenderFlex::Axis::vertical, RenderFlex::Cross::stretch, RenderFlex::MainSize::min));
    for (size_t i = 0; i < lines.size(); ++i) {
      indexOf[lines[i]] = i;
      auto box = makeBox(lines[i]);
      boxes.push_back(box.get());
      column->addChild(std::make_unique<LineLayer>(std::move(box), &paints));
    }
    host.pump();
  }
  VxeEditableArgs argsFor(VxeLine *l) {
    VxeEditableArgs a;
    a.lineBand = true;
    a.focus = controller->focus().line == l;
    a.line = l;
    a.renderContext = &context;
    a.scope = scope.get();
    a.selectionColor = theme.textSelectionColor;
    a.showCursor = &scope->cursorTimer.visible;
    return a;
  }
  std::unique_ptr<RenderEditableProxyBox> makeBox(VxeLine *l) {
    VxeSpan span = line2span(*l, spanArgs(theme, scope.get()));
    VxeEditableArgs a = argsFor(l);
    a.posLen = span.posLen;
    VxeRichTextArgs ra;
    ra.runEditable = argsFor(l);
    auto para = vxeRichText(l, std::move(span), ra);
    auto counted = [this, ui = static_cast<VxeLineUi *>(l)](qreal h) {
      ui->paraH = h;
      ++layouts;
    };
    para->onLaidOut = counted;
    return std::make_unique<RenderEditableProxyBox>(a, std::move(para));
  }
  /// Scrolls so that line `i` is on screen.
  void show(size_t i) { scroll->scrollY = boxes[i]->parent()->offset().y() - 200; }
  /// What the line view does when its line changed: a new span for the paragraph.
  void refreshLine(VxeLine *l) {
    auto *para = static_cast<RenderVxeParagraph *>(boxes[indexOf[l]]->child());
    VxeSpan span = line2span(*l, spanArgs(theme, scope.get()));
    VxeParaContent c = para->content();
    c.len = l->length();
    c.span = std::move(span.span);
    c.decos = std::move(span.decos);
    c.posLen = std::move(span.posLen);
    para->setContent(std::move(c));
  }
};

/// Runs `step` on a random line per iteration, once it is on screen, and reports the paragraphs
/// laid out and the lines painted by the frame after it.
template <class Step>
void framesAfter(benchmark::State &state, EditorFixture &f, unsigned seed, Step step) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> pick(0, f.lines.size() - 1);
  double ns = 0;
  int layouts = 0, paints = 0;
  for (auto _ : state) {
    const size_t i = pick(rng);
    f.show(i);
    f.host.pump();  // the scroll brings other lines on screen: not counted
    f.layouts = f.paints = 0;
    const auto t0 = BenchClock::now();
    step(i);
    f.host.pump();
    ns += nsSince(t0);
    layouts += f.layouts;
    paints += f.paints;
  }
  const double n = double(state.iterations());
  state.counters["relaid_out"] = layouts / n;
  state.counters["repainted"] = paints / n;
  state.counters["frame_us"] = ns / n / 1e3;
}

void CaretMove(benchmark::State &state) {
  EditorFixture f;
  f.scope->cursorTimer.visible.setValue(true);
  framesAfter(state, f, 11, [&](size_t i) {
    // What the line views do on a selection change: the old focus line loses its caret, the
    // new one gets it.
    RenderEditableProxyBox *old = f.boxes[f.indexOf[f.controller->focus().line]];
    f.controller->updateSelection(TextSelection::collapsed(f.lines[i]->docOffset()));
    old->setIsFocus(false);
    old->markNeedsPaint();
    f.boxes[i]->setIsFocus(true);
    f.boxes[i]->markNeedsPaint();
  });
}

void TypeOneCharacter(benchmark::State &state) {
  EditorFixture f;
  framesAfter(state, f, 13, [&](size_t i) {
    VxeLine *l = f.lines[i];
    CharOp typed = CharOp::add(l->subDoc->id, l->uid, -1, Content{CNode("x")}, std::nullopt, true);
    f.doc.charOpDo(OpFrom::local(), typed, {}, f.doc.genUndoUid());
    f.refreshLine(l);
  });
}

}  // namespace

BENCHMARK(CaretMove)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(TypeOneCharacter)->Unit(benchmark::kMicrosecond)->Iterations(200);
