// The tags panel: it follows the memo list model's tag entries and filters the change list.
#include "app/notetab/tag_panel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/notetab/header_icon.h"
#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_tree.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "app/notetab/tree_group.h"
#include "app/notetab/tree_header.h"
#include "testing/wait_for.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_rows.h"
#include "vxstore/setting_theme.h"

namespace {

class TagPanelTest : public NoteTabTest {
 protected:
  NoteTags &panel() {
    tags = std::make_unique<NoteTags>(*tab);
    tags->resize(200, 400);
    tags->show();
    return *tags;
  }
  static QStringList rows(const NoteTags &p) {
    QStringList out;
    for (int i = 0; i < p.list()->count(); ++i) out << p.list()->item(i)->text();
    return out;
  }
  static QColor colour(const NoteTags &p, int row) { return p.list()->item(row)->foreground().color(); }
  void TearDown() override {
    tags.reset();
    NoteTabTest::TearDown();
  }
  std::unique_ptr<NoteTags> tags;
};

TEST_F(TagPanelTest, ShowsOnlyProgressUntilTheTagsAreLoadedThenFollowsEveryReload) {
  NoteTags &p = panel();
  EXPECT_TRUE(p.progress()->isVisible());
  EXPECT_FALSE(p.list()->isVisible());
  EXPECT_FALSE(p.newButton()->isVisible());

  runTask(helper->memoQueryTags());
  EXPECT_FALSE(p.progress()->isVisible());
  EXPECT_TRUE(p.newButton()->isVisible());
  EXPECT_EQ(rows(p), (QStringList{"Star", "Daily memos"}));
  EXPECT_EQ(colour(p, 1), QColor(Qt::gray));

  // A tag made elsewhere (the note's tag dialog) shows once the entries are rebuilt.
  runTask(helper->memoTagCreate("home"));
  runTask(helper->memoQueryTags());
  EXPECT_EQ(rows(p), (QStringList{"Star", "home", "Daily memos"}));
}

TEST_F(TagPanelTest, NewCreatesANamedTagAndIgnoresAnEmptyNameOrACancel) {
  runTask(helper->memoQueryTags());
  NoteTags &p = panel();
  dialogs.inputs = {QString(), std::nullopt};
  runTask(p.newTag());
  runTask(p.newTag());
  EXPECT_EQ(rows(p), (QStringList{"Star", "Daily memos"}));
  EXPECT_EQ(dialogs.asked, (QStringList{"New Tag|Input new tag name|", "New Tag|Input new tag name|"}));

  dialogs.inputs = {QString("work")};
  runTask(p.newTag());
  EXPECT_EQ(rows(p), (QStringList{"Star", "work", "Daily memos"}));
}

// "New" shows the icon font's pencil beside its bare name, and a click on it asks for the tag.
TEST_F(TagPanelTest, TheNewButtonIsThePencilOfTheIconFontAndItsName) {
  runTask(helper->memoQueryTags());
  NoteTags &p = panel();
  QPushButton *button = p.newButton();
  EXPECT_EQ(button->text(), "New");
  const QColor ink = button->palette().color(QPalette::ButtonText);
  EXPECT_EQ(button->icon().pixmap(32).toImage(), headerIcon("edit", ink).pixmap(32).toImage());
  EXPECT_NE(button->icon().pixmap(32).toImage(), headerIcon("add", ink).pixmap(32).toImage());
  dialogs.inputs = {QString("work")};
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return rows(p).contains("work"); }));
  EXPECT_EQ(dialogs.asked, QStringList{"New Tag|Input new tag name|"});
}

TEST_F(TagPanelTest, ATapFiltersTheChangeListAndMarksTheChosenEntry) {
  runTask(helper->memoTagCreate("work"));
  runTask(helper->memoQueryTags());
  NoteTags &p = panel();
  runTask(p.tap(1));
  EXPECT_EQ(helper->filterItem, (*helper->tagItems)[1].item.get());
  EXPECT_EQ(tab->curGroup(), TreeGroup::change());
  EXPECT_TRUE(tab->noteListItems.has_value());
  EXPECT_EQ(colour(p, 1), AppTheme::g().markColor());
  EXPECT_NE(colour(p, 0), AppTheme::g().markColor());

  // The same tag again takes the filter off; the no-tag entry turns blue while chosen.
  runTask(p.tap(1));
  EXPECT_EQ(helper->filterItem, nullptr);
  EXPECT_NE(colour(p, 1), AppTheme::g().markColor());
  runTask(p.tap(2));
  EXPECT_EQ(helper->filterItem, NoteHelper::tagNo());
  EXPECT_EQ(colour(p, 2), AppTheme::g().markColor());

  // The star entry is blue while the star filter is on.
  helper->memoSetFilter(MemoFilterType::st, nullptr);
  p.uiRefresh();
  EXPECT_EQ(colour(p, 0), AppTheme::g().markColor());
}

