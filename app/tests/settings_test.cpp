// The settings pages: the preferences page reached from the main screen's route, saving only
// after yes and writing what it collected; the translation dialog's masked secrets; the
// shortcut list; the display settings' scroll-bar marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "app/guarded.h"
#include "app/main/main_title_bar.h"
#include "app/note/note_edit.h"
#include "app/settings/display_setting_dlg.h"
#include "app/settings/setting_dlg.h"
#include "app/settings/shortcut_list_dlg.h"
#include "app/settings/trans_setting.h"
#include "app/tests/app_core_fixture.h"
#include "coui/con_list_tile.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "testing/contrast.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/controller/vx_action.h"
#include "vxedit/editor/editor.h"
#include "vxedit/input/key_match.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/views/editable_text.h"
#include "vxnet/user.h"

namespace {

using SettingPageTest = AppCoreTest;

// The page's own button named `name`, or the button of the topmost dialog.
CuTextButton *button(QWidget *in, const QString &name) {
  return in ? in->findChild<CuTextButton *>(name) : nullptr;
}

ConCheckTile *tile(SettingDlg &page, const QString &name) {
  return page.findChild<ConCheckTile *>(name);
}

// Answers the question the page's "Save" asks.
// The preferences page as its route opens it; null when it did not come.
QPointer<SettingDlg> pushSettingPage(AppNavigator *nav) {
  appSpawn([](AppNavigator *nav) -> QCoro::Task<> {
    const QString path = QStringLiteral("setting");
    co_await nav->push(path);
  }(nav));
  QPointer<SettingDlg> page;
  waitFor([&] { return (page = nav->findChild<SettingDlg *>()) != nullptr; });
  return page;
}

bool answerSave(SettingDlg &page, bool yes) {
  if (!waitFor([&] { return cuTopDialog(&page) != nullptr; })) return false;
  QPushButton *b = cuTopDialog(&page)->findChild<QPushButton *>(yes ? "btnYes" : "btnNo");
  if (!b) return false;
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

TEST_F(SettingPageTest, TheRouteOpensThePageWhichSavesOnlyAfterYesWhatItCollected) {
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(
      QStringLiteral("prefs%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  Setting &s = *Setting::g();
  runTask(s.dbUpdateWheelAccel(3));  // neither 1 nor 5: kept as it is unless the box is touched
  const bool foldingBox = s.foldingBox;

  AppNavigator *nav = appRoot()->navigator();
  QPointer<SettingDlg> page = pushSettingPage(nav);
  ASSERT_TRUE(page);
  EXPECT_EQ(nav->currentName(), "setting");
  EXPECT_FALSE(button(page, "btnSave")->isEnabled());

  // A nick edited and put back still counts as a change, but sends nothing.
  QLineEdit *nick = page->findChild<QLineEdit *>("nick");
  ASSERT_TRUE(nick);
  const QString before = nick->text();
  QTest::keyClick(nick, Qt::Key_X);
  QTest::keyClick(nick, Qt::Key_Backspace);
  EXPECT_EQ(nick->text(), before);
  EXPECT_TRUE(button(page, "btnSave")->isEnabled());

  QTest::mouseClick(tile(*page, "foldingBox")->checkBox(), Qt::LeftButton);
  EXPECT_EQ(page->values().foldingBox, !foldingBox);
  button(page, "btnSave")->press();
  ASSERT_TRUE(answerSave(*page, false));
  QCoreApplication::processEvents();
  ASSERT_TRUE(page);  // "No": the page stays with its edits
  EXPECT_EQ(s.foldingBox, foldingBox);
  EXPECT_EQ(page->values().foldingBox, !foldingBox);

  // An emptied nick is refused, and nothing of that save is stored.
  nick = page->findChild<QLineEdit *>("nick");
  nick->selectAll();
  QTest::keyClick(nick, Qt::Key_Delete);
  button(page, "btnSave")->press();
  ASSERT_TRUE(answerSave(*page, true));
  ASSERT_TRUE(
      waitFor([&] { return cuTopDialog(page) && cuTopDialog(page)->findChild<CuTextButton *>("btnClose"); }));
  cuTopDialog(page)->findChild<CuTextButton *>("btnClose")->press();
  EXPECT_EQ(s.foldingBox, foldingBox);
  ASSERT_TRUE(page);

  nick->setText(QString());
  QTest::keyClicks(nick, QStringLiteral("Zed"));
  button(page, "btnSave")->press();
  ASSERT_TRUE(answerSave(*page, true));
  ASSERT_TRUE(waitFor([&] { return !page; })) << "the page did not close after saving";
  EXPECT_EQ(s.foldingBox, !foldingBox);
  EXPECT_EQ(s.wheelAccel, 3);
  EXPECT_EQ(s.language.value_or(QString()), QString());  // "System"
  EXPECT_EQ(User::g()->me.nick, "Zed");
}

// The colour painted at `at` of `w` in a shot of the whole window, as the user sees it ("#rrggbb").
std::string paintedAt(QWidget &window, QWidget *w, QPoint at) {
  const QImage shot = window.grab().toImage();
  return shot.pixelColor(w->mapTo(&window, at)).name().toStdString();
}

// "Dark Theme" on the preferences page, switched with the mouse and saved, repaints the main
// window and the open note's editor in the other theme, which the editor's host then reports.
TEST_F(SettingPageTest, TheDarkThemeSwitchRepaintsTheMainWindowAndTheEditorOnSave) {
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(
      QStringLiteral("theme%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  MainNoteTab *tab = noteTabOf(*main);
  ASSERT_TRUE(tab);
  ASSERT_TRUE(typeNewNote(*tab, QStringLiteral("Colours")));
  QPointer<QWidget> canvas = tab->editState()->editor()->textView()->viewport();
  // Below the note's one line, and away from the scroll bar: only the canvas is painted there.
  auto canvasPoint = [&] { return QPoint(canvas->width() / 2, canvas->height() - 40); };
  auto titlePoint = [&] { return QPoint(main->titleBar()->width() / 2, 2); };
  Setting &s = *Setting::g();
  ASSERT_TRUE(s.cfgInit().darkMode);  // the default
  const std::string dark = "#303030", light = "#ffffff";
  EXPECT_EQ(paintedAt(view, main->titleBar(), titlePoint()), dark);
  EXPECT_EQ(paintedAt(view, canvas, canvasPoint()), dark);
  EXPECT_TRUE(VxeTunnel::g().isDark());

  AppNavigator *nav = appRoot()->navigator();
  QPointer<SettingDlg> page = pushSettingPage(nav);
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return tile(*page, "darkTheme") != nullptr; }));
  QTest::mouseClick(tile(*page, "darkTheme")->checkBox(), Qt::LeftButton);
  EXPECT_FALSE(page->values().darkMode);
  QTest::mouseClick(button(page, "btnSave"), Qt::LeftButton);
  ASSERT_TRUE(answerSave(*page, true));
  ASSERT_TRUE(waitFor([&] { return !page; })) << "the page did not close after saving";
  EXPECT_FALSE(s.cfgInit().darkMode);

  // No restart: the same screen and editor, in the light theme.
  ASSERT_TRUE(waitFor([&] { return nav->currentWidget() == main; }));
  ASSERT_TRUE(canvas);
  ASSERT_TRUE(waitFor([&] { return paintedAt(view, canvas, canvasPoint()) == light; }))
      << paintedAt(view, canvas, canvasPoint());
  EXPECT_EQ(paintedAt(view, main->titleBar(), titlePoint()), light);
  EXPECT_FALSE(VxeTunnel::g().isDark());
  // The title bar's glyphs are text in the buttons' palette: left in the dark theme's, they
  // would be white on the light bar.
  for (const char *name : {"btnDrawer", "btnSearch", "btnSetting", "btnMinimize", "mainExitBtn"}) {
    auto *glyph = main->titleBar()->findChild<QToolButton *>(QLatin1String(name));
    ASSERT_TRUE(glyph) << name;
    EXPECT_EQ(glyph->palette().color(QPalette::ButtonText), s.themeData.palette.color(QPalette::ButtonText))
        << name;
  }
  // The note list's header icons are pictures: drawn again in the light theme, the sort
  // button's glyph stands out of the light header instead of staying white.
  auto *sort = main->findChild<QToolButton *>(QStringLiteral("btnSortOrder"));
  ASSERT_TRUE(sort);
  const QImage glyph = sort->icon().pixmap(32, 32).toImage();
  double ink = 1;
  for (int y = 0; y < glyph.height() / 3; ++y)  // above the sort mode's short label
    for (int x = 0; x < glyph.width(); ++x)
      if (qAlpha(glyph.pixel(x, y)) > 200) ink = std::max(ink, contrast(glyph.pixelColor(x, y), Qt::white));
  EXPECT_GE(ink, 3.0);
  // A dialog opened now, a window of its own, has the theme's colours too.
  appSpawn([](QPointer<MyMain> main) -> QCoro::Task<> {
    co_await cuError(main, QStringLiteral("Error"), QStringLiteral("A message"));
  }(main));
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(main) != nullptr; }));
  QDialog *dialog = cuTopDialog(main);
  EXPECT_EQ(dialog->palette().color(QPalette::Base).name().toStdString(), light);
  EXPECT_EQ(dialog->palette().color(QPalette::WindowText), s.themeData.palette.color(QPalette::WindowText));
  dialog->findChild<CuTextButton *>("btnClose")->press();
  EXPECT_TRUE(waitUntilIdle());  // the synchronisation the saved preferences started
}

