// The icon picker of the note editor, reached from the controller's insert-emoji command: a
// tap on an icon closes it and puts the icon into the line at the caret.
#include <QTest>

#include "insert_dlg_fixture.h"
#include "vxdoc/core/content.h"
#include "vxedit/editor/insert_object.h"
#include "vxedit/items/icon_table.h"

namespace {

using InsertIconTest = InsertDlgTest;

TEST_F(InsertIconTest, TheInsertEmojiCommandOpensThePickerAndATapPutsTheIconAtTheCaret) {
  if (IconTable::g().size() == 0) iconInit();
  NoteData &data = open(storedNote("i", {"ab"}));
  view(data);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 1));
  data.controller()->handleAction(VxeAction::insertObject, nullptr);
  InsertObject *picker = form<InsertObject>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(topShows("Insert Emoji"));
  ASSERT_TRUE(waitFor([&] { return picker->loaded(); }));
  const QString id = IconTable::g().entries()[2].id;
  QWidget *button = picker->iconButton(id);
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window) && line->length() == 3; }));
  const Content &c = line->content();
  int icons = 0;
  for (size_t i = 0; i < c.size(); ++i)
    if (!c[i].isText()) {
      ++icons;
      EXPECT_EQ(c[i].map().value("id", ""), id.toStdString());
    }
  EXPECT_EQ(icons, 1);
  EXPECT_EQ(line->text().left(1), "a");
  EXPECT_EQ(line->text().right(1), "b");
  EXPECT_EQ(data.controller()->selection().extent, line->docOffset() + 2);  // right after the icon
}

}  // namespace
