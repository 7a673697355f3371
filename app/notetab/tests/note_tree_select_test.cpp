#include "app/notetab/note_tree_select.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/notetab/note_drag.h"
#include "app/notetab/note_tab_tree.h"
#include "notetab_fixture.h"
#include "testing/wait_for.h"

namespace {

using TreeSelectTest = NoteTabTest;

TEST_F(TreeSelectTest, RowsStartAtTheNotePackageAndSelectionAndNoParentExcludeEachOther) {
  NoteItem::Ptr a = add(pkg(), "A", true);
  add(a.get(), "A1", true);
  NoteItem::Ptr n = add(pkg(), "n");
  NoteTreeSelectState state(n);
  txn([&](Txn t) { return state.buildTree(t); });
  ASSERT_EQ(state.treeList->size(), 3u);
  EXPECT_EQ((*state.treeList)[0]->item.get(), pkg());
  EXPECT_EQ((*state.treeList)[0]->type, TreeGroupType::group);
  EXPECT_EQ((*state.treeList)[0]->valueKey(), "noteTree/" + pkg()->gsId());
  EXPECT_EQ((*state.treeList)[2]->level, 2);
  EXPECT_FALSE(state.noParent);
  EXPECT_EQ(state.answer(), nullptr);  // "Change" stays open
  state.select((*state.treeList)[0]);
  EXPECT_EQ(state.answer(), pkg());  // the package itself can be chosen
  state.setNoParent(true);
  EXPECT_FALSE(state.selected);
  EXPECT_EQ(state.answer(), NoteItem::noParent());
  state.select((*state.treeList)[1]);
  EXPECT_FALSE(state.noParent);
}

TEST_F(TreeSelectTest, AMemoStartsWithNoParentAndAFolderIsNotOfferedIt) {
  NoteItem::Ptr memo = add(root().memo, "memo", false, NoteClass::m);
  NoteTreeSelect memoBody(memo);
  EXPECT_TRUE(memoBody.state().noParent);
  EXPECT_TRUE(memoBody.changeButton()->isEnabled());
  NoteItem *chosen = nullptr;
  QObject::connect(&memoBody, &NoteTreeSelect::chosen, [&](NoteItem *i) { chosen = i; });
  memoBody.changeButton()->click();
  EXPECT_EQ(chosen, NoteItem::noParent());

  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteTreeSelect folderBody(f);
  EXPECT_FALSE(folderBody.state().noParentOffered());
  EXPECT_TRUE(folderBody.noParentBox()->isHidden());
  txn([&](Txn t) { return folderBody.state().buildTree(t); });
  folderBody.refresh();
  folderBody.show();
  EXPECT_FALSE(folderBody.changeButton()->isEnabled());
  QTest::mouseClick(folderBody.tree()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
  EXPECT_EQ(folderBody.state().answer(), pkg());
  EXPECT_TRUE(folderBody.changeButton()->isEnabled());
  bool cancelled = false;
  QObject::connect(&folderBody, &NoteTreeSelect::chosen, [&](NoteItem *i) { cancelled = i == nullptr; });
  folderBody.cancelButton()->click();
  EXPECT_TRUE(cancelled);
}

// The dialog's rows are the tree's: a tap selects (drawn as current), "-" folds the folders
// below, a folder row dropped on another moves it there, and ticking "No parent" clears the row.
class TreeSelectRowsTest : public NoteTabTest {
 protected:
  void SetUp() override {
    NoteTabTest::SetUp();
    a = add(pkg(), "A", true);
    a1 = add(a.get(), "A1", true);
    add(a1.get(), "A2", true);
    b = add(pkg(), "B", true);
    n = add(pkg(), "n");
    body = std::make_unique<NoteTreeSelect>(n);
    txn([&](Txn t) { return body->state().buildTree(t); });
    body->refresh();
    body->show();
  }
  void TearDown() override {
    body.reset();
    NoteTabTest::TearDown();
  }
  NoteTreeView *tree() { return body->tree(); }
  // Where the row of `item` is drawn, or a point outside every row.
  QPoint rowPoint(const NoteItem::Ptr &item) {
    const auto &rows = *body->state().treeList;
    const std::vector<int> &shown = tree()->shownRows();
    for (int s = 0; s < int(shown.size()); ++s)
      if (rows[shown[s]]->item == item) return QPoint(40, s * NoteTreeView::kRowHeight + 13);
    return QPoint(40, -100);
  }
  int rowIndex(const NoteItem::Ptr &item) {
    const auto &rows = *body->state().treeList;
    for (int i = 0; i < int(rows.size()); ++i)
      if (rows[i]->item == item) return i;
    return -1;
  }
  void hover(const QPoint &at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), tree()->viewport()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree()->viewport(), &move);
  }
  NoteItem::Ptr a, a1, b, n;
  std::unique_ptr<NoteTreeSelect> body;
};