// The preferences page's check boxes stand out from the page in both themes: an unchecked box
// (no mark in it) is seen by its outline alone, which the dark theme once drew black on black.
TEST_F(SettingPageTest, TheCheckBoxesStandOutFromThePageInBothThemes) {
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(
      QStringLiteral("boxes%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  Setting &s = *Setting::g();
  AppNavigator *nav = appRoot()->navigator();
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    s.cfgInit().darkMode = dark;
    s.cfgRefresh();
    QPointer<SettingDlg> page = pushSettingPage(nav);
    ASSERT_TRUE(page);
    ConCheckTile *unchecked = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (ConCheckTile *t : page->findChildren<ConCheckTile *>())
        if (!t->checkBox()->isChecked() && t->checkBox()->isEnabled() && t->checkBox()->isVisible() &&
            t->visibleRegion().boundingRect().size() == t->size())
          unchecked = t;
      return unchecked != nullptr;
    }));
    const QImage shot = view.grab().toImage();
    // The page behind the box: the colour most of the tile shows.
    std::map<QRgb, int> counts;
    const QRect tileArea(unchecked->mapTo(&view, QPoint()), unchecked->size());
    for (int y = tileArea.top(); y <= tileArea.bottom(); ++y)
      for (int x = tileArea.left(); x <= tileArea.right(); ++x) ++counts[shot.pixel(x, y)];
    const QColor page0(std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) {
                         return a.second < b.second;
                       })->first);
    QCheckBox *box = unchecked->checkBox();
    const QRect boxArea(box->mapTo(&view, QPoint()), box->size());
    double best = 1;
    for (int y = boxArea.top(); y <= boxArea.bottom(); ++y)
      for (int x = boxArea.left(); x <= boxArea.right(); ++x)
        best = std::max(best, contrast(shot.pixelColor(x, y), page0));
    EXPECT_GE(best, 3.0) << unchecked->objectName().toStdString() << " on " << page0.name().toStdString();
    button(page, "btnCancel")->press();
    // Pressed from here, outside any event loop: the page's deletion is run by hand.
    ASSERT_TRUE(waitFor([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !page;
    }));
  }
  EXPECT_TRUE(waitUntilIdle());
}

