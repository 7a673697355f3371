// Google Benchmark main inside a Qt application object, so that timers, event loops and
// coroutines work in every benchmark.
#include <benchmark/benchmark.h>

#if defined(VX_BENCH_WIDGETS)
#include <QApplication>
using BenchApp = QApplication;  // widgets (a render host), offscreen unless a platform is set
#elif defined(VX_BENCH_GUI)
#include <QGuiApplication>
using BenchApp = QGuiApplication;  // fonts and painting; offscreen unless a platform is set
#else
#include <QCoreApplication>
using BenchApp = QCoreApplication;
#endif

int main(int argc, char **argv) {
#if defined(VX_BENCH_GUI) || defined(VX_BENCH_WIDGETS)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  BenchApp app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
