#include <cmath>
#include "app/notetab/note_tab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/notetab/dismiss_keyboard.h"
#include "app/notetab/note_drag.h"
#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_tree.h"
#include "app/notetab/row_view.h"
#include "app/notetab/split_bar.h"
#include "cobase/clock.h"
#include "notetab_fixture.h"
#include "testing/wait_for.h"
#include "vxstore/setting_theme.h"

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

// A row carried onto another row and let go there, through the events a drag brings to the
// view that takes it.
bool dragDrop(QWidget *viewport, const NoteDragItem &payload, QPoint at) {
  std::unique_ptr<QMimeData> mime(noteDragMime(payload));
  QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  return true;
}

// A note or folder moved by dragging reaches other devices at once, as every other change the
// panels make: after the move its group synchronises.
TEST_F(DropTest, AMoveByDragAndDropSynchronisesTheGroup) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr g = add(pkg(), "G", true);
  NoteItem::Ptr a = add(pkg(), "a");
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  showGroup(pkg(), TreeGroupType::root);
  ASSERT_EQ(rowNames(), (QStringList{"note", "F", "G", "a"}));
  NoteListView *list = widget.list()->view();
  const int h = list->rowHeight();
  auto listRow = [&](int i) { return QPoint(60, h * i + h / 2); };
  auto treeRow = [&](const NoteItem::Ptr &item) {
    for (int i = 0; i < int(tab->treeGroupList.size()); ++i)
      if (tab->treeGroupList[i]->item == item)
        return QPoint(60, NoteTabTree::kRowHeight * i + NoteTabTree::kRowHeight / 2);
    return QPoint(-1, -1);
  };
  int syncs = env.syncs;
  // The list's note row onto the list's folder row: into the folder, then the group synchronised.
  ASSERT_TRUE(dragDrop(list->viewport(), {NoteDragItem::kList, a}, listRow(1)));
  ASSERT_TRUE(waitFor([&] { return env.syncs == syncs + 1; })) << env.syncs - syncs;
  EXPECT_EQ(a->parentItem(), f.get());
  // A folder row of the tree onto the middle of another: into it, synchronised.
  syncs = env.syncs;
  ASSERT_TRUE(dragDrop(widget.tree()->viewport(), {NoteDragItem::kTree, g}, treeRow(f)));
  ASSERT_TRUE(waitFor([&] { return env.syncs == syncs + 1; })) << env.syncs - syncs;
  EXPECT_EQ(g->parentItem(), f.get());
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
  EXPECT_TRUE(widget.tree()->isVisible());
  EXPECT_TRUE(widget.list()->isVisible());
  NoteListView *view = widget.list()->view();
  ASSERT_EQ(view->rowAt(QPoint(10, view->rowHeight() + 5)), 1);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, view->rowHeight() + 5));
  waitFor([&] { return !opener.shown.isEmpty(); });
  EXPECT_EQ(opener.shown, QStringList{x->strId() + "@-"});
  // The tree's rows follow the state; a tap on "Trash" shows the trash.
  ASSERT_EQ(tab->treeGroupList.size(), 5u);
  QTest::mouseClick(widget.tree()->viewport(), Qt::LeftButton, {},
                    QPoint(40, NoteTabTree::kRowHeight * 2 + 5));
  waitFor([&] { return tab->curGroup()->type == TreeGroupType::trash; });
  EXPECT_EQ(tab->curGroup()->type, TreeGroupType::trash);
}

// The tree's counts are read when its rows or the list change, not at each paint: they follow
// adds, moves between folders, moves to the trash (from the change list too, whose rows are
// updated in place) and deletes.
TEST_F(NoteTabTest, TreeCountsFollowEveryChangeOfTheFolders) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr g = add(pkg(), "G", true);
  NoteItem::Ptr a = add(f.get(), "a");
  NoteItem::Ptr b = add(f.get(), "b");
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  NoteTabTree *tree = widget.tree();
  auto counts = [&] {
    QStringList out;
    for (const NoteItem *item : {f.get(), g.get(), root().noteBin})
      for (int i = 0; i < int(tab->treeGroupList.size()); ++i)
        if (tab->treeGroupList[i]->item.get() == item) out << tree->countText(i).trimmed();
    return out.join(',');
  };
  EXPECT_EQ(counts(), "2,0,0");  // F, G, Trash
  struct Step {
    const char *what;
    std::function<void()> change;
    const char *counts;
  };
  const Step steps[] = {
      {"an add", [&] { add(f.get(), "c"); }, "3,0,0"},
      {"a move to another folder", [&] { txn([&](Txn t) { return b->changeParent(t, g.get(), -1); }); },
       "2,1,0"},
      {"a move to the trash from the change list",
       [&] {
         helper->filteredList = {a};
         showGroup(nullptr, TreeGroupType::all);
         txn([&](Txn t) { return a->moveToBin(t, true); });
       },
       "1,1,1"},
      {"a delete", [&] { txn([&](Txn t) { return b->doDelete(t); }); }, "1,0,1"},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    env.changed.clear();
    step.change();
    // The notices the application's synchroniser passes on to the tab.
    const std::vector<NoteItem *> changed = env.changed;
    for (NoteItem *item : changed) Note::g()->itemNotifier.noti(item);
    EXPECT_TRUE(waitFor([&] { return counts() == step.counts; }, 20000)) << counts().toStdString();
  }
}

