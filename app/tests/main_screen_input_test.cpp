// The main screen driven by keys and the pointer against the local server: the drawer closes on
// Escape and on a press beside it, a note list row's menu acts on the row it was opened on, and
// F3 opens the search from inside a note's editor. The cases share one process, the search's
// first: the page it leaves open goes with the application before the next case starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/main/main_drawer.h"
#include "app/main/main_title_bar.h"
#include "app/note/note_edit.h"
#include "app/notetab/note_tab_list.h"
#include "app/tests/app_core_fixture.h"
#include "coui/cu_dialog.h"
#include "vxedit/editor/editor.h"
#include "vxedit/views/editable_text.h"
#include "vxstore/setting.h"

namespace {

class MainScreenInputTest : public AppCoreTest {
 protected:
  /// Signs up on a fresh core and waits for the notes tab, in the active window.
  MainNoteTab *signedIn(const char *who) {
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
  /// The widget that takes the body's keys after a click into the open note's first line.
  static QWidget *clickIntoNote(MainNoteTab &tab) {
    QWidget *keys = tab.editState()->editor()->textView()->viewport();
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(60, 12));
    return keys;
  }

  QPointer<MyMain> main;
};

// In the shipped program the editor takes its keys from the native keyboard path, which keeps
// every key from the widgets; F3 still opens the search.
TEST_F(MainScreenInputTest, F3InANotesEditorOpensTheSearch) {
  MainNoteTab *tab = signedIn("findkey");
  ASSERT_TRUE(tab);
  Setting::g()->useVx = true;
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("find key note")));
  QWidget *keys = clickIntoNote(*tab);
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == keys; }, 20'000));
  QTest::keyClick(keys, Qt::Key_F3);
  EXPECT_TRUE(waitUntil([] { return appRoot()->navigator()->currentName() == "search"; }, 20'000))
      << appRoot()->navigator()->currentName().toStdString();
  Setting::g()->useVx = false;
}

TEST_F(MainScreenInputTest, TheDrawerClosesOnEscapeAndOnAPressBesideIt) {
  MainNoteTab *tab = signedIn("drawer");
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("drawer note")));
  QWidget *keys = clickIntoNote(*tab);
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == keys; }, 20'000));
  MainDrawer *drawer = main->drawer();
  auto *button = main->titleBar()->findChild<QToolButton *>("btnDrawer");
  ASSERT_TRUE(button);

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(drawer->isOpen());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(drawer->isOpen());
  // The keyboard is back in the note.
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == keys; }, 20'000));

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(drawer->isOpen());
  const QPoint beside(MainDrawer::kWidth + 100, main->height() / 2);
  QTest::mouseClick(drawer->scrim(), Qt::LeftButton, {}, drawer->scrim()->mapFrom(main, beside));
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_FALSE(drawer->scrim()->isVisible());
}

// "Move to trash" in a row's menu trashes that row's note, not the note open in the editor.
TEST_F(MainScreenInputTest, ARowsMenuActsOnItsRow) {
  MainNoteTab *tab = signedIn("rowmenu");
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("row menu other")));
  ASSERT_TRUE(runTask(main->saveSyncFinish()));
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("row menu open")));
  ASSERT_TRUE(runTask(main->saveSyncFinish()));
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_TRUE(tab->currentNote());
  NoteItem::Ptr open = tab->currentNote()->self();
  ASSERT_EQ(open->getName(), "row menu open");
  auto *list = tab->findChild<NoteListView *>();
  ASSERT_TRUE(list);
  int row = -1;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto &rows = tab->state().noteListItems;
        for (size_t i = 0; rows && i < rows->size(); ++i)
          if ((*rows)[i].item->getName() == "row menu other") row = int(i);
        return row >= 0;
      },
      20'000));
  NoteItem::Ptr other = (*tab->state().noteListItems)[size_t(row)].item;

  // The menu: "Move to trash" clicked; then "Yes" in the question.
  bool chose = false;
  QTimer picker;
  QObject::connect(&picker, &QTimer::timeout, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu || chose) return;
    for (QAction *action : menu->actions())
      if (action->text() == "Move to trash") {
        chose = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      }
  });
  picker.start(20);
  const QPoint at(40, row * list->rowHeight() + list->rowHeight() / 2 - list->verticalScrollBar()->value());
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list->viewport(), &event);
  ASSERT_TRUE(waitUntil([&] { return chose; }, 20'000));
  ASSERT_TRUE(waitUntil([&] { return cuTopDialog(main) != nullptr; }, 20'000));
  auto *yes = cuTopDialog(main)->findChild<CuTextButton *>("btnYes");
  ASSERT_TRUE(yes);
  QTest::mouseClick(yes, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return other->isBinItem() || open->isBinItem(); }, 20'000));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_TRUE(other->isBinItem());
  EXPECT_FALSE(open->isBinItem());
}

}  // namespace
