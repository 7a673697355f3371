// The open-notes holder against the running application: the note opened in the notes tab is
// the holder's one current note (a second opening replaces it, after saving the first), the
// editor area's tab bar follows it, the route observer names the page shown and saves the note
// first; and the note page's own start before the core's start is done (the login page's demo).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "app/guarded.h"
#include "app/main/note_multi.h"
#include "app/note/note_edit.h"
#include "app/note/share.h"
#include "app/note_dlg_start.h"
#include "app/notedlg/note_dlg.h"
#include "app/notetoc/note_toc.h"
#include "app/tests/app_core_fixture.h"
#include "coui/cu_dialog.h"
#include "vxedit/input/key_match.h"
#include "vxnet/data.h"
#include "vxnet/net.h"
#include "vxstore/setting.h"

namespace {

using OpenNotesTest = AppCoreTest;

TEST(OpenNotesHolder, StartsEmptyAndIsTheProcessWideOne) {
  {
    Share share;
    EXPECT_EQ(Share::g(), &share);
    EXPECT_EQ(share.noteBulkActive, &share.noteBulk);
    EXPECT_EQ(share.noteCur(), nullptr);
    EXPECT_TRUE(share.noteBulk.notes().empty());
    EXPECT_EQ(share.noteBulk.index(), 0);
    EXPECT_EQ(share.tagLine.line(), nullptr);
    EXPECT_FALSE(share.routeName);
    EXPECT_FALSE(runTask(share.saveCur()));  // nothing open: nothing saved
  }
  EXPECT_EQ(Share::g(), nullptr);
}

TEST_F(OpenNotesTest, OpeningANoteReplacesTheOpenOneAfterSavingItAndTheTabBarFollows) {
  appRestart(&view, RunType::autotest);
  Share *share = Share::g();
  ASSERT_TRUE(share);
  EXPECT_EQ(share->noteCur(), nullptr);
  QString failure;
  const QString email = QStringLiteral("open%1@example.org").arg(QCoreApplication::applicationPid());
  MyMain *main = signInToMainScreen(email, true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  ASSERT_EQ(Share::g(), share);
  // The login page closed: the main screen is the page shown.
  EXPECT_EQ(share->routeName, "main");
  MainNoteTab *tab = noteTabOf(*main);
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->currentNote(), nullptr);
  EXPECT_EQ(main->titleNote(), "");  // the title shows the product name alone

  Setting::g()->noteTab = true;  // open notes as tabs
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("first-note-text")));
  NoteData *first = tab->noteData();
  ASSERT_EQ(share->noteBulk.notes(), std::vector<NoteData *>{first});
  EXPECT_EQ(share->noteCur(), first);
  ASSERT_TRUE(tab->noteTabs());
  EXPECT_EQ(tab->noteTabs()->count(), 1);
  EXPECT_EQ(tab->multi()->shownFrame(), static_cast<QWidget *>(tab->wrap()));
  EXPECT_EQ(storedRowsHolding("first-note-text"), 0);

  // A second note: the first is saved before it goes, and the new one takes its place.
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("second-note-text")));
  EXPECT_EQ(storedRowsHolding("first-note-text"), 1);
  NoteData *second = tab->noteData();
  ASSERT_EQ(share->noteBulk.notes(), std::vector<NoteData *>{second});
  EXPECT_EQ(share->noteBulk.index(), 0);
  EXPECT_EQ(share->noteCur(), second);
  EXPECT_EQ(tab->noteTabs()->count(), 1);
  EXPECT_EQ(tab->noteTabs()->tabText(0), "");  // the new-note placeholder has no name yet

  // The main screen's save goes to the holder's current note.
  EXPECT_TRUE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(storedRowsHolding("second-note-text"), 1);
  NoteItem *firstItem = personalNoteNamed(QStringLiteral("first-note-text"));
  ASSERT_TRUE(firstItem);
  const QString firstId = firstItem->strId();
  runTask(MyMain::openNote(firstId));
  ASSERT_EQ(share->noteBulk.notes().size(), 1u);
  ASSERT_TRUE(share->noteCur());
  EXPECT_EQ(share->noteCur()->item->strId(), firstId);
  EXPECT_EQ(tab->currentNote()->strId(), firstId);
  EXPECT_EQ(tab->noteTabs()->tabText(0), firstItem->getName());
  EXPECT_EQ(main->titleNote(), firstItem->getName());

  // Opening a folder shows its list and no note: the note is saved and released, and the holder
  // keeps no entry of it (which would point at the ended note).
  NoteItem::Ptr package;
  for (const TreeGroup::Ptr &group : tab->state().treeGroupList)
    if (group->type == TreeGroupType::root) package = group->item;
  ASSERT_TRUE(package);
  runTask(MyMain::openNote(package->strId()));
  EXPECT_TRUE(share->noteBulk.notes().empty());
  EXPECT_EQ(share->noteCur(), nullptr);
  EXPECT_EQ(tab->currentNote(), nullptr);
  EXPECT_EQ(main->titleNote(), "");
  EXPECT_FALSE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(tab->noteTabs()->count(), 0);
  EXPECT_EQ(tab->multi()->shownFrame(), nullptr);
  runTask(MyMain::openNote(firstId));
  ASSERT_TRUE(share->noteCur());

  // The note store's announcement refreshes the open note's table of contents on the notes tab.
  ASSERT_TRUE(tab->toc());
  const size_t tocRows = tab->toc()->treeRoot().children.size();
  tab->toc()->treeRoot().add(TocType::sep);  // a row of no line: a refresh drops it
  Note::g()->changedItems.add(share->noteCur()->item);
  Note::g()->changeNoti();
  EXPECT_TRUE(waitFor([&] { return tab->toc()->treeRoot().children.size() == tocRows; }));

  // Without "edit.tab" the area shows the one note without a bar.
  Setting::g()->noteTab = false;
  tab->titleRefresh();
  EXPECT_FALSE(tab->noteTabs());
  EXPECT_EQ(tab->multi()->shownFrame(), static_cast<QWidget *>(tab->wrap()));
}

