// The note list header's list-level buttons, pressed with the mouse.
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_list.h"
#include "notetab_fixture.h"
#include "testing/wait_for.h"
#include "vxedit/items/icon_font.h"
#include "vxnote/note_helper.h"

namespace {

class NoteListHeaderTest : public NoteTabTest {
 protected:
  void SetUp() override {
    NoteTabTest::SetUp();
    widget = std::make_unique<NoteTab>(*tab, new QWidget);
    widget->resize(1200, 700);
    widget->show();
    runTask(tab->rebuildAll());
  }
  void TearDown() override {
    widget.reset();
    NoteTabTest::TearDown();
  }
  QToolButton *button(const char *key) { return widget->list()->findChild<QToolButton *>(key); }
  void press(const char *key) {
    QToolButton *b = button(key);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isVisible()) << key;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  bool listHas(const NoteItem::Ptr &item) {
    if (!tab->noteListItems) return false;
    for (const NoteListItem &r : *tab->noteListItems)
      if (r.item == item) return true;
    return false;
  }
  std::unique_ptr<NoteTab> widget;
};

// An archived note drops out of "All notes"; the archive button shows the archived notes, and
// a second press brings the others back.
TEST_F(NoteListHeaderTest, TheArchiveButtonShowsArchivedNotesAndGoesBack) {
  NoteItem::Ptr kept = add(pkg(), "kept");
  NoteItem::Ptr stored = add(pkg(), "stored");
  stored->flagAdd();
  txn([&](Txn t) { return stored->doUpdate(t); });
  runTask(helper->noteListQuery());
  helper->memoFilterList();
  runTask(tab->changeChangeList());
  ASSERT_EQ(tab->curGroup()->type, TreeGroupType::all);
  EXPECT_TRUE(listHas(kept));
  EXPECT_FALSE(listHas(stored));

  press("btnArchive");
  ASSERT_TRUE(waitFor([&] { return listHas(stored); }));
  EXPECT_EQ(helper->filterType, &MemoFilterType::ac);
  EXPECT_FALSE(listHas(kept));

  press("btnArchive");
  ASSERT_TRUE(waitFor([&] { return listHas(kept); }));
  EXPECT_EQ(helper->filterType, &MemoFilterType::ch);
  EXPECT_FALSE(listHas(stored));
}

// The change list's buttons are shown there alone; a folder shows its own.
TEST_F(NoteListHeaderTest, EachGroupTypeShowsItsOwnButtons) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  struct Case {
    TreeGroupType type;
    NoteItem *item;
    QStringList shown, hidden;
  };
  const Case cases[] = {
      {TreeGroupType::all,
       nullptr,
       {"btnArchive", "btnShowEmptyDaily", "btnNew"},
       {"btnAddNote", "btnAddFolder", "btnEmptyTrash"}},
      {TreeGroupType::group,
       f.get(),
       {"btnAddNote", "btnAddFolder"},
       {"btnArchive", "btnShowEmptyDaily", "btnNew", "btnEmptyTrash"}},
      {TreeGroupType::trash, root().noteBin, {"btnEmptyTrash"}, {"btnArchive", "btnNew", "btnAddNote"}},
  };
  for (const Case &c : cases) {
    if (c.type == TreeGroupType::all)
      runTask(tab->changeChangeList());
    else
      showGroup(c.item, c.type);
    for (const QString &key : c.shown) EXPECT_TRUE(button(key.toLatin1())->isVisible()) << key.toStdString();
    for (const QString &key : c.hidden)
      EXPECT_FALSE(button(key.toLatin1())->isVisible()) << key.toStdString();
  }
}

TEST_F(NoteListHeaderTest, TheEmptyDailyButtonFlipsTheStoredSetting) {
  runTask(tab->changeChangeList());
  const bool was = setting->showEmptyDaily;
  press("btnShowEmptyDaily");
  ASSERT_TRUE(waitFor([&] { return setting->showEmptyDaily != was; }));
  press("btnShowEmptyDaily");
  ASSERT_TRUE(waitFor([&] { return setting->showEmptyDaily == was; }));
}

// In developer mode the sort button steps the shown group's sort mode, and its tooltip follows.
TEST_F(NoteListHeaderTest, TheSortButtonStepsTheGroupsSortMode) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  ASSERT_TRUE(setting->isDev());
  showGroup(f.get());
  const NoteListSortMode before = setting->sortModeGroup;
  const NoteListSortMode expected = before.next(TreeGroupType::group);
  press("btnSortOrder");
  ASSERT_TRUE(waitFor([&] { return setting->sortModeGroup.sort() == expected.sort(); }));
  EXPECT_EQ(button("btnSortOrder")->toolTip(), "Sorted by " + expected.label());

  runTask(tab->changeChangeList());
  const NoteListSortMode change = setting->sortModeChange.next(TreeGroupType::all);
  press("btnSortOrder");
  ASSERT_TRUE(waitFor([&] { return setting->sortModeChange.sort() == change.sort(); }));
  EXPECT_EQ(setting->sortModeGroup.sort(), expected.sort());
}

