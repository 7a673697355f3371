// The everyday path through the real main window against the local server, driven as a person
// drives it: sign up, make a note from the list's button, type its title in the title row and
// its text into the editor, bold a word from the keyboard and one from the toolbar, save from
// the keyboard, undo after the upload, quit and start again (the note, its title and its
// formatting are there), and see the note and a later edit arrive in a second instance signed
// in to the same account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QToolButton>

#include "app/main/note_tab_host.h"
#include "app/note/note_edit.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_editor.h"
#include "app/tests/app_core_fixture.h"
#include "app/tests/peer_instance.h"
#include "render/render_host.h"
#include "testing/test_paths.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/views/editable_text.h"

namespace {

const QString kTitle = QStringLiteral("Field notes");

class EverydayTest : public AppCoreTest {
 protected:
  /// The main screen after the core's start (the sign-in of `email` when it asks for one).
  MyMain *mainScreen(const QString &email, bool signUp) {
    QString failure;
    MyMain *shown = signInToMainScreen(email, signUp, failure);
    EXPECT_TRUE(shown) << failure.toStdString();
    return shown;
  }
  /// The open note's editor view, where keys and clicks go.
  static RenderHost *editorHost(MainNoteTab &tab) {
    NoteEditState *edit = tab.editState();
    return edit && edit->editor() ? edit->editor()->textView()->host() : nullptr;
  }
  /// The content list of the open note's first line as stored text.
  static std::string firstLine(MainNoteTab &tab) {
    VxeLine *line = tab.noteData()->noteDoc->rootSubDoc()->root->first();
    return line ? line->jsonGet().value("c", Json::array()).dump() : std::string();
  }
  static int boldMarks(const std::string &content) {
    int n = 0;
    for (size_t at = content.find("\"fb\""); at != std::string::npos; at = content.find("\"fb\"", at + 1))
      ++n;
    return n;
  }
  /// "Kestrel" and `second` bold, the space between them plain, as stored text.
  static std::string boldBoth(const std::string &second) {
    return R"([{"ty":"fb","v":"b"},"Kestrel",{"ty":"fb","v":""}," ",{"ty":"fb","v":"b"},")" + second +
           R"("])";
  }
  static void keys(QWidget *host, Qt::Key key, Qt::KeyboardModifiers mods, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(host, key, mods);
  }
};