// The rows' icons (the nick name's person, the keyboard, the translation, the note defaults)
// are glyphs of the packaged icon font, which holds them, and they show on the page; never a
// character of the text font standing in for one.
TEST_F(SettingPageTest, TheRowIconsAreGlyphsOfTheIconFont) {
  appRestart(&view, RunType::autotest);
  QString failure;
  MyMain *main = signInToMainScreen(
      QStringLiteral("icons%1@example.org").arg(QCoreApplication::applicationPid()), true, failure);
  ASSERT_TRUE(main) << failure.toStdString();
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QPointer<SettingDlg> page = pushSettingPage(appRoot()->navigator());
  ASSERT_TRUE(page);
  QLineEdit *nick = page->findChild<QLineEdit *>("nick");
  ASSERT_TRUE(nick);
  const QList<QLabel *> icons = page->findChildren<QLabel *>("icon");
  const bool nickHasIcon = std::any_of(icons.begin(), icons.end(), [&](QLabel *l) {
    return l->parentWidget() == nick->parentWidget() && l->geometry().right() < nick->geometry().left();
  });
  EXPECT_TRUE(nickHasIcon) << "the nick name's field has its icon before it";
  const QString family = materialIconFont(24).family();
  for (QLabel *icon : icons) {
    SCOPED_TRACE(icon->text().toStdString());
    EXPECT_EQ(QFontInfo(icon->font()).family(), family);
    const QList<uint> cps = icon->text().toUcs4();
    ASSERT_EQ(cps.size(), 1);
    EXPECT_TRUE(QFontMetrics(icon->font()).inFontUcs4(cps[0]));
  }
  button(page, "btnCancel")->press();
  ASSERT_TRUE(waitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !page;
  }));
  EXPECT_TRUE(waitUntilIdle());
}

class SettingDialogTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    start();
  }
};

TEST_F(SettingDialogTest, TranslationSecretsNeverShowAndAMaskKeepsTheStoredValue) {
  runTask(setting->dbUpdateTransPapagoSecret(QStringLiteral("s3cret")));
  struct Case {
    const char *name;
    QString typedSecret;  // what the field holds at "Update"
    QString storedAfter;
  };
  const Case cases[] = {
      {"untouched mask", TransSetting::kMask, "s3cret"},
      {"typed mask", TransSetting::kMask, "s3cret"},
      {"emptied", "", ""},
      {"new secret", "other", "other"},
  };
  for (const Case &c : cases) {
    runTask(setting->dbUpdateTransPapagoSecret(QStringLiteral("s3cret")));
    TransSetting dlg;
    EXPECT_EQ(dlg.papagoSecret()->text(), TransSetting::kMask) << c.name;
    EXPECT_TRUE(dlg.googleKey()->text().isEmpty()) << c.name;  // nothing stored: no mask
    dlg.papagoSecret()->setText(c.typedSecret);
    runTask(dlg.doUpdate());
    EXPECT_EQ(setting->transPapagoSecret, c.storedAfter) << c.name;
  }
  TransSetting dlg;
  dlg.setEngine(QStringLiteral("google"));
  runTask(dlg.doUpdate());
  EXPECT_EQ(setting->transEngine, "google");
  EXPECT_TRUE(setting->transGoogleKey.isEmpty());
}

TEST_F(SettingDialogTest, TheShortcutListShowsEveryRowOfTheTableInOrder) {
  ShortcutKeySettingDlg dlg;
  const std::vector<HotKeySet> &rows = g_shortcutKey();
  ASSERT_EQ(dlg.table()->rowCount(), int(rows.size()));
  int pasteRows = 0;
  for (int r = 0; r < dlg.table()->rowCount(); ++r) {
    EXPECT_EQ(dlg.table()->item(r, 1)->text(), QString::fromLatin1(vxeActionName(rows[size_t(r)].action)));
    auto *mac = qobject_cast<QPushButton *>(dlg.table()->cellWidget(r, 3));
    ASSERT_TRUE(mac);
    EXPECT_EQ(mac->text(), rows[size_t(r)].macKey);
    pasteRows += dlg.table()->item(r, 1)->text() == u"clipPaste";
  }
  EXPECT_GE(pasteRows, 2);  // "ctrl+v" and "ctrl+shift+v" are two rows
  // Shown, every column is in view without scrolling sideways, and more rows than the five its
  // small default size held.
  dlg.show();
  ASSERT_TRUE(waitFor([&] { return dlg.table()->isVisible(); }));
  EXPECT_EQ(dlg.table()->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(dlg.table()->viewport()->height(), 6 * dlg.table()->rowHeight(0));
}

TEST_F(SettingDialogTest, TheScrollBarMarksChangeAtOnceForEveryNote) {
  const bool modified = setting->scrollModified;
  DisplaySettingDlg dlg(nullptr);
  auto *box = dlg.findChild<ConCheckTile *>("scrollModified");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->value(), modified);
  QTest::mouseClick(box->checkBox(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return setting->scrollModified != modified; }));
  EXPECT_EQ(box->value(), !modified);
}

}  // namespace
