// The memo list model: the compositions of the change list, the filters and the search.
#include "note_fixture.h"
#include "testing/wait_for.h"
#include "vxnote/note_rows.h"

namespace {

class NoteHelperTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
    month = txn([&](Txn t) { return root().memoMonthForce(t, QDate(2024, 3, 5)); });
  }
  NoteItem::Ptr memo(const QString &name, int minutesAgo) {
    NoteItem::Ptr m = add(month, name, false, NoteClass::m);
    m->rec.mts = QDateTime::fromSecsSinceEpoch(CoClock::nowSec() - minutesAgo * 60);
    txn([&](Txn t) { return note->dbNoteUpdate(t, *m); });
    return m;
  }
  QStringList shown() {
    QStringList out;
    for (const NoteItem::Ptr &i : helper->filteredList)
      out << (i.get() == NoteHelper::todayItem() ? "today"
              : i.get() == NoteHelper::pinSep()  ? "sep"
                                                 : i->getName());
    return out;
  }
  void query() {
    runTask(helper->noteListQuery());
    helper->memoFilterList();
  }
  NoteItem *month = nullptr;
};

TEST_F(NoteHelperTest, ChangeListCompositions) {
  NoteItem::Ptr a = memo("a", 3), b = memo("b", 2), c = memo("c", 1);
  NoteItem::Ptr today = txn([&](Txn t) { return root().dayMemoToday(t, true); });
  today->attrSetInt(FieldDefInt::chCnt, 5);  // not empty, still never a row under "ch"
  txn([&](Txn t) { return note->dbNoteUpdate(t, *today); });
  query();
  EXPECT_EQ(shown(), (QStringList{"today", "c", "b", "a"}));

  for (NoteItem *p : {a.get(), b.get()}) {
    p->attrSetBool(FieldDefBool::pin, true);
    note->pinAdd(*p);
  }
  helper->memoFilterList();
  EXPECT_EQ(shown(), (QStringList{"today", "a", "b", "sep", "c"}));
  // Every row, pseudo rows too, has its two keys, made once and kept across rebuilds.
  for (const NoteItem::Ptr &i : helper->filteredList) {
    ASSERT_TRUE(i->listKey && i->memoKey);
    EXPECT_EQ(i->listKey->label, "memoItemCon");
    EXPECT_EQ(i->memoKey->label, "memoItemMemoCon");
  }
  const RowKey *aKey = a->listKey.get();
  helper->memoFilterList();
  EXPECT_EQ(a->listKey.get(), aKey);

  // An archived pin is neither moved nor counted; it keeps its place if the query had it.
  txn([&](Txn t) -> QCoro::Task<> {
    b->flagAdd();
    co_await b->doUpdate(t);
  });
  query();
  EXPECT_EQ(shown(), (QStringList{"today", "a", "sep", "c"}));

  // A tag filter, and the archive filter, show neither today nor pins.
  helper->memoSetFilter(MemoFilterType::ac, nullptr);
  query();
  EXPECT_EQ(shown(), QStringList{"b"});
  helper->memoSetFilter(MemoFilterType::ch, NoteHelper::tagNo());
  query();
  EXPECT_EQ(shown(), (QStringList{"c", "a"}));

  // An empty day memo disappears unless shown on purpose.
  helper->memoSetFilter(MemoFilterType::nm, NoteHelper::tagNo());  // clears the tag filter
  EXPECT_EQ(helper->filterItem, nullptr);
  NoteItem::Ptr other = add(month, "03.01", false, NoteClass::m);
  other->attrSetBool(FieldDefBool::daymemo, true);
  txn([&](Txn t) { return other->doUpdate(t); });
  query();
  EXPECT_FALSE(shown().contains("03.01"));
}

TEST_F(NoteHelperTest, FilterChoicesToggle) {
  helper->memoSetFilter(MemoFilterType::st, nullptr);
  EXPECT_EQ(*helper->filterType, MemoFilterType::st);
  helper->memoSetFilter(MemoFilterType::st, nullptr);
  EXPECT_EQ(*helper->filterType, MemoFilterType::ch);
  NoteItem *tag = NoteHelper::tagNo();
  helper->memoSetFilter(MemoFilterType::st, nullptr);
  helper->memoSetFilter(MemoFilterType::nm, tag);
  EXPECT_EQ(*helper->filterType, MemoFilterType::st);
  EXPECT_EQ(helper->filterItem, tag);
  helper->memoSetFilter(MemoFilterType::nm, tag);
  EXPECT_EQ(helper->filterItem, nullptr);
}

