// The application end to end against the local server, each case in a process of its own: a
// second instance (app_peer, another data folder) that sees a note after the server's notice,
// a logout and login while a synchronisation is still under way, and the server going away and
// coming back while the user keeps writing.
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "app/guarded.h"
#include "app/main/main_drawer.h"
#include "app/main/main_title_bar.h"
#include "app/note/note_edit.h"
#include "app/notedlg/note_dlg.h"
#include "app/tests/app_core_fixture.h"
#include "app/tests/peer_instance.h"
#include "coui/cu_dialog.h"
#include "testing/test_paths.h"
#include "vxnet/data.h"

namespace {

class AppEndToEndTest : public AppCoreTest {
 protected:
  /// Starts the core and signs up a fresh account; the main screen with its notes tab.
  MainNoteTab *signUp(const QString &email) {
    appRestart(&view, RunType::autotest);
    QString failure;
    main = signInToMainScreen(email, true, failure);
    EXPECT_TRUE(main) << failure.toStdString();
    return main ? noteTabOf(*main) : nullptr;
  }
  static QString freshEmail(const char *what) {
    return QStringLiteral("%1%2@example.org")
        .arg(QLatin1String(what))
        .arg(QCoreApplication::applicationPid());
  }
  /// Whether the title row's connection dot shows the connected colour.
  bool dotConnected() const {
    auto *dot = main ? main->titleBar()->findChild<QLabel *>(QStringLiteral("statusDot")) : nullptr;
    return dot && dot->styleSheet().contains(QStringLiteral("#4CAF50"));
  }
  bool dotGrey() const {
    auto *dot = main ? main->titleBar()->findChild<QLabel *>(QStringLiteral("statusDot")) : nullptr;
    return dot && dot->styleSheet().contains(QStringLiteral("#9E9E9E"));
  }