// Folding a folder hides every folder and divider below it at any depth and keeps its own
// row; the fold button follows the folded state and the pointer, and survives in the store.
TEST_F(NoteTabTest, FoldingHidesDescendantRowsAndTheButtonFollowsThePointer) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr g = add(f.get(), "G", true);
  NoteItem::Ptr h = add(g.get(), "H", true);
  NoteItem::Ptr leaf = add(pkg(), "Leaf", true);
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  NoteTabTree *tree = widget.tree();
  auto shownNames = [&] {
    QStringList out;
    for (int i : tree->shownRows()) out << tab->treeGroupList[i]->name;
    return out;
  };
  auto indexOf = [&](const NoteItem::Ptr &item) {
    for (int i = 0; i < int(tab->treeGroupList.size()); ++i)
      if (tab->treeGroupList[i]->item == item) return i;
    return -1;
  };
  EXPECT_EQ(shownNames().mid(4), (QStringList{"F", "G", "H", "Leaf"}));
  const TreeGroup &fRow = *tab->treeGroupList[indexOf(f)];
  EXPECT_EQ(treeRowFoldText(fRow, false), "");
  EXPECT_EQ(treeRowFoldText(fRow, true), "-");
  EXPECT_EQ(treeRowFoldText(*tab->treeGroupList[indexOf(leaf)], true), "");  // no child folder

  // The pointer over F shows "-"; pressing it folds F.
  const QPoint overF(20, 4 * NoteTabTree::kRowHeight + 5);
  ASSERT_EQ(tree->rowAt(overF), indexOf(f));
  QMouseEvent move(QEvent::MouseMove, QPointF(overF), tree->viewport()->mapToGlobal(QPointF(overF)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &move);
  const QRect button = tree->foldButtonRect(indexOf(f));
  ASSERT_FALSE(button.isEmpty());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button.center());
  waitFor([&] { return shownNames().size() == 6; });
  EXPECT_EQ(shownNames().mid(4), (QStringList{"F", "Leaf"}));
  EXPECT_EQ(db->foldingList(), QStringList{f->strId()});
  EXPECT_TRUE(treeRowHidden(*tab->treeGroupList[indexOf(h)]));
  EXPECT_EQ(treeRowFoldText(*tab->treeGroupList[indexOf(f)], false), "+");  // folded: always "+"
  // The row below F now sits where G was; a tap there opens Leaf, not a hidden row.
  EXPECT_EQ(tree->rowAt(QPoint(20, 5 * NoteTabTree::kRowHeight + 5)), indexOf(leaf));

  // "+" unfolds it again.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->foldButtonRect(indexOf(f)).center());
  waitFor([&] { return shownNames().size() == 8; });
  EXPECT_EQ(shownNames().mid(4), (QStringList{"F", "G", "H", "Leaf"}));
  EXPECT_TRUE(db->foldingList().isEmpty());
}