TEST_F(NoteHelperTest, ASavedMemoReturnsToTheListItBelongsIn) {
  NoteItem::Ptr a = memo("a", 3), b = memo("b", 2);
  query();
  helper->memoSetFilter(MemoFilterType::ac, nullptr);
  query();
  EXPECT_TRUE(helper->memoList->empty());
  txn([&](Txn t) { return a->doUpdate(t); });  // not archived: stays out of the archive list
  EXPECT_TRUE(helper->memoList->empty());
  txn([&](Txn t) -> QCoro::Task<> {
    a->flagAdd();
    co_await a->doUpdate(t);
  });
  EXPECT_EQ(shown(), QStringList{"a"});
}

// The change list ("All notes") holds notes and memos: a folder the user made, an item of a tag
// tree and a stray child of the memo package are not among them.
TEST_F(NoteHelperTest, TheChangeListLeavesOutFoldersTagTreesAndTheMemoPackagesOwnChildren) {
  NoteItem::Ptr a = memo("a", 3);
  NoteItem::Ptr folder = add(root().note, "Groceries", true);
  NoteItem::Ptr inFolder = add(folder.get(), "list");
  ASSERT_TRUE(root().memoTag && root().memo);
  add(root().memoTag, "tag tree item", false, NoteClass::m);
  add(root().memo, "stray", false, NoteClass::m);
  NoteItem::List list =
      txn([&](Txn t) { return root().changeLoad(t, std::nullopt, false, "modificationDesc"); });
  QStringList names;
  for (const NoteItem::Ptr &i : list) names << i->getName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"a", "list"}));
}

TEST_F(NoteHelperTest, ChangeListPagesLoseNoRowAtATie) {
  // 150 memos changed in the same second: the page bound falls among them.
  txn([&](Txn t) -> QCoro::Task<> {
    for (int i = 0; i < 150; ++i) {
      QString name = QString::number(i);
      Json content = Json::object();
      NoteItem::Ptr m =
          co_await month->noteAdd(t, NoteType::kn, NoteClass::m, std::move(name), std::move(content));
      co_await m->doAdd(t);
    }
  });
  NoteItem::List list =
      txn([&](Txn t) { return root().changeLoad(t, std::nullopt, false, "modificationDesc"); });
  std::set<qint64> ids;
  for (const NoteItem::Ptr &i : list) ids.insert(i->rec.id);
  EXPECT_EQ(list.size(), 150u);
  EXPECT_EQ(ids.size(), 150u);
  EXPECT_EQ(errorOf(db->trans([&](Txn t) { return root().changeLoad(t, std::nullopt, false, "user"); })),
            "invalid sort mode - user");
}

