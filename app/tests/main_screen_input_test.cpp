// The main screen driven by keys and the pointer against the local server: the drawer closes on
// Escape and on a press beside it, a note list row's menu acts on the row it was opened on, and
// F3 opens the search from inside a note's editor. The cases share one process, the search's
// first: the page it leaves open goes with the application before the next case starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/main/main_drawer.h"
#include "app/main/main_title_bar.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/notedlg/note_dlg.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_buttons.h"
#include "app/notetab/note_tab_list.h"
#include "app/tests/app_core_fixture.h"
#include "coui/cu_dialog.h"
#include "testing/contrast.h"
#include "vxdoc/core/line.h"
#include "vxedit/editor/editor.h"
#include "vxedit/views/editable_text.h"
#include "vxproto/msg_account.h"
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
    if (!waitFor([&] { return QApplication::activeWindow() == view.window(); })) {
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
  /// The place of the note list's row named `name`, waiting for the list to show it; -1 if it
  /// never does.
  static int listRowOf(MainNoteTab &tab, const QString &name) {
    int row = -1;
    waitFor([&] {
      const auto &rows = tab.state().noteListItems;
      for (size_t i = 0; rows && i < rows->size(); ++i)
        if ((*rows)[i].item->getName() == name) row = int(i);
      return row >= 0;
    });
    return row;
  }
  /// A point inside `row` of the list's viewport, as far as it is scrolled.
  static QPoint rowPoint(NoteListView &list, int row) {
    return QPoint(40, row * list.rowHeight() + list.rowHeight() / 2 - list.verticalScrollBar()->value());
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
  ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == keys; }));
  QTest::keyClick(keys, Qt::Key_F3);
  EXPECT_TRUE(waitFor([] { return appRoot()->navigator()->currentName() == "search"; }))
      << appRoot()->navigator()->currentName().toStdString();
  Setting::g()->useVx = false;
}

TEST_F(MainScreenInputTest, TheDrawerClosesOnEscapeAndOnAPressBesideIt) {
  MainNoteTab *tab = signedIn("drawer");
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("drawer note")));
  QWidget *keys = clickIntoNote(*tab);
  ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == keys; }));
  MainDrawer *drawer = main->drawer();
  auto *button = main->titleBar()->findChild<QToolButton *>("btnDrawer");
  ASSERT_TRUE(button);

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(drawer->isOpen());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(drawer->isOpen());
  // The keyboard is back in the note.
  EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == keys; }));

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(drawer->isOpen());
  const QPoint beside(MainDrawer::kWidth + 100, main->height() / 2);
  QTest::mouseClick(drawer->scrim(), Qt::LeftButton, {}, drawer->scrim()->mapFrom(main, beside));
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_FALSE(drawer->scrim()->isVisible());
}

// The open drawer shows every entry under its header, each one's text drawn where it lies, in
// the theme it opens in.
TEST_F(MainScreenInputTest, TheOpenDrawerShowsItsEntriesInBothThemes) {
  ASSERT_TRUE(signedIn("entries"));
  Setting &s = *Setting::g();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    s.cfgInit().darkMode = dark;
    s.cfgRefresh();
    MainDrawer *drawer = main->drawer();
    ASSERT_TRUE(waitFor([&] {
      return drawer->palette().color(QPalette::Window) == s.themeData.palette.color(QPalette::Window);
    }));
    QTest::mouseClick(main->titleBar()->findChild<QToolButton *>("btnDrawer"), Qt::LeftButton);
    ASSERT_TRUE(drawer->isOpen());
    const QImage shot = drawer->grab().toImage();
    const QColor ground = shot.pixelColor(drawer->width() - 3, drawer->height() / 2);
    for (const char *key : {"btnHistory", "btnDemo", "btnHomePage", "btnPrivacy", "btnReport", "btnLogout",
                            "btnChangePw", "btnAppExit"}) {
      SCOPED_TRACE(key);
      auto *entry = drawer->findChild<QPushButton *>(QLatin1String(key));
      ASSERT_TRUE(entry);
      EXPECT_TRUE(entry->isVisible());
      const QRect r(entry->mapTo(drawer, QPoint(0, 0)), entry->size());
      EXPECT_TRUE(drawer->rect().contains(r));
      double ink = 1;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          ink = std::max(ink, contrast(shot.pixelColor(x, y), ground));
      EXPECT_GE(ink, 3.0);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(drawer->isOpen());
  }
}