TEST_F(OpenNotesTest, TheRouteObserverSavesTheNoteThenNamesThePageShown) {
  appRestart(&view, RunType::autotest);
  QString failure;
  const QString email = QStringLiteral("route%1@example.org").arg(QCoreApplication::applicationPid());
  MyMain *main = signInToMainScreen(email, true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  MainNoteTab *tab = noteTabOf(*main);
  ASSERT_TRUE(tab);
  Share *share = Share::g();
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("saved-by-the-route")));
  EXPECT_TRUE(NoteEditState::dropEnabled());  // files may be dropped on the main screen's note

  AppNavigator *nav = appRoot()->navigator();
  appSpawn([](AppNavigator *n) -> QCoro::Task<> {
    QString path = QStringLiteral("setting");
    const QVariant closed = co_await n->push(std::move(path));
    Q_UNUSED(closed);
  }(nav));
  EXPECT_EQ(share->routeName, "setting");
  EXPECT_FALSE(NoteEditState::dropEnabled());
  ASSERT_TRUE(waitFor([] { return storedRowsHolding("saved-by-the-route") == 1; }));
  ASSERT_TRUE(nav->pop());
  EXPECT_EQ(share->routeName, "main");
  EXPECT_TRUE(NoteEditState::dropEnabled());
  // The page shown again saved once more; that save ends before the restart below.
  ASSERT_TRUE(waitFor([&] { return share->noteCur() && !share->noteCur()->saving(); }));
  ASSERT_TRUE(waitFor([] { return !Data::g()->syncing; }));

  // A restart of the core drops the holder with its note; the new one starts empty.
  appRestart(&view, RunType::autotest);
  ASSERT_TRUE(Share::g());
  EXPECT_EQ(Share::g()->noteCur(), nullptr);
  EXPECT_EQ(Share::g()->tagLine.line(), nullptr);
}