TEST_F(TreeSelectRowsTest, RowsSelectFoldAndTakeDropsAsInTheTree) {
  ASSERT_EQ(tree()->shownRows().size(), 5u);  // Note, A, A1, A2, B
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rowPoint(b));
  EXPECT_EQ(body->state().answer(), b.get());
  EXPECT_TRUE(treeRowIsCurrent(*(*body->state().treeList)[rowIndex(b)], body->state().selected.get()));
  EXPECT_TRUE(body->changeButton()->isEnabled());

  hover(rowPoint(a));
  const QRect fold = tree()->foldButtonRect(rowIndex(a));
  ASSERT_FALSE(fold.isEmpty());
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, fold.center());
  ASSERT_TRUE(waitFor([&] { return tree()->shownRows().size() == 3u; }));
  EXPECT_EQ(db->foldingList(), QStringList{a->strId()});
  EXPECT_EQ(body->state().answer(), b.get());  // the fold press selects nothing
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->foldButtonRect(rowIndex(a)).center());
  ASSERT_TRUE(waitFor([&] { return tree()->shownRows().size() == 5u; }));

  // B's row carried onto the middle of A's row: B goes into A.
  std::unique_ptr<QMimeData> mime(noteDragMime(NoteDragItem{NoteDragItem::kTree, b}));
  const QPoint onA = rowPoint(a);
  QDragEnterEvent enter(onA, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree()->viewport(), &enter);
  QDragMoveEvent move(onA, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree()->viewport(), &move);
  ASSERT_TRUE(move.isAccepted());
  QDropEvent drop(onA, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree()->viewport(), &drop);
  ASSERT_TRUE(waitFor([&] { return b->parentItem() == a.get(); }));

  QTest::mouseClick(body->noParentBox(), Qt::LeftButton, {}, QPoint(5, body->noParentBox()->height() / 2));
  EXPECT_TRUE(body->state().noParent);
  EXPECT_FALSE(body->state().selected);
  EXPECT_EQ(body->state().answer(), NoteItem::noParent());
}

// A right click opens the group menu over the dialog's row; its actions change the folder, and
// "Add new folder" works without a note tab behind the dialog.
TEST_F(TreeSelectRowsTest, TheGroupMenuOfARowWorksInTheDialog) {
  QPoint shownAt;
  auto choose = [&](const QString &text) {
    auto *poll = new QTimer(body.get());
    QObject::connect(poll, &QTimer::timeout, [poll, text, &shownAt] {
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      if (!menu) return;
      poll->stop();
      shownAt = menu->pos();
      for (QAction *action : menu->actions())
        if (action->text() == text) menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start(10);
    const QPoint at = rowPoint(a);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree()->viewport(), &event);
  };
  choose("Bold");
  ASSERT_TRUE(waitFor([&] { return a->attrGetStr(FieldDefStr::ntstyle) == QString("b"); }));
  // Wherever on the row the click was, the menu opens 80 to the right of the row's corner.
  const QPoint corner(0, rowPoint(a).y() - NoteTreeView::kRowHeight / 2);
  EXPECT_EQ(shownAt, tree()->viewport()->mapToGlobal(corner) + QPoint(80, 0));

  dialogs.inputs.push_back(QString("Made here"));
  choose("Add new folder");
  ASSERT_TRUE(waitFor([&] { return names(*a).contains("Made here"); }));
}

}  // namespace