// The right layout: the editor and the list share the bar; a tree click floats the tree over the
// editor's right edge, and the pointer entering the note closes it again.
TEST_F(NoteTabTest, RightLayoutFloatsTheTreeOverTheEditor) {
  setting->rightLayout = true;
  setting->treeWidth = 200;
  setting->listWidth = 250;
  auto *editor = new QWidget;
  NoteTab widget(*tab, editor);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  EXPECT_EQ(widget.splitBar()->sizes().size(), 2u);
  EXPECT_EQ(widget.listColumn()->parentWidget(), widget.splitBar());
  EXPECT_TRUE(widget.list()->isVisible());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(widget.tree()->isVisible());
  EXPECT_EQ(widget.overlay(), nullptr);
  runTask(tab->onTreeItemClick(TreeGroup::change()));
  QCoreApplication::processEvents();
  ASSERT_NE(widget.overlay(), nullptr);
  EXPECT_TRUE(widget.tree()->isVisible());
  EXPECT_EQ(widget.overlay()->width(), 201);
  // A drag that scrolls the floating tree closes the on-screen keyboard.
  EXPECT_NE(qobject_cast<DismissKeyboardOnScroll *>(widget.tree()->parentWidget()), nullptr);
  EXPECT_EQ(widget.overlay()->geometry().right(), editor->geometry().right());
  tab->editorEntered();
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.overlay(), nullptr);
  EXPECT_FALSE(widget.tree()->isVisible());
}

// The list column: list and contents in a proportional split whose changes store whole weights;
// with "app.hideToc" the list is 200 high over the contents and takes the column while the
// pointer holds it or a row menu is open.
TEST_F(NoteTabTest, TheListColumnHoldsTheListOverTheContents) {
  setting->listWeight = 2;
  setting->tocWeight = 1;
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  auto *toc = new QWidget;
  widget.setTocPanel(toc);
  QCoreApplication::processEvents();
  auto *split = widget.listColumn()->findChild<SplitBar *>();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(toc->parentWidget(), split);
  EXPECT_TRUE(toc->isVisible());
  EXPECT_GT(widget.list()->height(), toc->height());  // weights 2 and 1 are no minimum widths
  QWidget *handle = split->handle(0);
  ASSERT_NE(handle, nullptr);
  const QPoint start = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  QTest::mouseMove(handle, start + QPoint(0, 37));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, 37));
  waitFor([&] { return setting->listWeight != 2; });
  EXPECT_NE(setting->listWeight, 2);
  EXPECT_EQ(double(setting->listWeight), std::trunc(split->sizes()[0].size));

  setting->hideToc = true;
  tab->hoverHold = false;
  widget.setTocPanel(nullptr);
  widget.setTocPanel(toc);
  EXPECT_EQ(widget.list()->height(), NoteTab::kHiddenTocListHeight);
  EXPECT_TRUE(toc->isVisible());
  tab->treeHoverEnter();
  QCoreApplication::processEvents();
  EXPECT_FALSE(toc->isVisible());
  EXPECT_GT(widget.list()->height(), NoteTab::kHiddenTocListHeight);
  tab->treeHoverLeave();
  QCoreApplication::processEvents();
  EXPECT_TRUE(toc->isVisible());
  widget.setTocPanel(nullptr);
  EXPECT_EQ(toc->parentWidget(), nullptr);
  delete toc;
  EXPECT_NE(widget.tocPanel(), nullptr);  // an empty panel stands in
}

// Auto-hide with the hover strip: only the editor and a 15-pixel strip take room; the strip's
// box opens tree and list together; entering the note closes the tree only, a tap both.
TEST_F(NoteTabTest, TheHoverStripOpensBothFloatingPanels) {
  setting->rightLayout = true;
  setting->noteAutoHideTree = true;
  setting->hoverShowSideBar = true;
  setting->treeWidth = 200;
  setting->listWidth = 250;
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  ASSERT_EQ(widget.splitBar()->sizes().size(), 2u);
  EXPECT_TRUE(widget.splitBar()->sizes()[1].fixed);
  EXPECT_EQ(widget.splitBar()->sizes()[1].size, NoteTab::kStripWidth);  // no minimum of 20 at start
  ASSERT_NE(widget.hoverBox(), nullptr);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(widget.hoverBox(), &enter);
  QCoreApplication::processEvents();
  ASSERT_NE(widget.overlay(), nullptr);
  EXPECT_EQ(widget.overlay()->width(), 1 + 200 + 1 + 250);
  EXPECT_TRUE(widget.tree()->isVisible());
  EXPECT_TRUE(widget.list()->isVisible());
  tab->editorEntered();
  QCoreApplication::processEvents();
  ASSERT_NE(widget.overlay(), nullptr);
  EXPECT_FALSE(widget.tree()->isVisible());
  EXPECT_TRUE(widget.list()->isVisible());
  tab->noteTapped();
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.overlay(), nullptr);
  // Without the strip the editor is alone in the bar.
  setting->hoverShowSideBar = false;
  widget.relayout();
  EXPECT_EQ(widget.splitBar()->sizes().size(), 1u);
  EXPECT_EQ(widget.hoverBox(), nullptr);
}

