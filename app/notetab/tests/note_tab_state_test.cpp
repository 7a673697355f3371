#include "app/notetab/note_tab_state.h"

#include <qcoro/qcorotimer.h>
#include <QTest>
#include "notetab_fixture.h"

#include "testing/wait_for.h"
#include "vxnote/note_helper.h"

namespace {

TEST_F(NoteTabTest, TreeBuildListsFixedRowsThenFoldersInPreOrder) {
  NoteItem::Ptr a = add(pkg(), "A", true);
  add(pkg(), "n1");
  NoteItem::Ptr a1 = add(a.get(), "A1", true);
  add(a1.get(), "A1x", true);
  add(pkg(), "B", true);
  txn([&](Txn t) { return tab->treeBuild(t); });
  QStringList rows;
  for (const TreeGroup::Ptr &g : tab->treeGroupList)
    rows << QString("%1:%2:%3").arg(int(g->type)).arg(g->name).arg(g->level);
  EXPECT_EQ(rows, (QStringList{"0:All notes:0", "2:Shared list:0", "1:Trash:0", "3:Note:0", "4:A:1", "4:A1:2",
                               "4:A1x:3", "4:B:1"}));
  EXPECT_EQ(tab->treeGroupList[2]->item.get(), root().noteBin);
  EXPECT_EQ(tab->treeGroupList[4]->valueKey(), "noteTree/" + a->gsId());
  EXPECT_EQ(tab->treeGroupList[0]->valueKey(), "noteTree/changeList");
}

TEST_F(NoteTabTest, FolderListShowsOwnRowThenChildrenSortedBySetting) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr n1 = add(f.get(), "n1");
  CoClock::advance(1000);
  NoteItem::Ptr g = add(f.get(), "G", true);
  CoClock::advance(1000);
  NoteItem::Ptr n2 = add(f.get(), "n2");
  txn([&](Txn t) -> QCoro::Task<> { co_await f->sepAdd(t, 1, false); });
  setting->sortModeGroup = NoteListSortMode::user;
  showGroup(f.get());
  EXPECT_EQ(rowNames(), (QStringList{"F", "G", "|", "n1", "n2"}));  // the stored order
  setting->sortModeGroup = NoteListSortMode::modificationDesc;
  showGroup(f.get());
  // Folders first (the folder's own row among them), then the notes newest first; no separator.
  EXPECT_EQ(rowNames(), (QStringList{"G", "F", "n2", "n1"}));
  setting->sortModeGroup = NoteListSortMode::fromStr("nonsense");
  showGroup(f.get());
  EXPECT_EQ(rowNames(), (QStringList{"F", "G", "n1", "n2"}));
}

TEST_F(NoteTabTest, TrashListHasBinOnTopThenBothBinsNewestFirstWhateverTheSortMode) {
  NoteItem::Ptr old = add(pkg(), "old");
  txn([&](Txn t) { return old->moveToBin(t, true); });
  CoClock::advance(5000);
  NoteItem::Ptr memo = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    QString name = QStringLiteral("memo");
    Json content = Json::object();
    NoteItem::Ptr m =
        co_await root().memo->noteAdd(t, NoteType::kn, NoteClass::m, std::move(name), std::move(content));
    co_await m->doAdd(t);
    co_await m->moveToBin(t, true);
    co_return m;
  });
  CoClock::advance(5000);
  NoteItem::Ptr fresh = add(pkg(), "fresh");
  txn([&](Txn t) { return fresh->moveToBin(t, true); });
  setting->sortModeTrash = NoteListSortMode::user;
  showGroup(root().noteBin, TreeGroupType::trash);
  ASSERT_EQ(tab->noteListItems->size(), 4u);
  EXPECT_EQ(tab->noteListItems->front().item.get(), root().noteBin);
  EXPECT_EQ(rowNames().mid(1), (QStringList{"fresh", memo->getName(), "old"}));
}

TEST_F(NoteTabTest, SharedListStartsWithPackageAndListsSharedAndPublishedNotesOnce) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr both = add(f.get(), "both");
  NoteItem::Ptr web = add(pkg(), "web");
  add(pkg(), "plain");
  both->attrSetStr(FieldDefStr::shareGsId, "u.7.0.1");
  both->attrSetStr(FieldDefStr::pub, "k1");
  web->attrSetStr(FieldDefStr::pub, "k2");
  showGroup(nullptr, TreeGroupType::sharedList);
  ASSERT_EQ(rowNames(), (QStringList{pkg()->getName(), "both", "web"}));
  EXPECT_EQ((*tab->noteListItems)[0].kind, NoteListItemType::shared);
  EXPECT_EQ((*tab->noteListItems)[1].kind, NoteListItemType::shared);
  EXPECT_EQ((*tab->noteListItems)[2].kind, NoteListItemType::web);
}