TEST_F(EverydayTest, SignUpWriteFormatSaveUndoRestartAndSeeItOnASecondInstance) {
  const QString email = QStringLiteral("everyday%1@example.org").arg(QCoreApplication::applicationPid());
  view.show();
  view.activateWindow();
  appRestart(&view, RunType::autotest);
  QPointer<MyMain> main = mainScreen(email, true);
  ASSERT_TRUE(main);
  MainNoteTab *tab = noteTabOf(*main);
  ASSERT_TRUE(tab);

  // A new note from the list's button, its title in its row: the new note starts there, what is
  // typed names it, Enter goes on into the body, and a click back into the body takes every key
  // typed there.
  auto *add = tab->findChild<QToolButton *>(QStringLiteral("btnAddNote"));
  ASSERT_TRUE(add);
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return tab->noteData() && tab->noteData()->item->isNew() && editorHost(*tab); }));
  RenderHost *host = editorHost(*tab);
  ASSERT_TRUE(QTest::qWaitForWindowActive(host->window()));
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->titleFocus.hasFocus() && QApplication::focusWidget(); }));
  NoteTitleEdit *title = tab->wrap()->titleRow()->titleEdit();
  QTest::keyClicks(QApplication::focusWidget(), kTitle);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->editFocus.hasFocus() && !title->editing(); }));
  EXPECT_EQ(title->text(), kTitle);
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(80, 20));
  const QString words = QStringLiteral("Kestrel words");
  QTest::keyClicks(host, words);
  ASSERT_TRUE(waitFor([&] { return tab->noteData()->noteDoc->toPlainText().contains(words); }))
      << tab->noteData()->noteDoc->toPlainText().toStdString();

  // "words" bold from the keyboard, "Kestrel" from the toolbar panel's button.
  keys(host, Qt::Key_Left, Qt::ShiftModifier, 5);
  QTest::keyClick(host, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(boldMarks(firstLine(*tab)), 1) << firstLine(*tab);
  QTest::keyClick(host, Qt::Key_Home);
  keys(host, Qt::Key_Right, Qt::ShiftModifier, 7);
  // The selection brought up the floating edit toolbar, whose hide on the next press outside it
  // closes the toolbar panel too: Escape puts it away first, the selection stays.
  QTest::keyClick(host, Qt::Key_Escape);
  tab->panels().toolbar = true;
  tab->panelsRebuild();
  VxeButton *bold = nullptr;
  for (VxeButton *b : tab->findChildren<VxeButton *>())
    if (b->action() == VxeAction::fontBold && b->isVisible()) bold = b;
  ASSERT_TRUE(bold);
  QTest::mouseClick(bold, Qt::LeftButton);
  // Both words bold and the space between them plain: bolding "Kestrel" keeps the bold of
  // "words" after it.
  EXPECT_EQ(firstLine(*tab), boldBoth("words"));

  // Saved from the keyboard; the upload gives the note the server's id.
  QTest::keyClick(host, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return tab->currentNote() && tab->currentNote()->rec.id >= 10000; }));
  NoteItem::Ptr note = tab->currentNote()->self();
  ASSERT_TRUE(waitUntilIdle());

  PeerInstance peer;
  const QString later = QStringLiteral(" and a later edit");
  // The texts as they are stored: the bold words are runs of their own.
  ASSERT_TRUE(peer.startReady(QString::fromUtf8(vxTestPath("APP_PEER_PATH")),
                              {server_->base, email, "Kestrel", later.trimmed()}))
      << peer.errors();

  // Typed at the end, saved, uploaded: undo still undoes the typing; typed again and saved.
  host = editorHost(*tab);
  const qint64 firstRev = note->attrGetInt(FieldDefInt::srev);
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(80, 20));  // back into the text
  QTest::keyClick(host, Qt::Key_End);
  QTest::keyClicks(host, QStringLiteral(" typo"));
  ASSERT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(words + " typo"))
      << tab->noteData()->noteDoc->toPlainText().toStdString();
  QTest::keyClick(host, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(
      waitFor([&] { return !tab->noteData()->unsaved() && note->attrGetInt(FieldDefInt::srev) > firstRev; }));
  ASSERT_TRUE(waitUntilIdle());
  host = editorHost(*tab);
  // One undo step a key: " typo" goes in five.
  for (int i = 0; i < 10 && tab->noteData()->noteDoc->toPlainText().contains(words + " "); ++i)
    QTest::keyClick(host, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(tab->noteData()->noteDoc->toPlainText().contains("typ"))
      << tab->noteData()->noteDoc->toPlainText().toStdString();
  EXPECT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(words));
  host = editorHost(*tab);
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(80, 20));
  QTest::keyClick(host, Qt::Key_End);
  QTest::keyClicks(host, later);
  ASSERT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(words + later))
      << tab->noteData()->noteDoc->toPlainText().toStdString();
  QTest::keyClick(host, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return !tab->noteData()->unsaved(); }));
  ASSERT_TRUE(waitUntilIdle());

  // The other desk saw the note, then the later edit.
  ASSERT_TRUE(peer.waitEnded());
  EXPECT_TRUE(peer.hasSaid("seen 2")) << peer.errors();
  EXPECT_EQ(peer.process.exitCode(), 0);

  // Quit and start again: signed in by the stored login, the note opens with its formatting.
  const QString strId = note->strId();
  note.reset();
  delete appRoot();
  appRestart(&view, RunType::autotest);
  ASSERT_TRUE(waitFor([] { return appRoot() && appRoot()->core()->initDone; }));
  main = qobject_cast<MyMain *>(appRoot()->navigator()->currentWidget());
  ASSERT_TRUE(main);
  ASSERT_TRUE(waitFor([&] { return main->started(); }));
  tab = noteTabOf(*main);
  ASSERT_TRUE(tab);
  runTask(tab->state().openNote(strId, std::nullopt));
  ASSERT_TRUE(tab->noteData());
  EXPECT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(words + later));
  EXPECT_EQ(firstLine(*tab), boldBoth("words" + later.toStdString()));
  EXPECT_EQ(tab->currentNote()->getName(), kTitle);
  EXPECT_EQ(tab->wrap()->titleRow()->titleEdit()->text(), kTitle);
}

}  // namespace
