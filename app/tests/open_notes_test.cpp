// The open-notes holder against the running application: the note opened in the notes tab is
// the holder's one current note (a second opening replaces it, after saving the first), the
// editor area's tab bar follows it, the route observer names the page shown and saves the note
// first.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include "app/guarded.h"
#include "app/main/note_multi.h"
#include "app/note/note_edit.h"
#include "app/note/share.h"
#include "app/tests/app_core_fixture.h"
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
    EXPECT_EQ(share.tagLine, nullptr);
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
  EXPECT_FALSE(runTask(main->saveSyncFinish()));
  EXPECT_EQ(tab->noteTabs()->count(), 0);
  EXPECT_EQ(tab->multi()->shownFrame(), nullptr);
  runTask(MyMain::openNote(firstId));
  ASSERT_TRUE(share->noteCur());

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
  ASSERT_TRUE(waitUntil([] { return storedRowsHolding("saved-by-the-route") == 1; }, 10'000));
  ASSERT_TRUE(nav->pop());
  EXPECT_EQ(share->routeName, "main");
  EXPECT_TRUE(NoteEditState::dropEnabled());

  // A restart of the core drops the holder with its note; the new one starts empty.
  appRestart(&view, RunType::autotest);
  ASSERT_TRUE(Share::g());
  EXPECT_EQ(Share::g()->noteCur(), nullptr);
  EXPECT_EQ(Share::g()->tagLine, nullptr);
}

}  // namespace