  QPointer<MyMain> main;
};

TEST_F(AppEndToEndTest, ASecondInstanceSignedInToTheSameAccountSeesANewNoteAfterTheNotice) {
  const QString email = freshEmail("peer");
  MainNoteTab *tab = signUp(email);
  ASSERT_TRUE(tab);

  const QString text = QStringLiteral("Seen on the other desk %1").arg(QCoreApplication::applicationPid());
  PeerInstance peer;
  ASSERT_TRUE(peer.startReady(QString::fromUtf8(vxTestPath("APP_PEER_PATH")), {server_->base, email, text}))
      << peer.errors();

  // Written and saved here after the other instance signed in: only the notice tells it.
  ASSERT_TRUE(typeNewNote(*tab, text));
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(storedRowsHolding(text), 1);

  ASSERT_TRUE(peer.waitEnded());
  EXPECT_TRUE(peer.hasSaid("seen")) << peer.errors();
  EXPECT_EQ(peer.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(peer.process.exitCode(), 0);
}

// A save uploads the note, and the upload's new revision is announced like a change from
// elsewhere: the editor knows its own version and keeps its controller and undo history.
TEST_F(AppEndToEndTest, AfterTheUploadOfASaveUndoStillUndoesTheTyping) {
  MainNoteTab *tab = signUp(freshEmail("undo"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("Kept words")));
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  NoteItem::Ptr note = tab->currentNote()->self();
  ASSERT_TRUE(waitFor([&] { return note->rec.id >= 10000; })) << note->rec.id;

  NoteController *controller = tab->noteData()->controller();
  const EditingValue value = controller->plainTextEditingValue();
  controller->replaceText(value.selection.extent, 0, QStringLiteral(" and typed ones"));
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  // The modification's upload: the server's revision lands in the item.
  ASSERT_TRUE(waitFor([&] { return note->attrGetInt(FieldDefInt::srev) > 0; }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(tab->noteData()->controller(), controller) << "the note was reloaded";
  ASSERT_TRUE(tab->noteData()->noteDoc->toPlainText().contains("typed ones"))
      << tab->noteData()->noteDoc->toPlainText().toStdString();
  controller->actUndoRedo(true);
  EXPECT_FALSE(tab->noteData()->noteDoc->toPlainText().contains("typed ones"));
  EXPECT_TRUE(tab->noteData()->noteDoc->toPlainText().contains("Kept words"));
}

TEST_F(AppEndToEndTest, ALogoutAndLoginWhileASyncIsUnderWayResumesNothingIntoTheDroppedCore) {
  std::vector<std::string> errors;
  appSetGuardedHandler([&](const std::exception &e) { errors.emplace_back(e.what()); });
  const QString email = freshEmail("restart");
  MainNoteTab *tab = signUp(email);
  ASSERT_TRUE(tab);
  const QString text = QStringLiteral("Written just before leaving");
  ASSERT_TRUE(typeNewNote(*tab, text));

  // The save and its synchronisation are started and left running; the drawer's logout then
  // empties the database and restarts the core under them.
  appSpawn([](MyMain *screen) -> QCoro::Task<> {
    const bool saved = co_await screen->saveSyncFinish();
    Q_UNUSED(saved);
  }(main));
  QCoreApplication::processEvents();
  QPointer<MyApp> before = appRoot();
  runTask(MyCore::g()->doLogout(false));
  appRestartLater();
  ASSERT_TRUE(waitFor([&] { return !before && appRoot(); }));
  QString failure;
  main = signInToMainScreen(email, false, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  ASSERT_TRUE(noteTabOf(*main));
  // The account's notes came back from the server into the new core.
  EXPECT_TRUE(waitFor([] { return personalNoteNamed("Welcome to Vellumix") != nullptr; }));
  // Let whatever the old core left behind run out.
  waitFor([] { return false; }, 1'000);
  EXPECT_TRUE(errors.empty()) << errors.front();
  appSetGuardedHandler({});
}

TEST_F(AppEndToEndTest, TheServerGoneAndBackShowsGreyKeepsTheNoteLocallyAndSyncsIt) {
  MainNoteTab *tab = signUp(freshEmail("outage"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitFor([&] { return dotConnected(); }));

  server_->stop();
  ASSERT_TRUE(waitFor([&] { return dotGrey(); }));

  // Writing goes on: the note is stored here and waits for the server.
  const QString text = QStringLiteral("Written while the server was away");
  ASSERT_TRUE(typeNewNote(*tab, text));
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(storedRowsHolding(text), 1);
  NoteItem *stored = tab->currentNote();
  ASSERT_TRUE(stored);
  NoteItem::Ptr note = stored->self();
  EXPECT_LT(note->rec.id, 10000);

  server_->restart();
  EXPECT_TRUE(waitFor([&] { return dotConnected(); }));
  EXPECT_TRUE(waitFor([&] { return note->rec.id >= 10000; })) << note->rec.id;
  EXPECT_EQ(storedRowsHolding(text), 1);
  EXPECT_TRUE(tab->noteData()->noteDoc->toPlainText().contains(text));
}

/// The pixels of `rect` in `image` that differ from the rect's most common colour by more than
/// 60 in some channel: what is drawn there beyond its background.
int inkedPixels(const QImage &image, const QRect &rect) {
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), background = it.key();
  int inked = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const QRgb c = it.key();
    if (qAbs(qRed(c) - qRed(background)) > 60 || qAbs(qGreen(c) - qGreen(background)) > 60 ||
        qAbs(qBlue(c) - qBlue(background)) > 60)
      inked += it.value();
  }
  return inked;
}

/// `w`'s rectangle in the coordinates of `view`.
QRect rectIn(const QWidget *w, const QWidget *view) {
  return QRect(w->mapTo(view, QPoint(0, 0)), w->size());
}

TEST_F(AppEndToEndTest, AScreenshotOfTheMainScreenWithANoteOpenShowsTitleRowListAndText) {
  view.show();
  MainNoteTab *tab = signUp(freshEmail("shot"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitFor([&] { return dotConnected(); }));
  // The new note's editor empty, then with the words typed: the ink they add is the text's.
  runTask(tab->state().newNote());
  ASSERT_TRUE(tab->editState());
  QWidget *editor = tab->editState()->editor();
  ASSERT_TRUE(editor);
  waitFor([] { return false; }, 300);
  const QImage empty = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The window's placement may still resize the view: the editor's area as it is in this shot.
  const QRect emptyRect = rectIn(editor, &view).intersected(empty.rect());
  const QString text = QStringLiteral("Screenshots need visible words");
  NoteController *controller = tab->noteData()->controller();
  ASSERT_TRUE(controller);
  const EditingValue value = controller->plainTextEditingValue();
  controller->replaceText(value.selection.extent, 0, text);
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  // The list and the editor repaint after the save: the shot is the first that shows the typed
  // words' ink (the checks below tell what is missing when none does).
  QImage shot;
  waitFor([&] {
    shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return inkedPixels(shot, rectIn(editor, &view).intersected(shot.rect())) >
           inkedPixels(empty, emptyRect) + 150;
  });
  const QString dir = QString::fromUtf8(vxTestPath("VX_TEST_ARTEFACT_DIR"));
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/main_screen_note_open.png")));
  ASSERT_EQ(shot.size(), view.size());
  // The root fills the view that the window's placement resized.
  EXPECT_EQ(appRoot()->geometry(), view.rect());

  // The title row: the connection dot in its connected green, and the title drawn.
  auto *dot = main->titleBar()->findChild<QLabel *>(QStringLiteral("statusDot"));
  ASSERT_TRUE(dot);
  EXPECT_EQ(QColor(shot.pixel(rectIn(dot, &view).center())), QColor(0x4C, 0xAF, 0x50));
  EXPECT_EQ(main->titleBar()->geometry().height(), MainTitleBar::kHeight);
  EXPECT_GT(inkedPixels(shot, rectIn(main->titleBar(), &view)), 40);
  // The note list: its rows drawn (the welcome memo and the new note).
  auto *list = tab->findChild<QWidget *>(QStringLiteral("noteTab/list"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->isVisible());
  EXPECT_GT(inkedPixels(shot, rectIn(list, &view)), 200);
  // The editor: the typed words add ink to its area.
  ASSERT_TRUE(editor->isVisible());
  const QRect editorRect = rectIn(editor, &view).intersected(shot.rect());
  EXPECT_GT(inkedPixels(shot, editorRect), inkedPixels(empty, emptyRect) + 150);
}

// The drawer's "Version History" opens the publication "app.history" that the local server
// seeds; closing the page comes back to the main screen, which goes on as before.
TEST_F(AppEndToEndTest, VersionHistoryOpensTheServersPageAndTheApplicationGoesOn) {
  view.show();
  MainNoteTab *tab = signUp(freshEmail("history"));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitFor([&] { return dotConnected(); }));
  // A note open with unsaved typing: the page's coming and going each save it.
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("before the history page")));
  auto *drawer = main->findChild<MainDrawer *>(QStringLiteral("mainDrawer"));
  ASSERT_TRUE(drawer);
  drawer->open();
  auto *history = drawer->findChild<QPushButton *>(QStringLiteral("btnHistory"));
  ASSERT_TRUE(history);
  QTest::mouseClick(history, Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return NoteDlg::lst().size() == 1 && NoteDlg::lst().first()->noteData(); }));
  QPointer<NoteDlg> page = NoteDlg::lst().first();
  EXPECT_EQ(page->pubKey(), "app.history");
  EXPECT_EQ(page->item()->getName(), "Version history");
  // Its text is shown, not an empty note.
  EXPECT_EQ(page->noteData()->noteDoc->toPlainText().split('\n').value(0),
            "The changes of each Vellumix version are listed here.");
  EXPECT_FALSE(cuTopDialog(appRoot()));
  appRoot()->navigator()->pop();
  // The main screen is shown again and keeps working: a note is made, typed and saved.
  ASSERT_TRUE(
      waitFor([&] { return !cuTopDialog(appRoot()) && appRoot()->navigator()->currentWidget() == main; }));
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("after the history page")));
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
}

}  // namespace
