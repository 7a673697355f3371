// The note model's database reads beside the bare SQL that reads the same rows, on a database
// of 50,000 items and 100,000 links:
//   ChangeListFirst / ChangeListDeep: one page of the change list (noteRowAllList, items made
//     and registered, the page bound taken), the first page and one 400 rows deep, against the
//     same SELECT through the bare C API.
//   OpenFolder: loading the 5,000 children of one folder in their stored order (noteChildLoad,
//     fresh items each run) against the bare SELECT of the same rows.
//   Search/1 and Search/50: the note search over 10,000 notes of 20 KB that match in 1% and 50%
//     of them, against the bare LIKE query over the same rows. rss_kb after the runs shows the
//     memory the search keeps.
// Each reports ratio = ours / bare; the aim is at most 3.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>

#include "bench/bench_note_store.h"
#include "bench/bench_util.h"
#include "testing/fake_note_env.h"
#include "testing/run_task.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_rows.h"
#include "vxnote/note_tree.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr int kItems = 50'000;
constexpr int kLinks = 100'000;
constexpr int kFolderChildren = 5'000;
constexpr qint64 kFolderId = 9'000'000;
constexpr int kSearchNotes = 10'000;
constexpr int kNoteBytes = 20'000;

long rssKb() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// A note's content of about kNoteBytes with "needle" in it or not.
QString content(bool match, int i) {
  QString text = QStringLiteral("line %1 of ordinary words about the weather and the garden ").arg(i);
  while (text.size() < kNoteBytes / 200) text += text;
  Json lines = Json::array();
  for (int l = 0; l < 200; ++l)
    lines.push_back(Json{
        {"u", l + 2}, {"a", {{"p", 1}}}, {"c", {(l == 100 && match ? "needle " : "") + text.toStdString()}}});
  return QString::fromStdString(
      Json{{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"title"}}, {"l", lines}}}}.dump());
}

struct Store : BenchNoteStore {
  sqlite3 *raw = nullptr;

