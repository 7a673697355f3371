// The application's cold start as a program (process start, Qt, the application's start over a
// known database of 10,000 notes without a server) to the first paint of the 10,000-line note
// that was open when it last ended, beside a bare Qt widget program to its first frame, both
// started the same way in the same run, in turns. first_note_app is the application's start in a
// plain window (bench/first_note_app.cpp); bare_qt_window is the yardstick host_start_bench uses.
// At 1,000 and 10,000 notes in the one folder. Counters (medians): ours_ms, bare_ms, ratio = ours /
// bare (aim: at most 2), and growth, bare_growth and size_growth from 1,000 notes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "bench/growth.h"
#include "bench/process_clock.h"
#include "testing/test_paths.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct KnownFolder {
  QTemporaryDir dir;
  bool made = false;
  explicit KnownFolder(int notes) {
    QProcess make;
    make.start(QString::fromUtf8(vxTestPath("VX_FIRST_NOTE_APP")),
               {QStringLiteral("make"), dir.path(), QString::number(notes)});
    made = make.waitForFinished(30 * 60'000) && make.exitStatus() == QProcess::NormalExit &&
           make.exitCode() == 0;
  }
};

void BM_ColdStartToFirstPaintedNote(benchmark::State &state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static std::map<int, std::unique_ptr<KnownFolder>> folders;
  auto &folder = folders[int(state.range(0))];
  if (!folder) folder = std::make_unique<KnownFolder>(int(state.range(0)));
  KnownFolder &known = *folder;
  if (!known.made) {
    state.SkipWithError("the known database was not made");
    for (auto _ : state) {
    }
    return;
  }
  QTemporaryDir bareDir;
  std::vector<double> ours, bare;
  for (auto _ : state) {
    bare.push_back(
        secondsToLine(QString::fromUtf8(vxTestPath("VX_BARE_QT_WINDOW")), {}, bareDir.path(), "first frame") *
        1e3);
    bool painted = false;
    const double s = secondsToLine(QString::fromUtf8(vxTestPath("VX_FIRST_NOTE_APP")),
                                   {QStringLiteral("start"), known.dir.path()}, known.dir.path(),
                                   "first note painted", &painted);
    if (!painted) state.SkipWithError("the note never painted");
    ours.push_back(s * 1e3);
    state.SetIterationTime(s);
  }
  state.counters["ours_ms"] = median(ours);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = median(ours) / median(bare);
  growthCounters(state, "ColdStart", median(ours), median(bare));
  state.SetLabel("open note of 10,000 lines");
}

}  // namespace

BENCHMARK(BM_ColdStartToFirstPaintedNote)
    ->Arg(1'000)
    ->Arg(10'000)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
