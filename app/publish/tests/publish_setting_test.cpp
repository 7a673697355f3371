// The publish settings page in the running application against the local server: opened from
// the note list's row menu, it publishes the note, changes its options, copies and opens its
// address and withdraws it again, with the server and the note's "pub" following each step. A
// note that another user shared never gets the page; a note the page cannot load keeps it
// waiting, with only the way back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/guarded.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/notedlg/note_dlg.h"
#include "app/notescreen/title_state.h"
#include "app/notetab/row_menu.h"
#include "app/publish/publish_open.h"
#include "app/publish/publish_setting_dlg.h"
#include "app/tests/app_core_fixture.h"
#include "cobase/errormsg.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxproto/msg_club.h"
#include "vxstore/setting.h"

namespace {

class PublishPageTest : public AppCoreTest {
 protected:
  void TearDown() override {
    setPublishBase(QString());
    AppCoreTest::TearDown();
  }

  /// Signs a new account in and makes a note typed in the note tab, synchronised.
  NoteItem::Ptr signedInWithANote(const QString &text) {
    appRestart(&view, RunType::autotest);
    QString failure;
    static int n = 0;
    main = signInToMainScreen(
        QStringLiteral("pub%1.%2@example.org").arg(QCoreApplication::applicationPid()).arg(++n), true,
        failure);
    EXPECT_TRUE(main) << failure.toStdString();
    if (!main) return nullptr;
    tab = noteTabOf(*main);
    EXPECT_TRUE(tab && typeNewNote(*tab, text));
    if (!tab) return nullptr;
    EXPECT_TRUE(runTask(main->saveSyncFinish()));
    NoteItem *current = tab->currentNote();
    if (!current) return nullptr;
    NoteItem::Ptr note = current->self();
    EXPECT_TRUE(waitFor([&] { return note->rec.id >= 10000; })) << note->rec.id;
    nav = appRoot()->navigator();
    return note;
  }

  /// The page the navigator shows on top once it has loaded, or null.
  PublishSettingDlg *loadedPage() {
    PublishSettingDlg *page = nullptr;
    waitFor([&] {
      page = qobject_cast<PublishSettingDlg *>(nav->currentWidget());
      return page && page->loaded();
    });
    return page && page->loaded() ? page : nullptr;
  }

  ResPubStatus status(const NoteItem &note) {
    CmdPubStatus cmd;
    cmd.strId = note.strId();
    return runTask(Net::g()->sendCmdR(cmd));
  }

  static void click(PublishSettingDlg &page, const char *tile) {
    ConCheckTile *t = page.findChild<ConCheckTile *>(tile);
    ASSERT_TRUE(t) << tile;
    t->checkBox()->click();
  }
  static CuTextButton *button(PublishSettingDlg &page, const char *name) {
    return page.findChild<CuTextButton *>(name);
  }