TEST_F(NoteHelperTest, SearchFindsLinesAndNamesAndSkipsLockedAndStructuralItems) {
  NoteItem::Ptr a = memo("about cats", 1);
  a->data = Json{{"root",
                  {{"u", 1},
                   {"a", {{"p", 1}}},
                   {"c", {"t"}},
                   {"l", {{{"u", 2}, {"c", {"a cat."}}}, {{"u", 3}, {"c", {"concatenate"}}}}}}}};
  txn([&](Txn t) { return a->doUpdate(t); });
  NoteItem::Ptr named = memo("cat names", 2);
  NoteItem::Ptr locked = memo("cat locked", 3);
  locked->attrSetBool(FieldDefBool::enc, true);
  txn([&](Txn t) { return note->dbNoteUpdate(t, *locked); });
  NoteItem::Ptr tag = add(root().memoTag, "cat tag", false, NoteClass::mt);

  std::vector<SearchItem> results;
  EXPECT_TRUE(runTask(helper->doSearch(results, "cat")));
  QStringList found;
  for (const SearchItem &r : results) found << r.name + ":" + QString::number(r.lines.size());
  EXPECT_EQ(found, (QStringList{"about cats:2", "cat names:0"}));
  EXPECT_EQ(results[0].strId, a->strId());
  EXPECT_EQ(results[0].lines[0].uid, 2);
  EXPECT_EQ(results[0].lines[0].text, "a cat.");
  EXPECT_EQ(results[0].lines[1].uid, 3);
  EXPECT_EQ(results[0].parent.get(), a->parentItem());
  EXPECT_EQ(results[0].mts, a->rec.mts);
  EXPECT_EQ(results[0].attr, a->attr);

  // A note that was not loaded is read for the search only: it is found, and not kept.
  const qint64 namedId = named->rec.id;
  NoteItem *namedParent = named->parentItem();
  namedParent->children->erase(
      std::find(namedParent->children->begin(), namedParent->children->end(), named));
  root().idMap.erase(namedId);
  named.reset();
  EXPECT_TRUE(runTask(helper->doSearch(results, "cat")));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].name, "cat names");
  EXPECT_EQ(root().registered(namedId), nullptr);

  EXPECT_TRUE(runTask(helper->doSearch(results, "cat", true)));
  found.clear();
  for (const SearchItem &r : results) found << r.name + ":" + QString::number(r.lines.size());
  EXPECT_EQ(found, (QStringList{"about cats:1", "cat names:0"}));

  setting->searchShowLines = false;
  EXPECT_TRUE(runTask(helper->doSearch(results, "cat")));
  EXPECT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].lines.empty());

  EXPECT_TRUE(runTask(helper->doSearch(results, "")));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(runTask(helper->doSearch(results, "%")));  // wildcards are literal
  EXPECT_TRUE(results.empty());
}

TEST_F(NoteHelperTest, TheSearchQueryPutsNamesHoldingTheTextFirst) {
  NoteItem::Ptr plain = add(root().note, "plain");
  plain->data = Json{{"root", {{"u", 1}, {"c", {"t"}}, {"l", {{{"u", 2}, {"c", {"a kiwi"}}}}}}}};
  txn([&](Txn t) { return plain->doUpdate(t); });
  NoteItem::Ptr named = add(root().note, "KIWI list");
  txn([&](Txn t) -> QCoro::Task<> {
    // A damaged attribute text holding the text: found, with no name to sort it first.
    t.execute(
        "INSERT INTO knowItem (groupUid, id, type, attr, content) VALUES (0, 9990, 'kn', '{kiwi', '{}')");
    co_return;
  });
  const QList<qint64> ids =
      txn([&](Txn t) -> QCoro::Task<QList<qint64>> { co_return noteRowSearchIds(t, "Kiwi"); });
  EXPECT_EQ(ids, (QList<qint64>{named->rec.id, plain->rec.id, 9990}));
}

TEST_F(NoteHelperTest, TextsTypedDuringASearchFoldIntoOneMoreRun) {
  memo("a1", 1);
  memo("abc", 2);
  std::vector<SearchItem> results, other;
  cl.console.clear();
  // A transaction that holds the database makes the first search wait for its turn.
  bool held = false;
  auto hold = db->trans([&](Txn) -> QCoro::Task<> {
    held = true;
    co_await CoTimer::delay(10);
  });
  bool firstDone = false, first = false;
  // The lambda outlives its coroutine: the coroutine reaches its captures through it.
  auto searchA = [&]() -> QCoro::Task<> {
    QString text = QStringLiteral("a");
    first = co_await helper->doSearch(results, std::move(text));
    firstDone = true;
  };
  auto running = searchA();
  EXPECT_TRUE(held);
  EXPECT_TRUE(helper->searching);
  EXPECT_FALSE(runTask(helper->doSearch(other, "ab")));
  EXPECT_FALSE(runTask(helper->doSearch(other, "abc")));
  CoClock::advance(10);
  waitFor([&] { return firstDone; });
  ASSERT_TRUE(firstDone);
  EXPECT_TRUE(first);
  EXPECT_FALSE(helper->searching);
  QStringList runs;
  for (const QString &line : cl.console.split('\n'))
    if (int at = line.indexOf("doSearch "); at >= 0) runs << line.mid(at + 9);
  EXPECT_EQ(runs, (QStringList{"a", "abc"}));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].name, "abc");
}

}  // namespace
