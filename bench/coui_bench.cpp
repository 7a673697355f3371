// The scrollbar's per-frame geometry, and what its application-wide event filter costs every
// mouse event of the application. Widgets need a QApplication, hence a main of its own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>

#include "coui/co_scrollbar.h"

static void BM_ScrollbarGeometry(benchmark::State &state) {
  CoScrollMetrics m{0, 1e6, 0, 800};
  for (auto _ : state) {
    m.pixels = std::fmod(m.pixels + 37, 1e6);
    benchmark::DoNotOptimize(coScrollbarGeometry(m, CoAxisDirection::down, QSizeF(1200, 800), {}));
  }
}
BENCHMARK(BM_ScrollbarGeometry);

// A hover move delivered to a widget beside the scroll area, with `range(0)` scrollbars alive.
static void BM_MouseMoveWithScrollbars(benchmark::State &state) {
  QWidget window;
  auto *other = new QWidget(&window);
  other->setMouseTracking(true);
  std::vector<std::unique_ptr<QScrollArea>> areas;
  std::vector<std::unique_ptr<CoScrollbar>> bars;
  for (int i = 0; i < state.range(0); ++i) {
    areas.push_back(std::make_unique<QScrollArea>());
    bars.push_back(std::make_unique<CoScrollbar>(areas.back().get(), Qt::Vertical, CoScrollbar::Options{}));
  }
  QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, {});
  for (auto _ : state) QApplication::sendEvent(other, &e);
  bars.clear();
}
BENCHMARK(BM_MouseMoveWithScrollbars)->Arg(0)->Arg(1)->Arg(4);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