// The window's move bar takes the presses along the top of the window but for its two ends: the
// title bar's buttons lie there, or a click on the search or the notes button would drag the
// window instead.
TEST_F(MainScreenInputTest, TheTitleBarsButtonsLieBesideTheWindowsMoveBar) {
  ASSERT_TRUE(signedIn("titlebar"));
  QWidget *window = view.window();
  for (const int width : {1500, 700}) {
    SCOPED_TRACE(width);
    window->resize(width, 600);
    ASSERT_TRUE(waitFor([&] { return main->titleBar()->width() == window->width(); }));
    QCoreApplication::processEvents();  // the row's layout follows the bar's new width
    for (QToolButton *b : main->titleBar()->findChildren<QToolButton *>()) {
      if (!b->isVisible()) continue;
      const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
      if (b->objectName() == u"btnDrawer")
        EXPECT_LE(r.right(), MainTitleBar::kMoveBarLeft);
      else
        EXPECT_GE(r.left(), window->width() - MainTitleBar::kMoveBarRight) << b->objectName().toStdString();
    }
  }
}

// The tab buttons follow the settings as they are when the title bar is refreshed: the main
// screen is made before the settings are read at start, and was left without the to-do and chat
// buttons the developer switch shows.
TEST_F(MainScreenInputTest, TheTabButtonsFollowTheDeveloperSwitchReadAfterTheMainScreen) {
  ASSERT_TRUE(signedIn("tabbuttons"));
  Setting *setting = Setting::g();
  const CfgDevMode before = setting->cfgDev().switches();
  CfgDevMode dev = before;
  dev.dev = true;
  setting->setDevMode(dev);
  main->uiRefresh();
  auto *todo = main->titleBar()->findChild<QToolButton *>("btnTodo");
  auto *chat = main->titleBar()->findChild<QToolButton *>("btnChat");
  ASSERT_TRUE(todo && chat);
  ASSERT_TRUE(waitFor([&] { return todo->isVisible() && chat->isVisible(); }));
  QTest::mouseClick(chat, Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return main->selectedTab() == MyMain::chat; }));
  QTest::mouseClick(todo, Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return main->selectedTab() == MyMain::todo; }));
  dev.dev = false;
  setting->setDevMode(dev);
  main->uiRefresh();
  EXPECT_FALSE(todo->isVisible());
  setting->setDevMode(before);
}

// The drawer's header names the account signed in: the drawer is made with the main screen,
// before the sign-in has ended.
TEST_F(MainScreenInputTest, TheDrawersHeaderNamesTheAccountSignedIn) {
  ASSERT_TRUE(signedIn("drawermail"));
  auto *button = main->titleBar()->findChild<QToolButton *>("btnDrawer");
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(main->drawer()->isOpen());
  auto *email = main->drawer()->findChild<QLabel *>("drawerEmail");
  ASSERT_TRUE(email);
  const QString signedInAs =
      QStringLiteral("drawermail%1@example.org").arg(QCoreApplication::applicationPid());
  EXPECT_EQ(email->text().toStdString(), signedInAs.toStdString());
  QTest::keyClick(main->drawer(), Qt::Key_Escape);
  EXPECT_FALSE(main->drawer()->isOpen());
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
  const int row = listRowOf(*tab, QStringLiteral("row menu other"));
  ASSERT_GE(row, 0);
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
  const QPoint at = rowPoint(*list, row);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list->viewport(), &event);
  ASSERT_TRUE(waitFor([&] { return chose; }));
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(main) != nullptr; }));
  auto *yes = cuTopDialog(main)->findChild<CuTextButton *>("btnYes");
  ASSERT_TRUE(yes);
  QTest::mouseClick(yes, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return other->isBinItem() || open->isBinItem(); }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_TRUE(other->isBinItem());
  EXPECT_FALSE(open->isBinItem());
}