// The most used opaque colour of a button's icon: the glyph's.
QColor glyphColor(const QToolButton *button) {
  const QImage image = button->icon().pixmap(32, 32).toImage();
  QHash<QRgb, int> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) ++seen[image.pixel(x, y)];
  QRgb best = 0;
  for (auto it = seen.begin(); it != seen.end(); ++it)
    if (it.value() > seen.value(best)) best = it.key();
  return QColor::fromRgba(best);
}

// The view mode steps 1, 2, preview and back to 1, stored for the change list, and the button's
// colour tells which; the change list button is blue in the change list alone.
TEST_F(NoteListHeaderTest, TheViewModeButtonStepsThroughTheModesAndShowsWhichInItsColour) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  runTask(tab->changeChangeList());
  setting->changeViewMode = NoteListViewMode::one;
  emit tab->refreshed();
  ASSERT_TRUE(waitFor([&] { return glyphColor(button("btnSingleLine")) == QColor(0x64, 0xb5, 0xf6); }));
  EXPECT_EQ(glyphColor(button("btnChangeList")), QColor(33, 150, 243));
  const std::pair<QString, QColor> steps[] = {
      {"2", QColor(0xbb, 0xde, 0xfb)}, {"preview", QColor(Qt::gray)}, {"1", QColor(0x64, 0xb5, 0xf6)}};
  for (const auto &[mode, color] : steps) {
    press("btnSingleLine");
    ASSERT_TRUE(waitFor([&] { return setting->changeViewMode.name() == mode; })) << mode.toStdString();
    EXPECT_EQ(glyphColor(button("btnSingleLine")), color) << mode.toStdString();
  }
  showGroup(f.get());
  ASSERT_TRUE(waitFor([&] { return glyphColor(button("btnChangeList")) == QColor(Qt::gray); }));
}

// Hovering the pin list's separator or the end marker shows what it is.
TEST_F(NoteListHeaderTest, TheSeparatorAndTheEndMarkerHaveTooltips) {
  NoteItem::Ptr pinned = add(pkg(), "pinned");
  add(pkg(), "other");
  pinned->attrSetBool(FieldDefBool::pin, true);
  note->pinAdd(*pinned);
  runTask(helper->noteListQuery());
  helper->memoFilterList();
  runTask(tab->changeChangeList());
  NoteListView *view = widget->list()->view();
  int sep = -1;
  for (int i = 0; i < int(tab->noteListItems->size()); ++i)
    if ((*tab->noteListItems)[i].item.get() == NoteHelper::pinSep()) sep = i;
  ASSERT_GE(sep, 0);
  auto tipAt = [&](const QPoint &at) {
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  const int h = view->rowHeight();
  EXPECT_EQ(tipAt(QPoint(40, sep * h + h / 2)), "The end of the pin list");
  EXPECT_EQ(tipAt(QPoint(40, int(tab->noteListItems->size()) * h + 10)), "The end of the list");
  tipAt(QPoint(40, (sep + 1) * h + h / 2));  // a note's row: none
  EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
}

// "New Note" starts a new note: the opener is asked for a note without an id or a group.
TEST_F(NoteListHeaderTest, TheNewButtonStartsANewNote) {
  runTask(tab->changeChangeList());
  opener.shown.clear();
  press("btnNew");
  ASSERT_TRUE(waitFor([&] { return !opener.shown.isEmpty(); }));
  EXPECT_EQ(opener.shown.front(), "new@-");
}

// Whatever the shown group, every button of the header draws an icon, and none shows letters
// or signs of the text font standing in for one.
TEST_F(NoteListHeaderTest, EveryShownButtonDrawsAnIcon) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  const std::pair<TreeGroupType, NoteItem *> shown[] = {
      {TreeGroupType::all, nullptr}, {TreeGroupType::group, f.get()}, {TreeGroupType::trash, root().noteBin}};
  for (const auto &[type, item] : shown) {
    if (type == TreeGroupType::all)
      runTask(tab->changeChangeList());
    else
      showGroup(item, type);
    for (QToolButton *b : widget->list()->findChildren<QToolButton *>()) {
      if (!b->isVisible() || b->objectName().isEmpty()) continue;
      SCOPED_TRACE(b->objectName().toStdString());
      EXPECT_TRUE(b->text().isEmpty()) << b->text().toStdString();
      EXPECT_FALSE(b->icon().isNull());
    }
  }
}

// Every header icon is a glyph of an installed icon font.
TEST(NoteListHeaderIcons, EveryGlyphResolves) {
  for (const char *name : {"note_add", "bookmark", "calendar_today", "reorder", "list", "view_list", "tag",
                           "create_new_folder", "delete_sweep"}) {
    const std::optional<IconGlyph> glyph = materialGlyph(QString::fromLatin1(name));
    ASSERT_TRUE(glyph) << name;
    const IconFace face = iconFace(*glyph, 20);
    EXPECT_TRUE(face.valid() && !face.fallback) << name;
  }
}

}  // namespace
