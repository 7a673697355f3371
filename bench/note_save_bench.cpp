// One keystroke followed by a save of an open note of 1,000, 10,000 and 100,000 lines, split by
// step, beside the bare work: the document serialised to its stored text alone, and that text
// written into one row with bare SQLite. What the user did not change (every other line) should
// cost at most what the bare work pays for it.
//
// Per iteration: a keystroke at a random line, then the whole save as the editor runs it
// (`doSaveSyncFinish`, timed as "whole"); then, untimed by the loop, the save's steps again one by
// one on the same note, each timed alone:
//   keystroke  the typing primitive (for scale: it is not the save's);
//   serialise  the document into the content map the save writes (`jsonGetRoot`, other keys);
//   base       what the save keeps as the base of a later three-way merge;
//   free       the item's previous content map let go for the new one (on this thread);
//   text       the content map into the row's texts (`recSave`);
//   sqlite     the row written in one transaction;
//   after      the bookkeeping of a stored change (alarms, the change list, the notifier);
//   list       the list row's preview of the saved note;
//   other      whole minus the steps: the rest of the path (scroll info, sync call, marks).
// Counters are milliseconds of processor time per save ("_wall": of the clock, for the writes
// and the whole save); "<step>_growth" is the step's time over its time at the
// smallest size, beside "size_growth".
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <ctime>
#include <map>
#include <random>

#include "app/note/merge_base.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_host.h"
#include "bench/bench_note_store.h"
#include "bench/growth.h"
#include "bench/note_gen.h"
#include "testing/run_task.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/note.h"
#include "vxnote/note_root.h"
#include "vxnote/note_rows.h"
#include "vxstore/db.h"

namespace {

void check(int rc, int expected) {
  if (rc != expected) throw std::runtime_error("sqlite call failed");
}

// One row of the note table's shape, written with the C API alone.
class BareRow {
 public:
  BareRow() {
    check(sqlite3_open(dir_.filePath("bare.db").toUtf8().constData(), &db_), SQLITE_OK);
    check(sqlite3_exec(db_,
                       "CREATE TABLE knowItem (groupUid INTEGER, id INTEGER, attr TEXT, content TEXT, "
                       "extra TEXT, PRIMARY KEY (groupUid, id));"
                       "INSERT INTO knowItem VALUES (0, 1, '{}', '{}', NULL)",
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
  }
  ~BareRow() { sqlite3_close(db_); }
  void write(const std::string &content) {
    check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db_, "UPDATE knowItem SET content = ? WHERE groupUid = 0 AND id = 1", -1, &stmt,
                             nullptr),
          SQLITE_OK);
    check(sqlite3_bind_text64(stmt, 1, content.data(), content.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          SQLITE_OK);
    check(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }

 private:
  QTemporaryDir dir_;
  sqlite3 *db_ = nullptr;
};

struct Store : BenchNoteStore {
  NoteItem::Ptr item;

  explicit Store(int lines) {
    NoteGen gen;
    gen.target = lines;
    item = addNote(QStringLiteral("bench"), gen.root(), lines);
  }
  ~Store() { qunsetenv("LOCALAPPDATA"); }
};

using Clock = BenchClock;

// This thread's processor time in milliseconds: the machine is shared, and a commit's wait for
// the disk is not the save's work (the wall times of the writes are reported apart).
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::map<std::string, double> *wallOut = nullptr;  // where msOf also puts a step's wall time

template <typename F>
double msOf(const std::string &step, F &&f) {
  const auto start = Clock::now();
  const double cpu = cpuMs();
  f();
  if (wallOut) (*wallOut)[step + "_wall"] = nsSince(start) / 1e6;
  return cpuMs() - cpu;
}

// The save's steps of a clean open note, each run as the save runs it, in milliseconds.
std::map<std::string, double> stepsOf(NoteData &data, BareRow &bare) {
  std::map<std::string, double> ms, wall;
  wallOut = &wall;
  MyNoteSubDoc *sd = data.noteDoc->rootSubDocMy();
  NoteItem &item = *data.item;
  Json content;
  ms["serialise"] = msOf("serialise", [&] {
    content = item.data.keysExcept({"root", "lines"});
    content["root"] = sd->jsonGetRoot();
    content["scripts"] = data.noteDoc->scriptGet();
  });
  ms["free"] = msOf("free", [&] { itemContentReplace(item, std::move(content)); });
  item.contentKeep = true;
  ms["text"] = msOf("text", [&] { item.recSave(); });
  item.contentKeep = false;
  MergeBase base;
  ms["base"] = msOf("base", [&] { base.keepWritten(std::exchange(item.contentKept, QString())); });
  ms["sqlite"] = msOf("sqlite", [&] {
    runTask(Db::g()->trans([&](Txn t) -> QCoro::Task<> {
      noteRowUpdate(t, item.rec);
      co_return;
    }));
  });
  item.recSaveCleanup();
  ms["after"] = msOf("after", [&] {
    runTask(
        Db::g()->trans([&](Txn t) -> QCoro::Task<> { co_await item.onUpdate(t, false, HistoryAct::md); }));
  });
  ms["list"] = msOf("list", [&] { benchmark::DoNotOptimize(item.contentString(4)); });
  std::string text;
  ms["bare_serialise"] = msOf("bare_serialise", [&] { text = sd->jsonGetRoot().dump(); });
  ms["bare_sqlite"] = msOf("bare_sqlite", [&] { bare.write(text); });
  wallOut = nullptr;
  ms["sqlite_wall"] = wall["sqlite_wall"];
  ms["bare_sqlite_wall"] = wall["bare_sqlite_wall"];
  return ms;
}

void BM_KeystrokeThenSave(benchmark::State &state) {
  const int lines = int(state.range(0));
  Store s(lines);
  NoteHost::install(nullptr);
  NoteData data(s.item);
  runTask(data.initNoteData());
  BareRow bare;
  std::mt19937 rng(3);
  std::map<std::string, double> total;
  double whole = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Lines of a generated note take uids 2 .. lines + 1.
    std::uniform_int_distribution<int> pick(2, lines + 1);
    VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(pick(rng));
    const int at = line->docOffset();
    total["keystroke"] += msOf("keystroke", [&] { data.noteDoc->doReplace(at, 0, "x", at, std::nullopt); });
    state.ResumeTiming();
    const auto start = Clock::now();
    const double cpu = cpuMs();
    NoteItem *saved = runTask(data.doSaveSyncFinish(false));
    whole += cpuMs() - cpu;
    total["whole_wall"] += nsSince(start) / 1e6;
    state.PauseTiming();
    if (!saved) state.SkipWithError("the save stored nothing");
    for (const auto &[step, ms] : stepsOf(data, bare)) total[step] += ms;
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  double steps = 0;
  for (const char *step : {"serialise", "base", "free", "text", "sqlite", "after", "list"})
    steps += total[step];
  total["whole"] = whole;
  total["other"] = std::max(0.0, whole - steps);
  for (const auto &[step, ms] : total) {
    state.counters[step] = ms / n;
    state.counters[step + "_growth"] = growthOf("save/" + step, lines, ms / n);
  }
  state.counters["size_growth"] = growthOf("save/size", lines, double(lines));
  state.SetLabel(std::to_string(lines) + " lines");
  data.cleanup();
}
BENCHMARK(BM_KeystrokeThenSave)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