// A stored note opened from its list row takes the keys from the window into its body, at the
// caret where it was left, without a click into the text.
TEST_F(MainScreenInputTest, AStoredNoteOpenedFromTheListTakesTheKeysIntoItsBody) {
  MainNoteTab *tab = signedIn("bodykeys");
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("left here")));
  NoteController *writing = tab->noteData()->controller();
  const LinePos typed = writing->getFocusLine();
  ASSERT_TRUE(typed.line);
  ASSERT_EQ(typed.line->text(), "left here");
  writing->updateSelection(TextSelection::collapsed(int(typed.line->docOffset()) + 4));  // after "left"
  ASSERT_TRUE(runTask(main->saveSyncFinish()));
  ASSERT_TRUE(waitUntilIdle());
  runTask(tab->state().newNote());  // another note takes the editor
  auto *list = tab->findChild<NoteListView *>();
  ASSERT_TRUE(list);
  const int row = listRowOf(*tab, QStringLiteral("left here"));
  ASSERT_GE(row, 0);
  // Pointer and keys through the window, the way the platform delivers them.
  QWindow *window = view.window()->windowHandle();
  const QPoint at = rowPoint(*list, row);
  const QPoint inWindow = window->mapFromGlobal(list->viewport()->mapToGlobal(at));
  QTest::mouseMove(window, inWindow);  // the pointer comes to the row, then presses it
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
  ASSERT_TRUE(waitFor([&] { return tab->currentNote() && tab->currentNote()->getName() == "left here"; }));
  ASSERT_TRUE(waitFor([&] {
    VxeEditor *editor = tab->editState() ? tab->editState()->editor() : nullptr;
    QWidget *focus = QApplication::focusWidget();
    return editor && focus && editor->textView()->isAncestorOf(focus);
  }));
  for (const char key : {'z', 'z'}) QTest::keyClick(window, key);
  NoteController *controller = tab->noteData()->controller();
  EXPECT_TRUE(waitFor([&] { return controller->plainTextEditingValueFull().text.contains("leftzz here"); }))
      << controller->plainTextEditingValueFull().text.toStdString();
}

/// A mouse move over `w` with the left button held, `dx` pixels right of `from`.
void dragBy(QWidget *w, QPoint from, int dx) {
  const QPoint local = from + QPoint(dx, 0);
  QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
}

// Dragging the pin sets the window's alpha from the stored one, one step per pixel, kept within
// 50 and 250, and turns transparency on; it neither pins nor unpins the window.
TEST_F(MainScreenInputTest, DraggingThePinSetsTheTransparencyWithinItsBounds) {
  ASSERT_TRUE(signedIn("pin"));
  Setting *s = Setting::g();
  runTask(s->dbUpdateWinTransVal(120));
  runTask(s->dbUpdateWinTrans(false));
  const bool topmost = s->winTopmost;
  auto *pin = main->titleBar()->findChild<QToolButton *>("btnPin");
  ASSERT_TRUE(pin);
  const QPoint start(5, 5);
  QTest::mousePress(pin, Qt::LeftButton, {}, start);
  dragBy(pin, start, 30);
  ASSERT_TRUE(waitFor([&] { return s->winTransVal == 150; })) << s->winTransVal;
  EXPECT_TRUE(s->winTrans);
  dragBy(pin, start, 500);
  ASSERT_TRUE(waitFor([&] { return s->winTransVal == 250; })) << s->winTransVal;
  dragBy(pin, start, -500);
  ASSERT_TRUE(waitFor([&] { return s->winTransVal == 50; })) << s->winTransVal;
  QTest::mouseRelease(pin, Qt::LeftButton, {}, start - QPoint(500, 0));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(s->winTransVal, 50);
  EXPECT_TRUE(s->winTrans);
  EXPECT_EQ(s->winTopmost, topmost);
}

// The browser's stand-in: records the addresses it is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
  Q_INVOKABLE void open(const QUrl &url) { urls << url; }
};

