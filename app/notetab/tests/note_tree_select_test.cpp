#include "app/notetab/note_tree_select.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "notetab_fixture.h"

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
  EXPECT_FALSE(folderBody.changeButton()->isEnabled());
  folderBody.list()->setCurrentRow(0);
  EXPECT_TRUE(folderBody.changeButton()->isEnabled());
  bool cancelled = false;
  QObject::connect(&folderBody, &NoteTreeSelect::chosen, [&](NoteItem *i) { cancelled = i == nullptr; });
  folderBody.cancelButton()->click();
  EXPECT_TRUE(cancelled);
}

}  // namespace
