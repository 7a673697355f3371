#include "app/notetab/note_tab.h"

#include <QMouseEvent>
#include <QTest>

#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_tree.h"
#include "app/notetab/split_bar.h"
#include "notetab_fixture.h"

namespace {

using DropTest = NoteTabTest;

TEST_F(DropTest, ZonesSplitARowIntoQuartersAndAHalf) {
  EXPECT_EQ(dropZoneAt(104, 100, 40), DropZone::upper);
  EXPECT_EQ(dropZoneAt(110, 100, 40), DropZone::middle);
  EXPECT_EQ(dropZoneAt(130, 100, 40), DropZone::middle);
  EXPECT_EQ(dropZoneAt(131, 100, 40), DropZone::lower);
}

TEST_F(DropTest, ListRowsTakeNotesIntoFoldersAndReorderSiblings) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr g = add(f.get(), "G", true);
  NoteItem::Ptr a = add(f.get(), "a");
  NoteItem::Ptr b = add(f.get(), "b");
  NoteItem::Ptr c = add(f.get(), "c");
  auto drop = [&](NoteItem::Ptr dragged, NoteItem::Ptr target, DropZone zone) {
    return txn([&](Txn t) { return listRowDrop(t, dragged.get(), target.get(), zone); });
  };
  // A folder onto a note row is refused; a change-list row takes nothing.
  EXPECT_FALSE(listRowAccepts({a, NoteListItemType::note}, {NoteDragItem::kList, g}));
  EXPECT_TRUE(listRowAccepts({g, NoteListItemType::note}, {NoteDragItem::kList, a}));
  EXPECT_FALSE(listRowAccepts({g, NoteListItemType::changed}, {NoteDragItem::kList, a}));
  EXPECT_FALSE(listRowAccepts({g, NoteListItemType::note}, {NoteDragItem::kTree, a}));
  EXPECT_FALSE(drop(a, a, DropZone::middle));  // its own row
  EXPECT_FALSE(drop(a, b, DropZone::middle));  // a note row's middle
  EXPECT_TRUE(drop(c, a, DropZone::upper));    // before a
  EXPECT_EQ(names(*f), (QStringList{"G", "c", "a", "b"}));
  EXPECT_TRUE(drop(c, b, DropZone::lower));  // after b
  EXPECT_EQ(names(*f), (QStringList{"G", "a", "b", "c"}));
  EXPECT_TRUE(drop(a, g, DropZone::upper));  // a note over a folder row goes inside, whatever the zone
  EXPECT_EQ(a->parent, g.get());
  EXPECT_TRUE(drop(a, g, DropZone::middle));  // on the row of its own folder: one level up
  EXPECT_EQ(a->parent, f.get());
}

TEST_F(DropTest, TreeRowsMoveFoldersAndRefuseBinsAndListsWithoutItems) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr g = add(pkg(), "G", true);
  NoteItem::Ptr h = add(pkg(), "H", true);
  const TreeGroup trash(QString(), TreeGroupType::trash, root().noteBin->self());
  EXPECT_FALSE(treeRowAccepts(trash, {NoteDragItem::kTree, f}));
  EXPECT_FALSE(treeRowAccepts(*TreeGroup::change(), {NoteDragItem::kTree, f}));
  auto drop = [&](NoteItem::Ptr dragged, NoteItem *target, DropZone zone) {
    return txn([&](Txn t) { return treeRowDrop(t, dragged.get(), target, zone); });
  };
  EXPECT_TRUE(drop(h, f.get(), DropZone::upper));
  EXPECT_EQ(names(*pkg()), (QStringList{"H", "F", "G"}));
  EXPECT_TRUE(drop(h, g.get(), DropZone::lower));
  EXPECT_EQ(names(*pkg()), (QStringList{"F", "G", "H"}));
  EXPECT_TRUE(drop(h, f.get(), DropZone::middle));
  EXPECT_EQ(h->parent, f.get());
  EXPECT_FALSE(drop(h, f.get(), DropZone::middle));  // already there: nothing moves
  EXPECT_TRUE(drop(h, pkg(), DropZone::upper));      // the package always takes the middle
  EXPECT_EQ(h->parent, pkg());
  EXPECT_EQ(errorOf(db->trans([&](Txn t) -> QCoro::Task<bool> {
              QString name = QStringLiteral("in");
              Json content = Json::object();
              NoteItem::Ptr inner = co_await f->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name),
                                                        std::move(content), true);
              co_await inner->doAdd(t);
              const bool moved = co_await treeRowDrop(t, f.get(), inner.get(), DropZone::middle);
              co_return moved;
            })),
            "Invalid parent");
}

TEST_F(DropTest, TreeCurrentRowAndCounts) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  add(f.get(), "n1");
  add(f.get(), "sub", true);
  const TreeGroup row(QString(), TreeGroupType::group, f, 1);
  EXPECT_EQ(treeRowCount(row), 1);
  TreeGroup fromChange(QString(), TreeGroupType::all, f);
  EXPECT_TRUE(treeRowIsCurrent(row, &fromChange));
  EXPECT_TRUE(treeRowIsCurrent(*TreeGroup::change(), &fromChange));
  EXPECT_FALSE(treeRowIsCurrent(*TreeGroup::shared(), &fromChange));
  NoteItem::Ptr n = add(pkg(), "gone");
  txn([&](Txn t) { return n->moveToBin(t, true); });
  EXPECT_EQ(treeRowCount(TreeGroup(QString(), TreeGroupType::trash, root().noteBin->self())), 1);
}

TEST_F(NoteTabTest, TheTabShowsTreeListAndEditorAndATapOpensTheNote) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr x = add(f.get(), "x");
  setting->treeWidth = 7;  // a stored width below the minimum comes back as 20
  NoteTab widget(*tab, new QWidget);
  EXPECT_EQ(widget.splitBar()->sizes()[0].size, 20);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  showGroup(f.get());
  NoteListView *view = widget.list()->view();
  ASSERT_EQ(view->rowAt(QPoint(10, view->rowHeight() + 5)), 1);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, view->rowHeight() + 5));
  for (int i = 0; i < 50 && opener.shown.isEmpty(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(opener.shown, QStringList{x->strId() + "@-"});
  // The tree's rows follow the state; a tap on "Trash" shows the trash.
  ASSERT_EQ(tab->treeGroupList.size(), 5u);
  QTest::mouseClick(widget.tree()->viewport(), Qt::LeftButton, {},
                    QPoint(40, NoteTabTree::kRowHeight * 2 + 5));
  for (int i = 0; i < 50 && tab->curGroup()->type != TreeGroupType::trash; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(tab->curGroup()->type, TreeGroupType::trash);
}

}  // namespace