// The list panel opens the floating tree only away from its left edge, unless the pointer came
// straight from the tree within 99 ms; moving into the tree refreshes only the list column.
TEST_F(NoteTabTest, ListHoverOpensTheTreeAwayFromTheEdgeOrStraightFromTheTree) {
  int tabRefreshes = 0, listRefreshes = 0;
  QObject::connect(tab.get(), &NoteTabState::refreshed, [&] { ++tabRefreshes; });
  QObject::connect(tab.get(), &NoteTabState::listPanelRefreshed, [&] { ++listRefreshes; });
  tab->listHoverMove(NoteTabState::kListHoverEdge);
  EXPECT_FALSE(tab->treeVisible);
  tab->listHoverMove(NoteTabState::kListHoverEdge + 1);
  EXPECT_TRUE(tab->treeVisible);
  EXPECT_TRUE(tab->hoverHold);
  tab->listHoverLeave();
  EXPECT_FALSE(tab->hoverHold);
  tab->treeVisible = false;
  tab->treeHoverEnter();
  EXPECT_TRUE(tab->hoverHold);
  const int tabsBefore = tabRefreshes;
  tab->treeHoverLeave();
  EXPECT_EQ(tabRefreshes, tabsBefore);  // only the list column
  EXPECT_EQ(listRefreshes, 2);
  CoClock::advance(NoteTabState::kTreeLeaveGraceMs);
  tab->listHoverMove(5);
  EXPECT_TRUE(tab->treeVisible);
  tab->listHoverLeave();
  tab->treeVisible = false;
  tab->treeHoverLeave();
  CoClock::advance(NoteTabState::kTreeLeaveGraceMs + 1);
  tab->listHoverMove(5);
  EXPECT_FALSE(tab->treeVisible);
}

// The row under the pointer is lit while the pointer is over the list. Once the pointer has
// left, the open note's row is the only one that looks chosen: also when the row the pointer
// last crossed was the one opened before, and a new note's first save has since given the open
// note a row of its own.
TEST_F(NoteTabTest, OnlyTheOpenNotesRowLooksChosenOnceThePointerLeftTheList) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr a = add(f.get(), "a");
  NoteItem::Ptr saved = add(f.get(), "saved");
  NoteItem::Ptr c = add(f.get(), "c");
  setting->listViewMode = NoteListViewMode::one;       // short rows: all four in sight
  setting->themeData = themeGen(false, std::nullopt);  // the light theme's pale blue
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  runTask(tab->rebuildAll());
  showGroup(f.get());
  NoteListView *view = widget.list()->view();
  auto rowOf = [&](const NoteItem::Ptr &item) {
    for (int i = 0; i < int(tab->noteListItems->size()); ++i)
      if ((*tab->noteListItems)[i].item == item) return i;
    return -1;
  };
  ASSERT_EQ(rowOf(a) % 2, rowOf(c) % 2) << "a plain row of the same shading to compare with";
  // Beside the bar and the texts, near the row's bottom.
  auto spot = [&](const NoteItem::Ptr &item) {
    return QPoint(15, (rowOf(item) + 1) * view->rowHeight() - 4);
  };
  auto colourAt = [&](const NoteItem::Ptr &item) {
    return view->viewport()->grab().toImage().pixelColor(spot(item) * view->viewport()->devicePixelRatio());
  };
  // Through the window, as the pointer goes: its enter and leave events follow.
  QWindow *window = widget.windowHandle();
  auto inWindow = [&](QWidget *w, QPoint p) { return window->mapFromGlobal(w->mapToGlobal(p)); };
  const QColor lit(187, 222, 251);

  QTest::mouseMove(window, inWindow(view->viewport(), spot(a)));
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(view->viewport(), spot(a)));
  ASSERT_TRUE(waitFor([&] { return opener.current == a.get(); }));
  EXPECT_EQ(colourAt(a), lit);

  // A new note is open and its first save gave it its row; the pointer is on its way to the
  // editor, over the tree.
  opener.current = saved.get();
  QTest::mouseMove(window, inWindow(widget.tree()->viewport(), QPoint(40, 5)));
  ASSERT_TRUE(waitFor([&] { return colourAt(a) != lit; }));
  EXPECT_EQ(colourAt(a), colourAt(c));
  EXPECT_NE(colourAt(saved), colourAt(c));  // the open note's row

  // Back over the list, the row under the pointer is lit again.
  QTest::mouseMove(window, inWindow(view->viewport(), spot(c)));
  EXPECT_TRUE(waitFor([&] { return colourAt(c) == lit; }));
}