  Store() {
    NoteItem *month = nullptr;
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      co_await env.root(0)->initBase(t);
      const QDate today = QDate::currentDate();
      month = co_await env.root(0)->memoMonthForce(t, today);
    }));
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      fill(t, month->rec.id);
      co_return;
    }));
    check(sqlite3_open(db.dbFilePath().toUtf8().constData(), &raw));
  }
  ~Store() { sqlite3_close(raw); }

  // Plain code, not a coroutine: the statements' argument lists are brace lists.
  static void fill(Txn t, qint64 monthId) {
    const QString attr = QStringLiteral(R"({"name":"m%1","mcls":"m","ver":5})");
    for (int i = 0; i < kItems; ++i) {
      const bool inFolder = i < kFolderChildren;
      t.execute(
          QStringLiteral("INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, type, attr, content) "
                         "VALUES (0, ?, ?, 'u', 'p', ?, ?, 'kn', ?, '{}')"),
          {20'000 + i, inFolder ? kFolderId : monthId, 1'600'000'000 + i, 1'600'000'000 + i / 3,
           attr.arg(i)});
    }
    for (int i = 0; i < kLinks; ++i)
      t.execute(
          QStringLiteral("INSERT INTO comLink (ownerGroupUid, ownerId, ownerDtype, targetGroupUid, targetId, "
                         "targetDtype, lType, attr) VALUES (0, ?, 'ki', 0, ?, 'ki', 't', '')"),
          {20'000 + i % kItems, 70'000 + i % 50});
    for (int i = 0; i < kSearchNotes; ++i)
      t.execute(
          QStringLiteral("INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, type, attr, content) "
                         "VALUES (0, ?, ?, 'u', 'p', 1, 1, 'kn', ?, ?)"),
          {200'000 + i, monthId, attr.arg(i), content(false, i)});
  }
  static void update(Txn t, int percent) {
    for (int i = 0; i < kSearchNotes; ++i)
      t.execute("UPDATE knowItem SET content = ? WHERE groupUid = 0 AND id = ?",
                {content(i % 100 < percent, i), 200'000 + i});
  }

  static void check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error("sqlite call failed");
  }
  // Makes `percent` of the search notes match.
  void searchMatches(int percent) {
    runTask(db.trans([&](Txn t) -> QCoro::Task<> {
      update(t, percent);
      co_return;
    }));
  }
  // The rows of `sql` read through the C API, every column touched; the number of rows.
  int bare(const char *sql, const std::vector<std::string> &texts = {}) {
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr));
    for (size_t i = 0; i < texts.size(); ++i)
      sqlite3_bind_text(st, int(i + 1), texts[i].c_str(), int(texts[i].size()), SQLITE_TRANSIENT);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(st); ++c) bytes += size_t(sqlite3_column_bytes(st, c));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return rows;
  }
  void forget() {
    NoteRoot &root = *env.root(0);
    std::erase_if(root.idMap, [](const auto &e) { return e.first >= 20'000; });
  }
};

Store &store() {
  static Store s;
  return s;
}

template <class Ours, class Bare>
void versus(benchmark::State &state, Ours ours, Bare bare) {
  double oursNs = 0, bareNs = 0;
  for (auto _ : state) {
    store().forget();
    auto t0 = BenchClock::now();
    ours();
    oursNs += nsSince(t0);
    t0 = BenchClock::now();
    bare();
    bareNs += nsSince(t0);
  }
  state.counters["ours_ms"] = oursNs / state.iterations() / 1e6;
  state.counters["bare_ms"] = bareNs / state.iterations() / 1e6;
  state.counters["ratio"] = oursNs / bareNs;
  state.counters["rss_kb"] = double(rssKb());
}

void changeList(benchmark::State &state, int depth) {
  Store &s = store();
  std::optional<NotePageBound> bound;
  if (depth) bound = NotePageBound{QDateTime::fromSecsSinceEpoch(1'600'000'000 + (kItems - depth) / 3), 0};
  const std::string sql =
      "SELECT " + kNoteColumns.toStdString() +
      " FROM knowItem WHERE groupUid = 0 AND type IN ('kn','memoSub','noteSub') AND "
      "coalesce(json_extract(CASE WHEN json_valid(attr) THEN json_extract(attr, '$.flag') END, '$.ah'), 0) = "
      "0 " +
      (depth ? "AND (mts < " + std::to_string(bound->time.toSecsSinceEpoch()) +
                   " OR (mts = " + std::to_string(bound->time.toSecsSinceEpoch()) + " AND rowid < 0)) "
             : std::string()) +
      "ORDER BY mts DESC, rowid DESC LIMIT 100";
  versus(
      state,
      [&] {
        runTask(s.db.trans([&](Txn t) -> QCoro::Task<> {
          const NotePage page = noteRowAllList(t, 0, std::nullopt, false, "modificationDesc", bound);
          for (const RecordNote &r : page.rows) benchmark::DoNotOptimize(s.note->itemFromRecord(r));
          co_return;
        }));
      },
      [&] { s.bare(sql.c_str()); });
}

void ChangeListFirst(benchmark::State &state) {
  changeList(state, 0);
}
void ChangeListDeep(benchmark::State &state) {
  changeList(state, 400);
}

void OpenFolder(benchmark::State &state) {
  Store &s = store();
  RecordNote r;
  r.id = kFolderId;
  r.pid = 0;
  r.setType("kn");
  auto folder = std::make_shared<NoteItem>(r);
  versus(
      state,
      [&] {
        NoteItem::List list =
            runTask(s.db.trans([&](Txn t) { return noteChildLoad(t, 0, kFolderId, folder.get()); }));
        if (list.size() != size_t(kFolderChildren)) throw std::runtime_error("wrong child count");
      },
      [&] {
        s.bare(("SELECT " + kNoteColumns.toStdString() + " FROM knowItem WHERE groupUid = 0 AND pid = " +
                std::to_string(kFolderId) + " ORDER BY rowid")
                   .c_str());
      });
}

void Search(benchmark::State &state) {
  Store &s = store();
  s.searchMatches(int(state.range(0)));
  std::vector<SearchItem> results;
  versus(
      state,
      [&] {
        runTask(s.helper.doSearch(results, "needle"));
        results.clear();
      },
      [&] {
        s.bare(
            "SELECT rowid, groupUid, id, pid, uid, puid, cts, mts, owner, type, attr, content, extra FROM "
            "knowItem "
            "WHERE groupUid = 0 AND type IN ('kn','memoSub','noteSub') AND (attr LIKE ?1 ESCAPE '\\' OR "
            "content "
            "LIKE ?1 ESCAPE '\\')",
            {"%needle%"});
      });
}

BENCHMARK(ChangeListFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeListDeep)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
