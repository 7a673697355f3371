// The icons of a note list row: which icon stands before the name, which marks follow it, what
// the trailing slot shows, and the two that act on a click (the star and the menu button).
#include "app/notetab/row_icons.h"

#include <QTest>

#include "app/notetab/note_tab.h"
#include "app/notetab/note_tab_list.h"
#include "notetab_fixture.h"
#include "vxnote/note_helper.h"

namespace {

using RowIconsTest = NoteTabTest;

char32_t pointOf(const std::optional<RowIcon> &icon) {
  return icon ? icon->glyph.codePoint : 0;
}

TEST_F(RowIconsTest, TheIconBeforeTheNameFollowsTheNote) {
  NoteItem::Ptr folder = add(pkg(), "F", true);
  NoteItem::Ptr plain = add(folder.get(), "plain");
  NoteItem::Ptr locked = add(folder.get(), "locked");
  locked->attrSetBool(FieldDefBool::enc, true);
  NoteItem::Ptr starred = add(folder.get(), "starred");
  starred->hasSystemTag = true;
  NoteItem::Ptr own = add(folder.get(), "own icon");
  if (IconTable::g().size() == 0) iconInit();
  const EmojiIcon &first = IconTable::g().entries().front();
  own->attrSetStr(FieldDefStr::icon, first.id);
  own->attrSetStr(FieldDefStr::iconCr, QStringLiteral("#ff0000"));
  NoteItem::Ptr unknown = add(folder.get(), "unknown icon");
  unknown->attrSetStr(FieldDefStr::icon, QStringLiteral("f.no-such-icon"));
  struct Case {
    NoteItem::Ptr item;
    const char *glyph;
    std::optional<QColor> color;
  };
  const QColor grey(0x9E, 0x9E, 0x9E);
  const Case cases[] = {
      {plain, "description", grey},   {locked, "lock", grey},
      {folder, "folder_sharp", grey}, {starred, "star", QColor(0x21, 0x96, 0xF3)},
      {unknown, "description", grey},
  };
  for (const Case &c : cases) {
    const std::optional<RowIcon> icon = rowLeftIcon({c.item, NoteListItemType::note}, "2");
    ASSERT_TRUE(icon) << c.glyph;
    if (const std::optional<IconGlyph> named = materialGlyph(c.glyph)) {
      EXPECT_EQ(icon->glyph, *named) << c.glyph;
    }
    EXPECT_EQ(icon->color, c.color) << c.glyph;
  }
  const std::optional<RowIcon> mine = rowLeftIcon({own, NoteListItemType::note}, "2");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->glyph, first.icon);
  EXPECT_EQ(mine->color, QColor(Qt::red));
  // One-line rows draw the default icon in the text colour; the today entry has none.
  EXPECT_FALSE(rowLeftIcon({plain, NoteListItemType::note}, "1")->color);
  EXPECT_FALSE(rowLeftIcon({NoteHelper::todayItem()->self(), NoteListItemType::changed}, "2"));
}

TEST_F(RowIconsTest, MarksTellPublishedAndSharedNotesAndTheSlotTheRowsKind) {
  NoteItem::Ptr folder = add(pkg(), "F", true);
  NoteItem::Ptr n = add(folder.get(), "n");
  EXPECT_TRUE(rowMarks(*n, false).empty());
  n->attrSetStr(FieldDefStr::pub, QStringLiteral("key"));
  n->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("s.1"));
  n->attrSetStr(FieldDefStr::ownerEmail, QStringLiteral("ann@example.org"));
  const std::vector<RowIcon> others = rowMarks(*n, false);
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0].tooltip, "Web published note");
  EXPECT_EQ(others[1].tooltip, "Note shared by [ann@example.org]");
  EXPECT_EQ(rowMarks(*n, true)[1].tooltip, "The note I shared");

  EXPECT_EQ(rowTrailingIcon(*n, true, true)->tooltip, "Popup Menu");
  EXPECT_FALSE(rowTrailingIcon(*n, false, true));
  EXPECT_FALSE(rowTrailingIcon(*n, true, false));
  EXPECT_EQ(pointOf(rowTrailingIcon(*folder, false, true)), materialGlyph("keyboard_arrow_right")->codePoint);
  n->attrSetBool(FieldDefBool::pin, true);
  EXPECT_EQ(pointOf(rowTrailingIcon(*n, false, true)), materialGlyph("push_pin")->codePoint);
}

// The star before a note's name gives it the system tag, and takes it away again.
TEST_F(RowIconsTest, AClickOnTheIconStarsTheNote) {
  env.star = add(pkg(), "m.star");
  NoteItem::Ptr folder = add(pkg(), "F", true);
  NoteItem::Ptr n = add(folder.get(), "n");
  NoteTab widget(*tab, new QWidget);
  widget.resize(1200, 700);
  widget.show();
  runTask(tab->rebuildAll());
  showGroup(folder.get());
  NoteListView *view = widget.list()->view();
  int row = -1;
  for (int i = 0; i < int(tab->noteListItems->size()); ++i)
    if ((*tab->noteListItems)[i].item == n) row = i;
  ASSERT_GE(row, 0);
  const RowLayout layout(QRect(0, row * view->rowHeight(), view->viewport()->width(), view->rowHeight()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, layout.icon.center());
  ASSERT_TRUE(waitFor([&] { return n->hasSystemTag; }));
  EXPECT_TRUE(opener.shown.isEmpty());  // the note was not opened
  EXPECT_EQ(pointOf(rowLeftIcon({n, NoteListItemType::note}, "2")), materialGlyph("star")->codePoint);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, layout.icon.center());
  EXPECT_TRUE(waitFor([&] { return !n->hasSystemTag; }));
  EXPECT_TRUE(dialogs.failures.isEmpty()) << dialogs.failures.join('\n').toStdString();
}

}  // namespace
