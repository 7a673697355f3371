// The render tree's cost over the same text work done without it.
//   A document of 10,000 lines, each one QTextLayout line. Every benchmark runs both sides in
//   each iteration and reports tree_us, bare_us and ratio = tree / bare.
//   Layout: the whole column laid out again (the width alternates, so every line relays out)
//     against a loop that lays out the 10,000 QTextLayouts and stacks them; aim: ratio < 1.3.
//   Paint: one 800 x 600 screenful from the middle of the document into a QImage, against
//     drawing the same visible lines directly; aim: ratio < 1.3.
//   HitTest: a random point to the line under it and the cursor position there, against a
//     binary search over the line tops plus the same xToCursor; `lines_tested` counts the line
//     boxes the tree's hit test visited (it must not grow with the document).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <chrono>
#include <random>

#include "render/render_flex.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 10'000;
constexpr QSize kScreen(800, 600);

double usSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

QString lineText(int i) {
  return QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, again and again.").arg(i);
}

/// Lays `layout` out as one line `width` wide at y; returns the line's height.
qreal layOut(QTextLayout &layout, qreal width, qreal y) {
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(width);
  line.setPosition({0, 0});
  layout.endLayout();
  layout.setPosition({0, y});
  return line.height();
}

int hitTests = 0;

/// One document line as a box of the tree.
class TextLineBox : public RenderBox {
 public:
  explicit TextLineBox(const QString &text) : layout_(text) { layout_.setCacheEnabled(true); }
  int cursorAt(qreal x) const { return layout_.lineAt(0).xToCursor(x); }
  void paint(QPainter &p, QPointF offset) override { layout_.draw(&p, offset); }
  bool hitTest(HitTestResult &r, QPointF local) override {
    ++hitTests;
    return RenderBox::hitTest(r, local);
  }

 protected:
  void performLayout() override {
    const qreal h = layOut(layout_, constraints().maxWidth, 0);
    layout_.setPosition({0, 0});
    setSize(constraints().constrain({constraints().maxWidth, h}));
  }

 private:
  QTextLayout layout_;
};

struct Doc {
  RenderFlex column{RenderFlex::Axis::vertical};
  std::vector<std::unique_ptr<QTextLayout>> bare;
  std::vector<qreal> tops;  // bare side: each line's top
  qreal bareHeight = 0;

  Doc() {
    for (int i = 0; i < kLines; ++i) {
      column.addChild(std::make_unique<TextLineBox>(lineText(i)))->setHitBehavior(HitBehavior::opaque);
      bare.push_back(std::make_unique<QTextLayout>(lineText(i)));
      bare.back()->setCacheEnabled(true);
    }
    tops.resize(kLines);
    layoutTree(kScreen.width());
    layoutBare(kScreen.width());
  }
  void layoutTree(qreal width) { column.layout(BoxConstraints(0, width, 0, kInfinity)); }
  void layoutBare(qreal width) {
    qreal y = 0;
    for (int i = 0; i < kLines; ++i) {
      tops[i] = y;
      y += layOut(*bare[i], width, y);
    }
    bareHeight = y;
  }
  size_t bareLineAt(qreal y) const {
    return size_t(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
  }
};

Doc &doc() {
  static Doc d;
  return d;
}

void report(benchmark::State &state, double tree, double bare, int n) {
  state.counters["tree_us"] = tree / n;
  state.counters["bare_us"] = bare / n;
  state.counters["ratio"] = tree / bare;
}

void Layout(benchmark::State &state) {
  Doc &d = doc();
  double tree = 0, bare = 0;
  int n = 0;
  for (auto _ : state) {
    const qreal width = kScreen.width() - (n % 2);
    auto t0 = Clock::now();
    d.layoutTree(width);
    tree += usSince(t0);
    t0 = Clock::now();
    d.layoutBare(width);
    bare += usSince(t0);
    ++n;
  }
  d.layoutTree(kScreen.width());
  d.layoutBare(kScreen.width());
  report(state, tree, bare, n);
}
BENCHMARK(Layout)->Unit(benchmark::kMillisecond);

void Paint(benchmark::State &state) {
  Doc &d = doc();
  const qreal scroll = d.bareHeight / 2;
  QImage img(kScreen, QImage::Format_ARGB32_Premultiplied);
  double tree = 0, bare = 0;
  int n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      QPainter p(&img);
      p.setClipRect(QRect(QPoint(0, 0), kScreen));
      d.column.paint(p, {0, -scroll});
    }
    tree += usSince(t0);
    t0 = Clock::now();
    {
      QPainter p(&img);
      p.setClipRect(QRect(QPoint(0, 0), kScreen));
      for (size_t i = d.bareLineAt(scroll); i < d.bare.size() && d.tops[i] < scroll + kScreen.height(); ++i)
        d.bare[i]->draw(&p, {0, -scroll});
    }
    bare += usSince(t0);
    ++n;
  }
  report(state, tree, bare, n);
}
BENCHMARK(Paint)->Unit(benchmark::kMicrosecond);

void HitTest(benchmark::State &state) {
  Doc &d = doc();
  std::mt19937 rng(7);
  std::uniform_real_distribution<qreal> xs(0, kScreen.width() - 1), ys(0, d.bareHeight - 1);
  constexpr int kPoints = 1000;
  std::vector<QPointF> points;
  for (int i = 0; i < kPoints; ++i) points.emplace_back(xs(rng), ys(rng));
  double tree = 0, bare = 0;
  int n = 0, sink = 0;
  hitTests = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const QPointF &pt : points) {
      HitTestResult r(pt);
      d.column.hitTest(r, pt);
      const HitTestEntry &e = r.path().front();
      sink += static_cast<TextLineBox *>(e.box.get())->cursorAt(e.localPosition.x());
    }
    tree += usSince(t0);
    t0 = Clock::now();
    for (const QPointF &pt : points) sink += d.bare[d.bareLineAt(pt.y())]->lineAt(0).xToCursor(pt.x());
    bare += usSince(t0);
    n += kPoints;
  }
  benchmark::DoNotOptimize(sink);
  report(state, tree, bare, n);
  state.counters["lines_tested"] = double(hitTests) / n;
}
BENCHMARK(HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
