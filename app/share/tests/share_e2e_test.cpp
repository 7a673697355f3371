// Sharing end to end against the local server: one user shares a note through the row menu's
// dialog, and the recipient's own instance of the application (app_peer, a process and data
// folder of its own) receives the copy after the server's notice.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "app/guarded.h"
#include "app/notetab/row_menu.h"
#include "app/share/share_note_dlg.h"
#include "app/tests/app_core_fixture.h"
#include "app/tests/peer_instance.h"
#include "coui/cu_dialog.h"
#include "testing/test_paths.h"

namespace {

class ShareEndToEndTest : public AppCoreTest {
 protected:
  static QString freshEmail(const char *who) {
    return QStringLiteral("%1%2@example.org").arg(QLatin1String(who)).arg(QCoreApplication::applicationPid());
  }
};

TEST_F(ShareEndToEndTest, ANoteSharedInTheDialogReachesTheRecipientsOwnInstance) {
  // The recipient has signed up once, so its note package is on the server.
  const QString recipient = freshEmail("recipient");
  appRestart(&view, RunType::autotest);
  QString failure;
  QPointer<MyMain> main = signInToMainScreen(recipient, true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  ASSERT_TRUE(noteTabOf(*main));
  ASSERT_TRUE(waitFor([] {
    NoteRoot *root = Note::g()->env().root(0);
    return root && root->note && root->note->isServerId();
  }));
  QPointer<MyApp> before = appRoot();
  runTask(MyCore::g()->doLogout(false));
  appRestartLater();
  ASSERT_TRUE(waitFor([&] { return !before && appRoot(); }));

  // The owner writes a note and uploads it.
  main = signInToMainScreen(freshEmail("owner"), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  MainNoteTab *tab = noteTabOf(*main);
  ASSERT_TRUE(tab);
  const QString text =
      QStringLiteral("Shared with the other desk %1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(typeNewNote(*tab, text));
  ASSERT_TRUE(runTask(main->saveSyncFinish()));
  NoteItem *written = tab->currentNote();
  ASSERT_TRUE(written);
  NoteItem::Ptr note = written->self();
  ASSERT_TRUE(waitFor([&] { return note->isServerId(); }));

  // The recipient's instance signs in and waits for a note holding the text.
  PeerInstance peer;
  ASSERT_TRUE(
      peer.startReady(QString::fromUtf8(vxTestPath("APP_PEER_PATH")), {server_->base, recipient, text}))
      << peer.errors();

  // The owner opens the dialog from the note's row menu and shares with the recipient.
  bool menuDone = false;
  appSpawn([](NoteTabState *state, NoteItem::Ptr item, bool *done) -> QCoro::Task<> {
    co_await rowMenuDo(*state, item, QStringLiteral("share"));
    *done = true;
  }(&tab->state(), note, &menuDone));
  ShareNoteDlg *dlg = nullptr;
  ASSERT_TRUE(waitFor([&] {
    CuDialog *top = cuTopDialog(tab);
    dlg = top ? top->findChild<ShareNoteDlg *>() : nullptr;
    return dlg && dlg->page() == u"form";
  }));
  EXPECT_TRUE(dlg->rows().isEmpty());
  dlg->emailField()->setText(recipient);
  dlg->addButton()->press();
  ASSERT_TRUE(waitFor([&] { return dlg->rows().size() == 1 && dlg->emailField()->text().isEmpty(); }));
  EXPECT_EQ(note->attrGetStr(FieldDefStr::shareGsId),
            QStringLiteral("u.%1.%2").arg(Note::g()->env().meUid()).arg(note->rec.id));
  EXPECT_EQ(note->attrGetStr(FieldDefStr::ownerEmail), Note::g()->env().meEmail());
  cuCloseTop(tab);
  EXPECT_TRUE(waitFor([&] { return menuDone; }));

  // The recipient was told of the note shared with it, and its instance ended cleanly with the
  // message still open.
  ASSERT_TRUE(peer.waitEnded());
  EXPECT_TRUE(peer.hasSaid("seen")) << peer.errors();
  EXPECT_TRUE(peer.hasSaid("told Shared note / A new note has been shared by another user.  - "))
      << peer.errors();
  EXPECT_EQ(peer.process.exitCode(), 0) << peer.errors();
}

}  // namespace
