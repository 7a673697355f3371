// The folder tree's header buttons and its row icons.
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_tree.h"
#include "app/notetab/tag_panel.h"
#include "app/notetab/tree_header.h"
#include "notetab_fixture.h"
#include "testing/wait_for.h"
#include "vxedit/items/icon_font.h"

namespace {

using TreeHeaderTest = NoteTabTest;

// "Today Note" shows the change list with the "All notes" row current and opens today's memo.
TEST_F(TreeHeaderTest, TodayNoteOpensTheDailyMemoInTheChangeList) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  showGroup(f.get());
  auto *today = widget.treeHeader()->findChild<QToolButton *>("btnTodayNote");
  ASSERT_TRUE(today);
  ASSERT_TRUE(waitFor([&] { return today->isVisible(); }));
  EXPECT_EQ(today->toolTip(), "Today Note");
  // The study button is a developer's, and the tests run as one.
  ASSERT_TRUE(setting->isDev());
  EXPECT_NE(widget.treeHeader()->findChild<QToolButton *>("btnStudy"), nullptr);
  QTest::mouseClick(today, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return opener.shown.contains("dailyMemo@-"); }));
  ASSERT_EQ(tab->curGroup()->type, TreeGroupType::all);
  EXPECT_TRUE(treeRowIsCurrent(*tab->treeGroupList[0], tab->curGroup().get()));
  EXPECT_FALSE(treeRowIsCurrent(*tab->treeGroupList[3], tab->curGroup().get()));
}

// The tag button sits in the header over the tree; the header stays above the tags panel that
// takes the tree's place, so the same button brings the tree back. The list's own tag button is
// the mobile layout's.
TEST_F(TreeHeaderTest, TheHeadersTagButtonSwapsTheTreeForTheTagsAndStaysAboveBoth) {
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  EXPECT_FALSE(widget.list()->findChild<QToolButton *>("btnTag")->isVisible());
  auto *tag = widget.treeHeader()->findChild<QToolButton *>("btnTag");
  ASSERT_TRUE(tag);
  ASSERT_TRUE(waitFor([&] { return tag->isVisible(); }));
  EXPECT_EQ(tag->toolTip(), "Show Note Tag List");
  const QPoint headerAt = widget.treeHeader()->mapTo(&widget, QPoint(0, 0));
  auto below = [&](QWidget *panel) {
    const QPoint at = panel->mapTo(&widget, QPoint(0, 0));
    return panel->isVisible() && at.x() == headerAt.x() &&
           at.y() >= headerAt.y() + widget.treeHeader()->height();
  };
  EXPECT_TRUE(below(widget.tree()));

  QTest::mouseClick(tag, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return widget.tags() && below(widget.tags()) && !widget.tree()->isVisible(); }));
  EXPECT_TRUE(tab->tagListVisible);
  EXPECT_TRUE(widget.treeHeader()->isVisible());
  EXPECT_EQ(widget.treeHeader()->mapTo(&widget, QPoint(0, 0)), headerAt);

  QTest::mouseClick(tag, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !widget.tags() && below(widget.tree()); }));
  EXPECT_FALSE(tab->tagListVisible);
}

// The floating tree of the right layout keeps its header.
TEST_F(TreeHeaderTest, TheFloatingTreeKeepsItsHeader) {
  setting->rightLayout = true;
  setting->treeWidth = 200;
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  EXPECT_FALSE(widget.treeHeader()->isVisible());
  runTask(tab->onTreeItemClick(TreeGroup::change()));
  ASSERT_TRUE(waitFor([&] { return widget.overlay() && widget.tree()->isVisible(); }));
  EXPECT_TRUE(widget.treeHeader()->isVisible());
  EXPECT_TRUE(widget.overlay()->isAncestorOf(widget.treeHeader()));
}

// With "dev.showInfo" a row's strId follows its count, and the fold button moves behind it.
TEST_F(TreeHeaderTest, DeveloperInfoPutsTheStrIdAfterTheCount) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  add(f.get(), "G", true);
  setting->devShowInfo = false;
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  NoteTabTree *tree = widget.tree();
  int row = -1;
  for (int i = 0; i < int(tab->treeGroupList.size()); ++i)
    if (tab->treeGroupList[i]->item == f) row = i;
  ASSERT_GE(row, 0);
  const QPoint overF(20, int(std::find(tree->shownRows().begin(), tree->shownRows().end(), row) -
                             tree->shownRows().begin()) *
                                 NoteTabTree::kRowHeight +
                             5);
  QMouseEvent move(QEvent::MouseMove, QPointF(overF), tree->viewport()->mapToGlobal(QPointF(overF)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree->viewport(), &move);
  const QRect plain = tree->foldButtonRect(row);
  ASSERT_FALSE(plain.isEmpty());
  setting->devShowInfo = true;
  QFont info = tree->font();
  info.setPixelSize(12);
  const int infoWidth = QFontMetrics(info).horizontalAdvance(" [" + f->strId() + "]");
  EXPECT_EQ(tree->foldButtonRect(row).left(), plain.left() + infoWidth);
  setting->devShowInfo = false;
}

// Each kind of row has its glyph; a folder shows its own icon only when the table knows it.
TEST_F(TreeHeaderTest, RowIconsFollowTheTypeAndTheFoldersOwnIcon) {
  iconInit();
  NoteItem::Ptr plain = add(pkg(), "plain", true);
  NoteItem::Ptr own = add(pkg(), "own", true);
  own->attrSetStr(FieldDefStr::icon, QString("f.search"));
  own->attrSetStr(FieldDefStr::iconCr, QString("#ffff0000"));
  NoteItem::Ptr unknown = add(pkg(), "unknown", true);
  unknown->attrSetStr(FieldDefStr::icon, QString("f.no_such_icon"));
  const TreeGroup rows[] = {
      {QString(), TreeGroupType::all, nullptr},
      {QString(), TreeGroupType::trash, root().noteBin->self()},
      {QString(), TreeGroupType::sharedList, nullptr},
      {QString(), TreeGroupType::root, pkg()->self()},
      {QString(), TreeGroupType::group, plain},
      {QString(), TreeGroupType::group, own},
      {QString(), TreeGroupType::group, unknown},
  };
  QList<char32_t> seen;
  for (const TreeGroup &row : rows) {
    const TreeRowIcon icon = treeRowIcon(row);
    const IconFace face = iconFace(icon.glyph, 17);
    EXPECT_TRUE(face.valid() && !face.fallback) << int(row.type) << " " << row.item.get();
    seen << icon.glyph.codePoint;
  }
  const char32_t folder = treeRowIcon(rows[3]).glyph.codePoint;
  EXPECT_EQ(seen[4], folder);
  EXPECT_EQ(seen[6], folder);
  EXPECT_EQ(treeRowIcon(rows[5]).glyph, IconTable::g().find("f.search")->icon);
  EXPECT_EQ(treeRowIcon(rows[5]).color, QColor("#ffff0000"));
  EXPECT_FALSE(treeRowIcon(rows[4]).color);
  EXPECT_EQ(QSet<char32_t>(seen.begin(), seen.begin() + 4).size(), 4);
}

}  // namespace