// The row under the pointer keeps its name readable in either theme: the dark theme's light
// text once lay on the light theme's pale blue.
TEST_F(NoteTabTest, TheRowUnderThePointerKeepsItsNameReadableInEitherTheme) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr a = add(f.get(), "a");
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    setting->themeData = themeGen(dark, std::nullopt);
    NoteTab widget(*tab, new QWidget);
    widget.setPalette(setting->themeData.palette);  // as the application sets it for the theme
    widget.resize(1200, 700);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    runTask(tab->rebuildAll());
    showGroup(f.get());
    NoteListView *view = widget.list()->view();
    int row = -1;
    for (int i = 0; i < int(tab->noteListItems->size()); ++i)
      if ((*tab->noteListItems)[i].item == a) row = i;
    ASSERT_GE(row, 0);
    const QPoint spot(15, (row + 1) * view->rowHeight() - 4);  // beside the bar and the texts
    auto colourAt = [&] {
      return view->viewport()->grab().toImage().pixelColor(spot * view->viewport()->devicePixelRatio());
    };
    const QColor plain = colourAt();
    QWindow *window = widget.windowHandle();
    auto inWindow = [&](QWidget *w, QPoint p) { return window->mapFromGlobal(w->mapToGlobal(p)); };
    // From the tree onto the row, as the pointer goes: a move onto the spot it last left is none.
    QTest::mouseMove(window, inWindow(widget.tree()->viewport(), QPoint(40, 5)));
    QTest::mouseMove(window, inWindow(view->viewport(), spot));
    ASSERT_TRUE(waitFor([&] { return colourAt() != plain; }));
    const QColor text = view->palette().color(QPalette::Text);
    EXPECT_GT(std::abs(colourAt().lightness() - text.lightness()), 100)
        << colourAt().name().toStdString() << " under " << text.name().toStdString();
  }
}

// A preview row draws its content lines inside itself: what does not fit, as the mark of
// further lines, is left out rather than drawn over the row below.
TEST_F(NoteTabTest, APreviewRowDrawsNothingBelowItself) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  Json lines = Json::array();
  for (int i = 1; i <= 6; ++i)
    lines.push_back(Json{{"u", i + 1}, {"c", Json::array({"line " + std::to_string(i)})}});
  Json content = Json::object();
  content["root"] = Json{{"u", 1}, {"c", Json::array({""})}, {"l", lines}};
  NoteItem::Ptr a = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    QString name = QStringLiteral("long");
    NoteItem::Ptr item = co_await f->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), content);
    item->attrSetInt(FieldDefInt::ver, 3);
    co_await item->doAdd(t);
    co_return item;
  });
  setting->listViewMode = NoteListViewMode::preview;
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  showGroup(f.get());
  NoteListView *view = widget.list()->view();
  ASSERT_EQ(tab->noteListItems->back().item, a) << "the note's row is the last";
  ASSERT_EQ(rowPreview(*a).size(), 4) << "three lines and the mark of more";
  const QImage shot = view->viewport()->grab().toImage();
  const int bottom = int(tab->noteListItems->size()) * view->rowHeight();
  const QColor below = shot.pixelColor(30, bottom + 20);
  for (int y = bottom; y < bottom + 14; ++y)
    for (int x = 20; x < 80; ++x) ASSERT_EQ(shot.pixelColor(x, y), below) << x << "," << y;
}

// The row's context menu saves the open note before it shows, marks the row while it is open
// and clears the mark and the tab's menu flag when it closes without a choice.
TEST_F(NoteTabTest, TheRowMenuSavesFirstAndClearsItsMarksWhenDismissed) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr x = add(f.get(), "x");
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  showGroup(f.get());
  NoteListView *view = widget.list()->view();
  bool markedWhileOpen = false;
  QTimer::singleShot(50, [&] {
    markedWhileOpen = tab->rowMenuOpen && tab->share.menuItem == x.get();
    if (QWidget *menu = QApplication::activePopupWidget()) menu->close();
  });
  const QPoint at(40, view->rowHeight() + 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(view->viewport(), &event);
  waitFor([&] { return !tab->rowMenuOpen && opener.saves != 0; });
  EXPECT_EQ(opener.saves, 1);
  EXPECT_TRUE(markedWhileOpen);
  EXPECT_FALSE(tab->rowMenuOpen);
  EXPECT_EQ(tab->share.menuItem, nullptr);
}

}  // namespace