// Before the core's start is done the note page connects by itself: on a first run the login
// page's demo button opens it while the start waits for the sign-in.
TEST_F(OpenNotesTest, TheDemoPageOfTheLoginPageMakesTheStartItNeedsAndNoSecondLogin) {
  appRestart(&view, RunType::autotest);
  QPointer<MyApp> root = appRoot();
  ASSERT_TRUE(root);
  ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "login"; }));
  ASSERT_FALSE(root->core()->initDone);
  ASSERT_TRUE(Net::g()->session);  // the start opened a session before it showed the page
  const qsizetype servers = Net::g()->servers.size();
  const size_t arrowRows = globalRowsOf(VxeKeys::arrowLeft)->size();
  EXPECT_TRUE(Setting::g()->scrollModified);

  auto *demo = root->navigator()->currentWidget()->findChild<QPushButton *>("btnDemo");
  ASSERT_TRUE(demo);
  QTest::mouseClick(demo, Qt::LeftButton);
  EXPECT_EQ(root->navigator()->currentName(), "note");
  EXPECT_EQ(Share::g()->routeName, "note");
  ASSERT_EQ(NoteDlg::lst().size(), 1);
  QPointer<NoteDlg> page = NoteDlg::lst().first();
  EXPECT_EQ(page->pubKey(), std::nullopt);  // not yet opened
  // The demo publication opens without a sign-in.
  ASSERT_TRUE(waitFor([&] { return !page || page->noteData(); }));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pubKey(), "app.demo.editor");
  EXPECT_FALSE(Setting::g()->scrollModified);  // this run only
  EXPECT_EQ(Net::g()->servers.size(), servers);
  EXPECT_EQ(globalRowsOf(VxeKeys::arrowLeft)->size(), arrowRows);
  EXPECT_FALSE(Net::g()->connected());  // no notice socket for a session not signed in
  root->navigator()->pop();
  ASSERT_TRUE(waitFor([&] { return root->navigator()->currentName() == "login"; }));
  // A socket opened for the session not signed in would be refused, and the refusal would start
  // the sign-in over again with a second login page.
  EXPECT_FALSE(waitFor([&] { return root->navigator()->depth() > 2; }, 1'500));
  EXPECT_EQ(root->navigator()->depth(), 2);  // main and one login page
  EXPECT_EQ(Share::g()->routeName, "login");

  // The sign-in goes on as before and finishes the start.
  submitLoginPage(*root, QStringLiteral("demo%1@example.org").arg(QCoreApplication::applicationPid()), true);
  ASSERT_TRUE(waitFor([&] { return !root || root->core()->initDone; }));
  ASSERT_TRUE(root);
  EXPECT_TRUE(waitFor([] { return Net::g()->connected(); }));
}

TEST_F(OpenNotesTest, TheReducedStartMakesWhatNoStartMadeAndNothingOnceTheStartIsDone) {
  Single::runType = RunType::autotest;
  MyCore core([] {});
  ASSERT_FALSE(Setting::g()->initialised());
  ASSERT_TRUE(Net::g()->servers.isEmpty());
  runTask(noteDlgReducedStart());
  EXPECT_TRUE(Setting::g()->initialised());
  EXPECT_FALSE(Setting::g()->scrollModified);
  EXPECT_TRUE(globalRowsOf(VxeKeys::arrowLeft));
  ASSERT_EQ(Net::g()->servers.size(), 1);
  EXPECT_EQ(Net::g()->servers.first().name, "auto");
  EXPECT_TRUE(Net::g()->session);
  EXPECT_FALSE(Net::g()->connected());  // nothing signed in to open the socket with

  // Once the start is done the page starts nothing.
  core.initDone = true;
  Setting::g()->scrollModified = true;
  runTask(noteDlgReducedStart());
  EXPECT_TRUE(Setting::g()->scrollModified);
  EXPECT_EQ(Net::g()->servers.size(), 1);
}

}  // namespace
