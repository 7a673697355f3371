// The title row of the note open in the main window, driven by keys and the pointer against the
// local server: the title is typed in its one-line editor and a save keeps the editor the user
// types in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "app/note/note_edit.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_editor.h"
#include "app/tests/app_core_fixture.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/editor.h"
#include "vxedit/views/editable_text.h"

namespace {

class TitleRowTest : public AppCoreTest {
 protected:
  /// Signs up on a fresh core and waits for the notes tab, in the active window.
  MainNoteTab *signedIn(const QString &who) {
    appRestart(&view, RunType::autotest);
    QString failure;
    const QString email = QStringLiteral("%1%2@example.org").arg(who).arg(QCoreApplication::applicationPid());
    main = signInToMainScreen(email, true, failure);
    if (!main) {
      ADD_FAILURE() << failure.toStdString();
      return nullptr;
    }
    view.show();
    view.activateWindow();
    if (!waitUntil([&] { return QApplication::activeWindow() == view.window(); }, 20'000)) {
      ADD_FAILURE() << "the window did not become active";
      return nullptr;
    }
    return noteTabOf(*main);
  }
  /// The open note's title editor as its row holds it now.
  static NoteTitleEdit *titleOf(MainNoteTab &tab) {
    NoteTitleRow *row = tab.wrap() ? tab.wrap()->titleRow() : nullptr;
    return row ? row->titleEdit() : nullptr;
  }
  static QString bodyText(MainNoteTab &tab) { return tab.noteData()->noteDoc->toPlainText(); }
  static QString noteName(MainNoteTab &tab) { return tab.noteData()->noteDoc->rootSubDoc()->root->text(); }
  /// The widget that takes the body's keys, after a click at the end of the body's first line.
  static QWidget *clickIntoBody(MainNoteTab &tab) {
    QWidget *keys = tab.editState()->editor()->textView()->viewport();
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(60, 12));
    QTest::keyClick(keys, Qt::Key_End);
    return keys;
  }

  QPointer<MyMain> main;
};

// The idle save comes while the title is being typed: the editor stays with the keyboard, and
// what is typed next goes on into the title.
TEST_F(TitleRowTest, ASaveWhileTheTitleIsTypedKeepsItsEditor) {
  MainNoteTab *tab = signedIn(QStringLiteral("titlesave"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("Body")));
  runTask(tab->saveCurrent());
  ASSERT_TRUE(waitUntil([&] { return tab->currentNote() && !tab->currentNote()->isNew(); }, 20'000));
  ASSERT_TRUE(waitUntilIdle());
  QPointer<NoteTitleEdit> title = titleOf(*tab);
  ASSERT_TRUE(title);
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return tab->noteData()->titleFocus.hasFocus(); }, 20'000));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" Plan"));
  runTask(tab->saveCurrent());
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_TRUE(title) << "the save rebuilt the title editor";
  EXPECT_TRUE(title->editing());
  EXPECT_TRUE(tab->noteData()->titleFocus.hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" B"));
  EXPECT_TRUE(noteName(*tab).endsWith(" Plan B")) << noteName(*tab).toStdString();
}

}  // namespace
