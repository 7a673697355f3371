#include "app/notetab/row_view.h"

#include "notetab_fixture.h"
#include "vxnote/note_helper.h"

namespace {

using RowViewTest = NoteTabTest;

TEST_F(RowViewTest, NameTextsPerKindOfRow) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr n = add(f.get(), "n");
  TreeGroup folder(QString(), TreeGroupType::group, f);
  const QDate may9(2024, 5, 9);
  EXPECT_EQ(rowNameText({f, NoteListItemType::note}, &folder, false, may9), "F**");
  EXPECT_EQ(rowNameText({n, NoteListItemType::note}, &folder, false, may9), "n");
  EXPECT_EQ(rowNameText({pkg()->self(), NoteListItemType::shared}, TreeGroup::shared().get(), false, may9),
            "Shared list**");
  TreeGroup trash(QString(), TreeGroupType::trash, root().noteBin->self());
  EXPECT_EQ(rowNameText({root().noteBin->self(), NoteListItemType::note}, &trash, false, may9), "Trash**");
  NoteItem::Ptr today = NoteHelper::todayItem()->self();
  EXPECT_EQ(rowNameText({today, NoteListItemType::changed}, TreeGroup::change().get(), true, may9),
            "Daily memo");
  EXPECT_EQ(rowNameText({today, NoteListItemType::changed}, TreeGroup::change().get(), false, may9),
            "  TODAY MEMO - 05.09");
}

TEST_F(RowViewTest, CountsOnlyForNotesInTwoLineModes) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteItem::Ptr n = add(f.get(), "n");
  TreeGroup folder(QString(), TreeGroupType::group, f);
  EXPECT_EQ(rowCountText({n, NoteListItemType::note}, &folder, "2"), "(0)");  // chCnt -1 shows as 0
  n->attrSetInt(FieldDefInt::chCnt, 12);
  EXPECT_EQ(rowCountText({n, NoteListItemType::note}, &folder, "preview"), "(12)");
  EXPECT_FALSE(rowCountText({n, NoteListItemType::note}, &folder, "1"));
  EXPECT_FALSE(rowCountText({f, NoteListItemType::note}, &folder, "2"));
}

TEST_F(RowViewTest, QnaBadgeCountsTheLastAttempt) {
  NoteItem::Ptr n = add(pkg(), "n");
  EXPECT_EQ(qnaBadgeText(*n), "q&a");
  QnaTime first, last;
  first.items = {QnaItem{1, QnaStatus::notKnown}};
  last.items = {QnaItem{1, QnaStatus::knownIt}, QnaItem{2, QnaStatus::knownIt},
                QnaItem{3, QnaStatus::knownIt}, QnaItem{4, QnaStatus::notKnown}};
  n->qnaTimes = {first, last};
  EXPECT_EQ(qnaBadgeText(*n), "3 / 1");
}

TEST_F(RowViewTest, FirstRowsOfTrashSharedAndTopFoldersHaveNoMenu) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteListItem any{f, NoteListItemType::note};
  TreeGroup trash(QString(), TreeGroupType::trash, root().noteBin->self());
  TreeGroup top(QString(), TreeGroupType::root, pkg()->self());
  TreeGroup folder(QString(), TreeGroupType::group, f);
  EXPECT_FALSE(rowHasMenu(any, 0, &trash));
  EXPECT_FALSE(rowHasMenu(any, 0, TreeGroup::shared().get()));
  EXPECT_FALSE(rowHasMenu(any, 0, &top));  // the package lies directly under the group root
  EXPECT_TRUE(rowHasMenu(any, 0, &folder));
  EXPECT_TRUE(rowHasMenu(any, 1, &trash));
}

TEST_F(RowViewTest, ViewModeFollowsTheKindOfList) {
  setting->changeViewMode = NoteListViewMode::one;
  setting->listViewMode = NoteListViewMode::two;
  EXPECT_EQ(listViewMode(TreeGroup::change().get()), "1");
  EXPECT_EQ(listViewMode(TreeGroup::shared().get()), "2");
}

}  // namespace