  MyMain *main = nullptr;
  MainNoteTab *tab = nullptr;
  AppNavigator *nav = nullptr;
};

TEST_F(PublishPageTest, TheRowMenuOpensThePageThatPublishesChangesAndWithdrawsTheNote) {
  NoteItem::Ptr note = signedInWithANote(QStringLiteral("Trip to the coast"));
  ASSERT_TRUE(note);
  setPublishBase("https://pub.example.com");
  CfgDevMode dev = Setting::g()->cfgDev().switches();
  dev.dev = true;  // the password field shows in developer mode
  Setting::g()->setDevMode(dev);

  appSpawn(rowMenuDo(tab->state(), note, QStringLiteral("publish")));
  PublishSettingDlg *page = loadedPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(nav->currentName(), "setting/publish");
  EXPECT_FALSE(page->published());
  EXPECT_EQ(page->address(), "https://pub.example.com/publish/");
  EXPECT_FALSE(button(*page, "publishWeb")->isEnabled());
  auto *password = page->findChild<QLineEdit *>("pubPassword");
  ASSERT_TRUE(password);
  EXPECT_TRUE(password->isVisibleTo(page));
  EXPECT_FALSE(password->isEnabled());

  // An option of the unpublished note is sent with the note left unpublished.
  click(*page, "pubDemo");
  ASSERT_TRUE(waitFor([&] { return status(*note).serAttr.isDemo; }));
  EXPECT_EQ(status(*note).pubKey, "");
  EXPECT_FALSE(page->published());

  // Publishing fills the address with the new key and writes it into the note.
  click(*page, "pubPublish");
  ASSERT_TRUE(waitFor([&] { return page->published(); }));
  const QString key = status(*note).pubKey;
  ASSERT_FALSE(key.isEmpty());
  EXPECT_EQ(page->address(), "https://pub.example.com/publish/" + key);
  EXPECT_TRUE(waitFor([&] { return note->attrGetStr(FieldDefStr::pub) == page->address(); }));
  EXPECT_TRUE(button(*page, "publishWeb")->isEnabled());
  EXPECT_TRUE(password->isEnabled());
  EXPECT_TRUE(status(*note).serAttr.isDemo);
  // The publication shows the note, and the note as synchronised names its page.
  CmdPubReq req;
  req.key = key;
  req.pw = "";
  ASSERT_TRUE(waitFor([&] {
    return runTask(Net::g()->sendCmdR(req)).attr.value("pub", "") == page->address().toStdString();
  }));

  // The published note opens in the note dialog as another visitor would open it.
  appSpawn([](AppNavigator *nav, QString key) -> QCoro::Task<> {
    const QString path = "publish/" + key;
    co_await nav->push(path);
  }(nav, key));
  NoteDlg *dlg = nullptr;
  // It holds no scripts, so nothing asks whether to run them.
  ASSERT_TRUE(waitFor([&] {
    dlg = qobject_cast<NoteDlg *>(nav->currentWidget());
    return dlg && dlg->noteData();
  }));
  EXPECT_EQ(dlg->pubKey(), key);
  EXPECT_TRUE(dlg->noteData()->noteDoc->toPlainText().contains("Trip to the coast"));
  nav->pop();
  ASSERT_EQ(nav->currentWidget(), page);

  // An option of the published note keeps it published.
  click(*page, "pubWebPage");
  ASSERT_TRUE(waitFor([&] { return status(*note).serAttr.isWebPage; }));
  EXPECT_EQ(status(*note).pubKey, key);

  // Copy puts the address on the clipboard; "Open web page" hands it to the browser.
  button(*page, "pubCopy")->press();
  EXPECT_EQ(QApplication::clipboard()->text(), page->address());
  QObject::disconnect(page, &PublishSettingDlg::openUrl, nullptr, nullptr);
  QList<QUrl> opened;
  QObject::connect(page, &PublishSettingDlg::openUrl, [&](const QUrl &url) { opened << url; });
  button(*page, "publishWeb")->press();
  EXPECT_EQ(opened, QList<QUrl>{QUrl(page->address())});

  // Withdrawing empties the key, the address and the note's "pub".
  click(*page, "pubPublish");
  ASSERT_TRUE(waitFor([&] { return !page->published(); }));
  EXPECT_EQ(status(*note).pubKey, "");
  EXPECT_EQ(page->address(), "https://pub.example.com/publish/");
  EXPECT_TRUE(waitFor([&] { return note->attrGetStr(FieldDefStr::pub).value_or("x").isEmpty(); }));
  EXPECT_FALSE(button(*page, "publishWeb")->isEnabled());

  button(*page, "btnClose")->press();
  EXPECT_EQ(nav->currentName(), "main");
}

// Clicks that come faster than the server answers each count: Publish clicked twice ends
// unpublished, and an option changed while "Publish" is on its way keeps the publication.
TEST_F(PublishPageTest, ClicksBeforeTheAnswerEndInWhatWasLastAsked) {
  NoteItem::Ptr note = signedInWithANote(QStringLiteral("Quick hands"));
  ASSERT_TRUE(note);
  setPublishBase("https://pub.example.com");
  appSpawn(rowMenuDo(tab->state(), note, QStringLiteral("publish")));
  PublishSettingDlg *page = loadedPage();
  ASSERT_TRUE(page);
  QCheckBox *publish = page->findChild<ConCheckTile *>("pubPublish")->checkBox();

  click(*page, "pubPublish");
  EXPECT_TRUE(publish->isChecked()) << "the tile shows what was asked at once";
  click(*page, "pubPublish");
  ASSERT_TRUE(waitFor([&] { return !page->sending(); }));
  EXPECT_EQ(status(*note).pubKey, "");
  EXPECT_FALSE(page->published());
  EXPECT_FALSE(publish->isChecked());

  click(*page, "pubPublish");
  click(*page, "pubEdit");
  ASSERT_TRUE(waitFor([&] { return !page->sending(); }));
  const ResPubStatus after = status(*note);
  EXPECT_NE(after.pubKey, "");
  EXPECT_TRUE(after.serAttr.isEdit);
  EXPECT_TRUE(page->published());
  EXPECT_TRUE(publish->isChecked());
  EXPECT_TRUE(waitFor([&] { return note->attrGetStr(FieldDefStr::pub) == page->address(); }));
  EXPECT_TRUE(waitUntilIdle());
}

TEST_F(PublishPageTest, ASharedNoteIsRefusedAndANoteThatCannotLoadLeavesOnlyTheWayBack) {
  NoteItem::Ptr note = signedInWithANote(QStringLiteral("Not mine"));
  ASSERT_TRUE(note);
  note->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("u.1.10000"));
  try {
    runTask(popupPublishSetting(tab, note));
    ADD_FAILURE() << "a note shared by another user got the page";
  } catch (const ErrorMsg &e) {
    EXPECT_EQ(e.message(), "You can't publish shared notes from other users.");
  }
  // From the row menu the refusal is shown under "Publish".
  appSpawn(rowMenuDo(tab->state(), note, QStringLiteral("publish")));
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(tab) != nullptr; }));
  QStringList texts;
  for (QLabel *l : cuTopDialog(tab)->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Publish")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.join('|').contains("You can't publish shared notes from other users."));
  cuCloseTop(tab);
  EXPECT_EQ(nav->currentName(), "main");

  // The page of a note the server does not have keeps loading; only its back control leaves.
  appSpawn([](AppNavigator *nav) -> QCoro::Task<> {
    const QString path = publishSettingPath(QStringLiteral("0.99999"));
    co_await nav->push(path);
  }(nav));
  ASSERT_TRUE(waitFor([&] { return nav->currentName() == "setting/publish"; }));
  QPointer<PublishSettingDlg> page = qobject_cast<PublishSettingDlg *>(nav->currentWidget());
  ASSERT_TRUE(page);
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(page) != nullptr; }));
  EXPECT_FALSE(page->loaded());
  EXPECT_FALSE(button(*page, "btnClose")->isVisibleTo(page));
  cuCloseTop(page);
  page->findChild<QToolButton *>("pubBack")->click();
  EXPECT_EQ(nav->currentName(), "main");
}

}  // namespace
