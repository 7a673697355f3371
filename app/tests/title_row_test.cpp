// The title row of the note open in the main window, driven by keys and the pointer against the
// local server: the title is typed in its one-line editor, Enter or Tab goes on into the body,
// the save that follows keeps the editor the user types in, and the first key typed into the
// body after a click arrives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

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
    if (!waitFor([&] { return QApplication::activeWindow() == view.window(); })) {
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

// Typed into the title, Enter or Tab goes on into the body and types nothing there; the save
// that follows (the idle save's, or the key's) leaves the title editor standing, so a pointer
// to it holds; and the first letter typed into the body after a click is there.
TEST_F(TitleRowTest, EnterOrTabGoesOnIntoTheBodyAndTheFirstKeyThereArrives) {
  struct Case {
    const char *name;
    Qt::Key key;
  };
  MainNoteTab *tab = signedIn(QStringLiteral("titlekeys"));
  ASSERT_TRUE(tab);
  int round = 0;
  for (const Case &c : {Case{"Enter", Qt::Key_Return}, Case{"Tab", Qt::Key_Tab}}) {
    SCOPED_TRACE(c.name);
    const QString body = QStringLiteral("Body %1").arg(++round);
    ASSERT_TRUE(typeNewNote(*tab, body));
    runTask(tab->saveCurrent());
    ASSERT_TRUE(waitFor([&] { return tab->currentNote() && !tab->currentNote()->isNew(); }));
    ASSERT_TRUE(waitUntilIdle());

    QPointer<NoteTitleEdit> title = titleOf(*tab);
    ASSERT_TRUE(title);
    clickIntoBody(*tab);  // the new note started in its title
    ASSERT_TRUE(waitFor([&] { return !title->editing(); }));
    QTest::mouseClick(title, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tab->noteData()->titleFocus.hasFocus(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" two"));
    ASSERT_TRUE(noteName(*tab).endsWith(" two")) << noteName(*tab).toStdString();
    QTest::keyClick(QApplication::focusWidget(), c.key);
    ASSERT_TRUE(waitFor([&] { return tab->noteData()->editFocus.hasFocus() && title && !title->editing(); }));
    EXPECT_EQ(bodyText(*tab).trimmed(), body);
    EXPECT_FALSE(noteName(*tab).contains(u'\t'));

    runTask(tab->saveCurrent());
    ASSERT_TRUE(waitFor([&] { return !tab->noteData()->unsaved(); }));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(title) << "the save rebuilt the title editor";
    EXPECT_EQ(titleOf(*tab), title.data());
    EXPECT_EQ(title->text(), noteName(*tab));

    QTest::keyClicks(clickIntoBody(*tab), QStringLiteral("Kestrel"));
    EXPECT_TRUE(bodyText(*tab).contains(body + "Kestrel")) << bodyText(*tab).toStdString();
  }
}

// The idle save comes while the title is being typed: the editor stays with the keyboard, and
// what is typed next goes on into the title.
TEST_F(TitleRowTest, ASaveWhileTheTitleIsTypedKeepsItsEditor) {
  MainNoteTab *tab = signedIn(QStringLiteral("titlesave"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("Body")));
  runTask(tab->saveCurrent());
  ASSERT_TRUE(waitFor([&] { return tab->currentNote() && !tab->currentNote()->isNew(); }));
  ASSERT_TRUE(waitUntilIdle());
  QPointer<NoteTitleEdit> title = titleOf(*tab);
  ASSERT_TRUE(title);
  clickIntoBody(*tab);  // the new note started in its title
  ASSERT_TRUE(waitFor([&] { return !title->editing(); }));
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->titleFocus.hasFocus(); }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" Plan"));
  runTask(tab->saveCurrent());
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_TRUE(title) << "the save rebuilt the title editor";
  EXPECT_TRUE(title->editing());
  EXPECT_TRUE(tab->noteData()->titleFocus.hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" B"));
  EXPECT_TRUE(noteName(*tab).endsWith(" Plan B")) << noteName(*tab).toStdString();
}

// A new note from the list's button takes the keyboard in its title: what is typed names the
// note, and Enter goes on into its body.
TEST_F(TitleRowTest, ANewNoteTakesTheKeyboardInItsTitle) {
  MainNoteTab *tab = signedIn(QStringLiteral("titlenew"));
  ASSERT_TRUE(tab);
  auto *add = tab->findChild<QToolButton *>(QStringLiteral("btnAddNote"));
  ASSERT_TRUE(add);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return tab->noteData() && tab->noteData()->item->isNew() && titleOf(*tab); }));
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->titleFocus.hasFocus() && QApplication::focusWidget(); }));
  EXPECT_TRUE(titleOf(*tab)->editing());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tern"));
  EXPECT_EQ(noteName(*tab), "Tern");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->editFocus.hasFocus(); }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kestrel"));
  EXPECT_EQ(bodyText(*tab).trimmed(), "Kestrel");
  EXPECT_EQ(noteName(*tab), "Tern");
}

// The title editor is one line tall, as the title is as text: the path bar and the body under
// it stay where they were.
TEST_F(TitleRowTest, TheTitleEditorIsOneLineTall) {
  MainNoteTab *tab = signedIn(QStringLiteral("titletall"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("Body")));
  runTask(tab->saveCurrent());
  ASSERT_TRUE(waitFor([&] { return tab->currentNote() && !tab->currentNote()->isNew(); }));
  ASSERT_TRUE(waitUntilIdle());
  NoteTitleEdit *title = titleOf(*tab);
  ASSERT_TRUE(title);
  clickIntoBody(*tab);  // the new note started in its title
  ASSERT_TRUE(waitFor([&] { return !title->editing(); }));
  QWidget *body = tab->editState();
  const int textHeight = title->height();
  const int bodyTop = body->mapTo(tab, QPoint()).y();
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->titleFocus.hasFocus(); }));
  ASSERT_TRUE(title->editing());
  // The editor's one line stands under the document view's top margin and is drawn in the title's
  // own font size: a little taller than the text, far from a scroll area's default size.
  QWidget *editor = title->editor();
  EXPECT_TRUE(waitFor([&] { return editor->height() > 0 && editor->height() < 4 * textHeight; }))
      << editor->height() << " against the text's " << textHeight;
  EXPECT_LT(body->mapTo(tab, QPoint()).y() - bodyTop, 2 * textHeight)
      << "the body moved down from " << bodyTop;
}

}  // namespace