TEST_F(NoteTabTest, ChangeListKeepsTheModelOrder) {
  NoteItem::Ptr a = add(pkg(), "a");
  NoteItem::Ptr b = add(pkg(), "b");
  helper->filteredList = {b, a};
  setting->sortModeChange = NoteListSortMode::creationAsc;
  showGroup(nullptr, TreeGroupType::all);
  EXPECT_EQ(rowNames(), (QStringList{"b", "a"}));
  EXPECT_EQ(tab->noteListItems->front().kind, NoteListItemType::changed);
}

// A note of the shown folder was saved: its row takes its new name and place at once, in
// memory; neither the tree nor the list is read again. A change that moves a note still is.
TEST_F(NoteTabTest, ASavedNoteOfTheListUpdatesItsRowWithoutARebuild) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr n1 = add(f.get(), "n1");
  CoClock::advance(1000);
  add(f.get(), "n2");
  setting->sortModeGroup = NoteListSortMode::modificationDesc;
  showGroup(f.get());
  ASSERT_EQ(rowNames(), (QStringList{"F", "n2", "n1"}));
  const int passes = tab->rebuildPasses();
  int listChanges = 0;
  QObject::connect(tab.get(), &NoteTabState::listChanged, [&] { ++listChanges; });
  CoClock::advance(1000);
  n1->attrSetStr(FieldDefStr::name, "n1 saved");
  txn([&](Txn t) { return n1->doUpdate(t); });
  Note::g()->itemNotifier.noti(n1.get());
  EXPECT_EQ(rowNames(), (QStringList{"F", "n1 saved", "n2"}));
  EXPECT_EQ(listChanges, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(tab->rebuildPasses(), passes);

  NoteItem::Ptr other = add(pkg(), "elsewhere");
  Note::g()->itemNotifier.noti(other.get());  // not in this list: read again
  EXPECT_TRUE(waitFor([&] { return tab->rebuildPasses() == passes + 1; }, 20000));
}

TEST_F(NoteTabTest, UnknownGroupTypeFailsTheBuild) {
  tab->setCurGroup(std::make_shared<TreeGroup>(QString(), TreeGroupType(7)));
  EXPECT_EQ(errorOf(tab->listRebuild()), "invalid current note group type - 7");
}

TEST_F(NoteTabTest, ThreeNoticesDuringARebuildGiveExactlyOneMorePass) {
  showGroup(pkg());
  const int before = tab->rebuildPasses();
  // Another transaction holds the database, so the first notice's pass waits its turn while
  // three more notices arrive.
  bool held = false, done = false;
  auto hold = [&](Txn) -> QCoro::Task<> {
    held = true;
    const std::chrono::milliseconds pause(30);
    co_await QCoro::sleepFor(pause);
  };
  auto holder = [&]() -> QCoro::Task<> { co_await db->trans(hold); };
  QCoro::Task<> holding = holder();
  ASSERT_TRUE(held);
  auto first = [&]() -> QCoro::Task<> {
    co_await tab->onUpdateNoteList();
    done = true;
  };
  QCoro::Task<> running = first();
  for (int i = 0; i < 3; ++i) runTask(tab->onUpdateNoteList());
  while (!done) QCoreApplication::processEvents();
  EXPECT_EQ(tab->rebuildPasses() - before, 2);
  // A store notice reaches the tab the same way.
  Note::g()->itemNotifier.noti(nullptr);
  waitFor([&] { return tab->rebuildPasses() - before >= 3; });
  EXPECT_EQ(tab->rebuildPasses() - before, 3);
}

TEST_F(NoteTabTest, OpeningAFolderShowsItsListAndOpensNoNote) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  add(f.get(), "x");
  runTask(tab->openNote(f->strId(), std::nullopt));
  EXPECT_EQ(opener.releases, 1);  // the open note was released all the same
  EXPECT_TRUE(opener.shown.isEmpty());
  EXPECT_EQ(tab->curGroup()->item, f);
  EXPECT_EQ(rowNames(), (QStringList{"F", "x"}));
  EXPECT_EQ(helper->curGroupType, TreeGroupType::group);
}

TEST_F(NoteTabTest, OpeningANoteMovesTheListToItsFolderUnlessTrashOrNewNote) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr x = add(f.get(), "x");
  showGroup(pkg(), TreeGroupType::root);
  runTask(tab->openNote(x->strId(), std::nullopt));
  EXPECT_EQ(opener.shown, QStringList{x->strId() + "@-"});
  EXPECT_EQ(tab->curGroup()->item, f);
  EXPECT_EQ(setting->noteId, x->strId());

  showGroup(root().noteBin, TreeGroupType::trash);
  runTask(tab->openNote(x->strId(), std::nullopt));
  EXPECT_EQ(tab->curGroup()->type, TreeGroupType::trash);

  showGroup(pkg(), TreeGroupType::root);
  runTask(tab->newNote());
  EXPECT_EQ(opener.shown.last(), "new@" + pkg()->strId());
  EXPECT_EQ(tab->curGroup()->item.get(), pkg());
}

