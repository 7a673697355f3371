// The settings pages: the preferences page reached from the main screen's route, saving only
// after yes and writing what it collected; the translation dialog's masked secrets; the
// shortcut list; the display settings' scroll-bar marks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/guarded.h"
#include "app/settings/display_setting_dlg.h"
#include "app/settings/setting_dlg.h"
#include "app/settings/shortcut_list_dlg.h"
#include "app/settings/trans_setting.h"
#include "app/tests/app_core_fixture.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxedit/controller/vx_action.h"
#include "vxedit/input/key_match.h"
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
  appSpawn([](AppNavigator *nav) -> QCoro::Task<> {
    const QString path = QStringLiteral("setting");
    co_await nav->push(path);
  }(nav));
  QPointer<SettingDlg> page;
  ASSERT_TRUE(waitFor([&] { return (page = nav->findChild<SettingDlg *>()) != nullptr; }));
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