// A right click on a stored tag opens its menu, whose entries carry the icon font's edit and
// delete glyphs; "Rename" renames the tag.
TEST_F(TagPanelTest, ARightClickOpensTheTagsMenuWithItsIcons) {
  runTask(helper->memoTagCreate("work"));
  runTask(helper->memoQueryTags());
  NoteTags &p = panel();
  QStringList shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    const QColor ink = menu->palette().color(QPalette::WindowText);
    for (QAction *action : menu->actions()) {
      const char *glyph = action->data().toString() == u"rename" ? "edit" : "delete";
      shown << action->text() +
                   (action->icon().pixmap(32).toImage() == headerIcon(glyph, ink).pixmap(32).toImage()
                        ? QString("+") + glyph
                        : QString("-"));
      if (action->data().toString() == u"rename") menu->setActiveAction(action);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  poll.start(10);
  dialogs.inputs = {QString("job")};
  QListWidget *list = p.list();
  const QPoint at = list->visualItemRect(list->item(1)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list->viewport(), &event);
  ASSERT_TRUE(waitFor([&] { return rows(p).contains("job"); }));
  EXPECT_EQ(shown, (QStringList{"Rename+edit", "Delete+delete"}));
}

// The star and no-tag entries are not stored tags: no menu, no rename, no delete.
TEST_F(TagPanelTest, OnlyStoredTagsAreRenamedOrDeleted) {
  runTask(helper->memoTagCreate("work"));
  runTask(helper->memoQueryTags());
  NoteTags &p = panel();
  const int syncsBefore = env.syncs;
  runTask(p.rowMenu(0, QPoint()));
  runTask(p.rowMenu(2, QPoint()));
  EXPECT_EQ(dialogs.toasts, QStringList{"Star tag can not be deleted"});
  dialogs.inputs = {QString("x"), QString("x")};
  dialogs.answers = {true, true};
  runTask(p.rename(0));
  runTask(p.rename(2));
  runTask(p.remove(0));
  runTask(p.remove(2));
  EXPECT_TRUE(dialogs.asked.isEmpty());
  EXPECT_EQ(rows(p), (QStringList{"Star", "work", "Daily memos"}));

  EXPECT_EQ(env.syncs, syncsBefore);
  dialogs.inputs = {QString("job")};
  runTask(p.rename(1));
  EXPECT_EQ(env.syncs, syncsBefore + 1);
  EXPECT_EQ(dialogs.asked, QStringList{"Modify the tag name||work"});
  runTask(helper->memoQueryTags());
  EXPECT_EQ(rows(p), (QStringList{"Star", "job", "Daily memos"}));

  dialogs.answers = {false};
  runTask(p.remove(1));
  EXPECT_EQ(rows(p), (QStringList{"Star", "job", "Daily memos"}));
  dialogs.answers = {true};
  runTask(p.remove(1));
  EXPECT_EQ(dialogs.asked.last(), "Delete tag|Do you want to delete tag?\n[job]");
  EXPECT_EQ(env.syncs, syncsBefore + 2);
  runTask(helper->memoQueryTags());
  EXPECT_EQ(rows(p), (QStringList{"Star", "Daily memos"}));
}

TEST_F(TagPanelTest, DeletingATagTakesItOffEveryMemoThatCarriedIt) {
  NoteItem::Ptr tag = runTask(helper->memoTagCreate("work"));
  runTask(helper->memoQueryTags());
  NoteItem *month = txn([&](Txn t) { return root().memoMonthForce(t, QDate(2024, 3, 5)); });
  NoteItem::Ptr a = add(month, "a", false, NoteClass::m);
  NoteItem::Ptr b = add(month, "b", false, NoteClass::m);
  // The attribute map of the stored row.
  auto stored = [&](const NoteItem::Ptr &m) {
    const qint64 id = m->rec.id;
    const std::optional<RecordNote> row =
        txn([&](Txn t) -> QCoro::Task<std::optional<RecordNote>> { co_return noteRowLoad(t, 0, id); });
    return row && row->attr ? *row->attr : QString();
  };
  for (const NoteItem::Ptr &m : {a, b}) {
    m->flagTagAdd(tag->strId());
    txn([&](Txn t) { return m->doUpdate(t); });
    ASSERT_TRUE(stored(m).contains(tag->strId()));
  }
  NoteTags &p = panel();
  dialogs.answers = {true};
  runTask(p.remove(1));
  for (const NoteItem::Ptr &m : {a, b}) {
    EXPECT_FALSE(m->flagTagHas(tag->strId()));
    EXPECT_FALSE(stored(m).contains(tag->strId())) << stored(m).toStdString();
  }
}

// The tree header's tag button puts the tags panel in place of the folder tree and back; hiding
// it drops the panel and takes the tag filter off.
TEST_F(TagPanelTest, TheTagButtonSwapsTheTreeForTheTagsPanel) {
  runTask(helper->memoTagCreate("work"));
  runTask(helper->memoQueryTags());
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  auto *button = widget.treeHeader()->findChild<QToolButton *>("btnTag");
  ASSERT_TRUE(button);
  button->click();
  ASSERT_TRUE(waitFor([&] { return widget.tags() != nullptr; }));
  waitFor([&] { return widget.tags()->isVisible() && !widget.tree()->isVisible(); });
  EXPECT_TRUE(widget.tags()->isVisible());
  EXPECT_FALSE(widget.tree()->isVisible());
  runTask(widget.tags()->tap(1));
  EXPECT_NE(helper->filterItem, nullptr);

  button->click();
  ASSERT_TRUE(waitFor([&] { return widget.tags() == nullptr; }));
  waitFor([&] { return widget.tree()->isVisible(); });
  EXPECT_TRUE(widget.tree()->isVisible());
  EXPECT_EQ(helper->filterItem, nullptr);
  EXPECT_EQ(helper->filterType, &MemoFilterType::ch);
}

}  // namespace