TEST_F(NoteTabTest, KeepChangeListCarriesTheNotesFolderForTheNextNewNote) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr x = add(f.get(), "x");
  showGroup(nullptr, TreeGroupType::all);
  runTask(tab->openNote(x->strId(), std::nullopt, true));
  EXPECT_EQ(tab->curGroup()->type, TreeGroupType::all);
  EXPECT_EQ(tab->curGroup()->item, f);
  runTask(tab->newNote());
  EXPECT_EQ(opener.shown.last(), "new@" + f->strId());
}

TEST_F(NoteTabTest, SearchTextOpensTheFindBarAfterTheNoteIsShown) {
  NoteItem::Ptr x = add(pkg(), "x");
  runTask(tab->openNote(x->strId(), std::nullopt, false, std::nullopt, QString("needle")));
  EXPECT_TRUE(opener.findBars.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(opener.findBars, QStringList{"needle"});
}

// A start that opens its saved note next leaves the change list unread while the note's folder
// is what the list shows, and reads it once the open leaves the change list current.
TEST_F(NoteTabTest, AStartThatOpensItsNoteReadsTheChangeListOnlyToShowIt) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr x = add(f.get(), "x");
  add(pkg(), "y");
  runTask(tab->init());
  ASSERT_EQ(tab->curGroup()->type, TreeGroupType::all);
  const QStringList changeList = rowNames();
  ASSERT_TRUE(changeList.contains("y")) << changeList.join(",").toStdString();
  struct Case {
    const char *what;
    QString open;
    bool changeListShown;
  };
  const Case cases[] = {
      {"a note in a folder", x->strId(), false},
      {"a note that is gone", "0.9999", true},
      {"an id that is no id", "not-an-id", true},
  };
  for (const Case &c : cases) {
    helper->memoList.reset();
    helper->filteredList.clear();
    tab = std::make_unique<NoteTabState>(&opener);
    runTask(tab->init(true));
    EXPECT_FALSE(helper->memoList) << c.what << ": read before the open";
    EXPECT_EQ(tab->curGroup()->type, TreeGroupType::all) << c.what;
    runTask(tab->openNote(c.open, std::nullopt));
    if (c.changeListShown) {
      ASSERT_TRUE(waitFor([&] { return tab->noteListItems.has_value(); })) << c.what;
      EXPECT_EQ(tab->curGroup()->type, TreeGroupType::all) << c.what;
      EXPECT_EQ(rowNames(), changeList) << c.what;
    } else {
      EXPECT_EQ(tab->curGroup()->item, f) << c.what;
      EXPECT_EQ(rowNames(), (QStringList{"F", "x"})) << c.what;
      EXPECT_FALSE(helper->memoList) << c.what << ": read for a list no one sees";
    }
  }
}

TEST_F(NoteTabTest, AFailedOpenShowsOpenNoteAfterTheReleases) {
  runTask(tab->openNote(QString("not-an-id"), std::nullopt));
  EXPECT_EQ(opener.releases, 1);
  ASSERT_EQ(dialogs.failures.size(), 1);
  EXPECT_TRUE(dialogs.failures[0].startsWith("Open Note|Failed to open note|"));
}

TEST_F(NoteTabTest, AddGroupStoresTheFolderSyncsAndRebuilds) {
  showGroup(pkg(), TreeGroupType::root);
  dialogs.inputs = {QString("New one")};
  const int syncs = env.syncs;
  runTask(tab->addGroup(pkg()->self()));
  EXPECT_EQ(env.syncs, syncs + 1);
  EXPECT_EQ(tab->treeGroupList.back()->name, "New one");
  EXPECT_EQ(rowCount("json_extract(attr,'$.name')='New one' AND json_extract(attr,'$.grp')=1"), 1);
  dialogs.inputs = {std::nullopt};
  runTask(tab->addGroup(pkg()->self()));
  EXPECT_EQ(env.syncs, syncs + 1);
}

TEST_F(NoteTabTest, ListTapsEnterFoldersAndMoveUp) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr g = add(f.get(), "G", true);
  showGroup(f.get());
  runTask(tab->onListNoteTap((*tab->noteListItems)[1], 1));
  EXPECT_EQ(tab->curGroup()->item, g);
  ASSERT_EQ(tab->groupHistory.size(), 1u);
  runTask(tab->onListNoteTap((*tab->noteListItems)[0], 0));
  EXPECT_EQ(tab->curGroup()->item, f);
  // The package's own row at the top changes nothing on the desktop.
  showGroup(pkg(), TreeGroupType::root);
  runTask(tab->onListNoteTap((*tab->noteListItems)[0], 0));
  EXPECT_EQ(tab->curGroup()->item.get(), pkg());
}

}  // namespace