// Every page of the drawer opens from the local server without an error, "Home Page" goes to
// the browser, and a double click on the build stamp shows the device id.
TEST_F(MainScreenInputTest, TheDrawersPagesHomePageAndBuildStamp) {
  ASSERT_TRUE(signedIn("drawerpages"));
  MainDrawer *drawer = main->drawer();
  auto *drawerButton = main->titleBar()->findChild<QToolButton *>("btnDrawer");
  ASSERT_TRUE(drawerButton);
  const std::pair<const char *, const char *> pages[] = {
      {"btnHistory", "app.history"}, {"btnDemo", "app.demo.editor"}, {"btnPrivacy", "app.privacy_policy"}};
  for (const auto &[key, pubKey] : pages) {
    SCOPED_TRACE(key);
    QTest::mouseClick(drawerButton, Qt::LeftButton);
    auto *entry = drawer->findChild<QPushButton *>(key);
    ASSERT_TRUE(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_FALSE(drawer->isOpen());
    // The page shown is the publication's, opened.
    ASSERT_TRUE(waitFor([&] {
      QWidget *shown = appRoot()->navigator()->currentWidget();
      auto *page = qobject_cast<NoteDlg *>(shown);
      if (!page && shown) page = shown->findChild<NoteDlg *>();
      return page && page->pubKey() == pubKey && page->noteData();
    }));
    EXPECT_FALSE(cuTopDialog(appRoot()));
    appRoot()->navigator()->pop();
    ASSERT_TRUE(waitFor([&] { return appRoot()->navigator()->currentWidget() == main; }));
  }

  UrlCatcher browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
  QTest::mouseClick(drawerButton, Qt::LeftButton);
  auto *home = drawer->findChild<QPushButton *>("btnHomePage");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->text(), "Home Page");
  QTest::mouseClick(home, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(browser.urls.size(), 1);
  EXPECT_FALSE(browser.urls[0].host().isEmpty());
  EXPECT_FALSE(drawer->isOpen());

  QTest::mouseClick(drawerButton, Qt::LeftButton);
  auto *stamp = drawer->findChild<QLabel *>("drawerBuildStamp");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->text(), "24-01-23T13");
  QTest::mouseDClick(stamp, Qt::LeftButton);
  CuDialog *dialog = nullptr;
  ASSERT_TRUE(waitFor([&] { return (dialog = cuTopDialog(appRoot())) != nullptr; }));
  QStringList texts;
  for (QLabel *l : dialog->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains("muid")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(CmdHttpInit().muid)) << texts.join('|').toStdString();
  dialog->closeWith();
}

/// Clicks the entry `value` of the open note's action menu.
void noteMenuPick(MainNoteTab &tab, const char *value) {
  ASSERT_TRUE(tab.wrap() && tab.wrap()->titleButtons());
  NoteTitleButtons &buttons = *tab.wrap()->titleButtons();
  QTest::mouseClick(buttons.menuButton(), Qt::LeftButton);
  QMenu *menu = buttons.shownMenu();
  ASSERT_TRUE(menu);
  auto *action = menu->findChild<QAction *>(value);
  ASSERT_TRUE(action) << value;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The note menu's "Show Comment View" shows the open note's comments beside it and hides them
// again; "Note Setting" lists the facts of the open document.
TEST_F(MainScreenInputTest, TheNoteMenusCommentViewAndSettingFacts) {
  MainNoteTab *tab = signedIn("notemenu");
  ASSERT_TRUE(tab);
  CfgDevMode dev;
  dev.dev = true;
  Setting::g()->setDevMode(dev);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("menu note")));
  ASSERT_TRUE(runTask(main->saveSyncFinish()));
  tab->wrap()->uiRefresh();
  NoteController *controller = tab->noteData()->controller();
  ASSERT_FALSE(controller->commentShow);
  noteMenuPick(*tab, "comment");
  ASSERT_TRUE(waitFor([&] { return tab->noteData() && tab->noteData()->controller()->commentShow; }));
  noteMenuPick(*tab, "comment");
  ASSERT_TRUE(waitFor([&] { return !tab->noteData()->controller()->commentShow; }));

  noteMenuPick(*tab, "setting");
  CuDialog *dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed()) dialog = d;
    return dialog != nullptr;
  }));
  QStringList texts;
  for (QLabel *l : dialog->findChildren<QLabel *>()) texts << l->text();
  const QString plain = tab->noteData()->noteDoc->toPlainText();
  EXPECT_TRUE(texts.contains(QStringLiteral("CharacterCount: %1").arg(plain.size())))
      << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains("Uuid: " + tab->noteData()->item->rec.uid)) << texts.join('|').toStdString();
  dialog->closeWith();
}
}  // namespace

#include "main_screen_input_test.moc"
