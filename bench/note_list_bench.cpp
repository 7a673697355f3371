// The note list of the note tab over a folder of 1,000 and 10,000 notes, each beside the bare
// work of the same rows:
//   ListFirstPaint/N: the folder's children read (fresh items), the list built and drawn, beside
//     the bare SELECT of the same rows through the C API and one screen of them drawn as text.
//   ListSort/N: a new sort mode: the list built again from the loaded children and drawn, beside
//     the same rows sorted in a vector by the same key and one screen drawn.
//   TreePaint/N: one refresh and paint of the folder tree whose "big" folder holds the notes (what
//     a hover over the panels costs), beside the same rows' names and counts drawn as text: flat
//     in N.
// Counters: ours_ms, bare_ms, ratio = ours / bare, and growth, bare_growth and size_growth from
// 1,000 notes.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>

#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/note_tab_tree.h"
#include "bench/bench_note_store.h"
#include "bench/bench_util.h"
#include "bench/growth.h"
#include "bench/note_row_copies.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_rows.h"
#include "vxnote/note_tree.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr QSize kListSize(300, 1000);

struct Tab : BenchNoteStore {
  std::unique_ptr<NoteTabState> state;
  std::unique_ptr<NoteTabList> list;
  NoteItem::Ptr folder;
  sqlite3 *raw = nullptr;

  explicit Tab(int notes) {
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      co_await env.root(0)->initBase(t);
      NoteItem *pkg = env.root(0)->note;
      QString folderName = QStringLiteral("big");
      Json folderContent = Json::object();
      folder = co_await pkg->noteAdd(t, NoteType::kn, NoteClass::n, std::move(folderName),
                                     std::move(folderContent), true);
      co_await folder->doAdd(t);
      // One note made by the store, the others copies of its row.
      QString name = QStringLiteral("note 0");
      Json content = {{"root",
                       {{"u", 1},
                        {"a", {{"p", 1}}},
                        {"c", {"note 0"}},
                        {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {"a line of the note"}}}}}}}};
      NoteItem::Ptr first = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, name, std::move(content));
      co_await first->doAdd(t);
      noteRowCopies(t, first->rec.id, notes - 1, 20'000, [](int, QString &) {});
    }));
    state = std::make_unique<NoteTabState>(nullptr);
    state->setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType::group, folder));
    list = std::make_unique<NoteTabList>(*state);
    list->resize(kListSize);
    if (sqlite3_open(db.dbFilePath().toUtf8().constData(), &raw) != SQLITE_OK)
      throw std::runtime_error("sqlite open failed");
  }
  ~Tab() { sqlite3_close(raw); }
  // Drops the loaded children so the next build reads them again.
  void forget() {
    for (size_t i = 0; folder->children && i < folder->children->size(); ++i)
      env.root(0)->idMap.erase(folder->childAt(i)->rec.id);
    folder->children.reset();
  }
  void paint() {
    QImage img(list->size(), QImage::Format_ARGB32);
    list->render(&img);
    benchmark::DoNotOptimize(img.bits());
  }

  struct Row {
    qint64 cts, mts;
    QString name;
  };
  /// The folder's rows through the C API, every column read; each row's time and name kept.
  std::vector<Row> bareRows() const {
    const std::string sql = "SELECT " + kNoteColumns.toStdString() +
                            " FROM knowItem WHERE groupUid = 0 AND pid = ?1 ORDER BY rowid";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, folder->rec.id);
    int ctsColumn = -1, mtsColumn = -1, attrColumn = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const std::string name = sqlite3_column_name(st, c);
      if (name == "cts") ctsColumn = c;
      if (name == "mts") mtsColumn = c;
      if (name == "attr") attrColumn = c;
    }
    std::vector<Row> rows;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += size_t(sqlite3_column_bytes(st, c));
      rows.push_back(
          {sqlite3_column_int64(st, ctsColumn), sqlite3_column_int64(st, mtsColumn),
           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, attrColumn)))});
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return rows;
  }
  /// One screen of rows drawn as plain text lines.
  static void barePaint(const std::vector<Row> &rows) {
    QImage img(kListSize, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const int height = p.fontMetrics().height() * 2;
    for (int i = 0, y = 0; i < int(rows.size()) && y < kListSize.height(); ++i, y += height)
      p.drawText(8, y + height / 2, rows[size_t(i)].name);
    p.end();
    benchmark::DoNotOptimize(img.bits());
  }
};

Tab &tab(int notes) {
  static std::map<int, std::unique_ptr<Tab>> tabs;
  auto &t = tabs[notes];
  if (!t) t = std::make_unique<Tab>(notes);
  return *t;
}

void report(benchmark::State &state, const std::string &name, double oursNs, double bareNs) {
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursNs / n / 1e6;
  state.counters["bare_ms"] = bareNs / n / 1e6;
  state.counters["ratio"] = oursNs / bareNs;
  growthCounters(state, name, oursNs / n, bareNs / n);
}

void ListFirstPaint(benchmark::State &state) {
  Tab &t = tab(int(state.range(0)));
  double oursNs = 0, bareNs = 0;
  for (auto _ : state) {
    t.forget();
    auto start = BenchClock::now();
    runTask(t.state->listRebuild());
    t.paint();
    oursNs += nsSince(start);
    start = BenchClock::now();
    Tab::barePaint(t.bareRows());
    bareNs += nsSince(start);
  }
  report(state, "ListFirstPaint", oursNs, bareNs);
}

void ListSort(benchmark::State &state) {
  Tab &t = tab(int(state.range(0)));
  runTask(t.state->listRebuild());
  const std::vector<Tab::Row> rows = t.bareRows();
  double oursNs = 0, bareNs = 0;
  bool flip = false;
  for (auto _ : state) {
    t.setting.sortModeGroup = flip ? NoteListSortMode::modificationDesc : NoteListSortMode::creationAsc;
    auto start = BenchClock::now();
    runTask(t.state->listRebuild());
    t.paint();
    oursNs += nsSince(start);
    start = BenchClock::now();
    std::vector<Tab::Row> sorted = rows;
    if (flip)
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const Tab::Row &a, const Tab::Row &b) { return a.mts > b.mts; });
    else
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const Tab::Row &a, const Tab::Row &b) { return a.cts < b.cts; });
    Tab::barePaint(sorted);
    bareNs += nsSince(start);
    flip = !flip;
  }
  t.setting.sortModeGroup = NoteListSortMode::user;
  report(state, "ListSort", oursNs, bareNs);
}

void TreePaint(benchmark::State &state) {
  Tab &t = tab(int(state.range(0)));
  t.forget();
  runTask(t.state->rebuildAll());
  if (t.folder->childNoteCount() != state.range(0)) state.SkipWithError("the folder's notes were not read");
  NoteTabTree tree(*t.state);
  tree.resize(kListSize);
  std::vector<Tab::Row> bareRows;
  for (const TreeGroup::Ptr &g : t.state->treeGroupList)
    bareRows.push_back({0, 0, g->name + QStringLiteral(" %1").arg(state.range(0))});
  double oursNs = 0, bareNs = 0;
  for (auto _ : state) {
    auto start = BenchClock::now();
    tree.rowsChanged();
    QImage img(tree.size(), QImage::Format_ARGB32);
    tree.render(&img);
    benchmark::DoNotOptimize(img.bits());
    oursNs += nsSince(start);
    start = BenchClock::now();
    Tab::barePaint(bareRows);
    bareNs += nsSince(start);
  }
  report(state, "TreePaint", oursNs, bareNs);
}

}  // namespace

BENCHMARK(TreePaint)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListFirstPaint)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListSort)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
