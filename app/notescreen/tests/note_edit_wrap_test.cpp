#include "app/notescreen/note_edit_wrap.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <qcoro/qcorosignal.h>

#include "app/notescreen/note_enc.h"
#include "app/notescreen/title_state.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "testing/wait_for.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/icon_font.h"

namespace {

class WrapHost : public NoteScreenHost {
 public:
  NoteItem::Ptr note;
  QPointer<QWidget> editorWidget = new QWidget;
  const DocWidth *width = &DocWidth::normal;
  bool web = false;
  const VxeLine *focus = nullptr;
  ~WrapHost() override { delete editorWidget; }
  NoteItem::Ptr item() const override { return note; }
  QWidget *editor() override { return editorWidget; }
  DocWidth docWidth() const override { return *width; }
  DocPadding docPadding() const override { return DocPadding::normal; }
  void docDisplaySet(const DocWidth &, const DocPadding &) override {}
  bool webPage() const override { return web; }
  const VxeLine *focusLine() const override { return focus; }
  Json documentRoot() const override { return Json::object(); }
  QCoro::Task<> save() override { co_return; }
  QCoro::Task<> reinit() override { co_return; }
  std::unique_ptr<CaptureSource> captureCopy() override { return nullptr; }
  void findBarShow() override {}
  bool sideBar = false;
  int sideBarShown = 0;
  bool sideBarOffered() const override { return sideBar; }
  void sideBarShow() override { ++sideBarShown; }
  std::optional<int> others;
  std::optional<int> coEditors() const override { return others; }
};

class WrapTest : public NoteTabTest {
 protected:
  /// A stored note "Secret" with the password "first" (unlocked).
  NoteItem::Ptr secretNote() {
    Json content = Json::object();
    content["root"] = ComNoteItem::genRootWith2("Secret", "the body");
    NoteItem::Ptr note = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      QString name = QStringLiteral("Secret");
      NoteItem::Ptr item = co_await pkg()->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), content);
      item->attrSetInt(FieldDefInt::ver, 3);
      co_await item->doAdd(t);
      co_return item;
    });
    EXPECT_TRUE(runTask(encSet(note, QString("first"))));
    return note;
  }
};

TEST_F(WrapTest, ShowsTextsLockAndExportingInPlaceOfTheEditor) {
  NoteEditWrap empty(nullptr, true, {});
  EXPECT_EQ(empty.shownState(), "Nothing to display");
  WrapHost deleted;
  deleted.note = NoteItem::noteItemDeleted()->self();
  EXPECT_EQ(NoteEditWrap(&deleted, true, {}).shownState(), "Deleted note");
  WrapHost host;
  host.note = add(pkg(), "n");
  NoteEditWrap wrap(&host, true, {});
  EXPECT_EQ(wrap.shownState(), "editor");
  EXPECT_EQ(host.editor()->parentWidget()->parentWidget(), &wrap);
  wrap.setCapturing(true);
  EXPECT_EQ(wrap.shownState(), "exporting");
  ASSERT_TRUE(host.editorWidget);  // the core's editor survives the rebuild
  wrap.setCapturing(false);
  host.note->attrSetBool(FieldDefBool::enc, true);
  wrap.uiRefresh();
  EXPECT_EQ(wrap.shownState(), "locked");
  EXPECT_NE(wrap.findChild<QPushButton *>("encIconKey"), nullptr);
  // The owner's log names the frame's events by type and value.
  EXPECT_EQ(toString(NoteEditEvent::encChangedPw), "NoteEditEvent.encChangedPw");
}

// The editor host's side of the note links: records the notes it is asked to open.
class OpenedNotes : public VxeTunnel {
 public:
  QStringList gsIds;
  QCoro::Task<> openNote(QString gsId, std::optional<qint64>, std::optional<QString>,
                         std::optional<QString>) override {
    gsIds << gsId;
    co_return;
  }
};

// A sub-note's title row starts with "Sub", named after the note it belongs to; a click opens
// that note. Other notes have no such button.
TEST_F(WrapTest, TheSubButtonOpensTheNoteASubNoteBelongsTo) {
  WrapHost host;
  NoteItem::Ptr owner = add(pkg(), "owner note");
  host.note = add(owner.get(), "its part");
  EXPECT_FALSE(NoteEditWrap(&host, true, {}).findChild<QPushButton *>("btnSubParent"));
  auto tunnel = std::make_unique<OpenedNotes>();
  OpenedNotes *opened = tunnel.get();
  VxeTunnel::install(std::move(tunnel));
  for (const NoteType *kind : {&NoteType::noteSub, &NoteType::memoSub}) {
    SCOPED_TRACE(kind->code().toStdString());
    host.note->rec.ktype = *kind;
    NoteEditWrap wrap(&host, true, {});
    wrap.resize(800, 600);
    wrap.show();
    auto *sub = wrap.findChild<QPushButton *>("btnSubParent");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->text(), "Sub");
    EXPECT_EQ(sub->toolTip(), "owner note");
    opened->gsIds.clear();
    QTest::mouseClick(sub, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !opened->gsIds.isEmpty(); }));
    EXPECT_EQ(opened->gsIds, QStringList{owner->gsId()});
  }
  VxeTunnel::install(nullptr);
}

// "Show SideBar" stands beside the title only where the host offers it, and asks the host.
TEST_F(WrapTest, TheSideBarButtonOnlyWhereTheHostOffersIt) {
  WrapHost host;
  host.note = add(pkg(), "n");
  EXPECT_EQ(NoteEditWrap(&host, true, {}).findChild<QToolButton *>("btnSideBar"), nullptr);
  host.sideBar = true;
  NoteEditWrap wrap(&host, true, {});
  auto *button = wrap.findChild<QToolButton *>("btnSideBar");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Show SideBar");
  button->click();
  EXPECT_EQ(host.sideBarShown, 1);
}

// The title row's history, side-bar and menu buttons draw glyphs of the packaged icon font,
// never a text character standing in for an icon.
TEST_F(WrapTest, TheTitleRowButtonsAreGlyphsOfTheIconFont) {
  WrapHost host;
  host.note = add(pkg(), "n");
  host.sideBar = true;
  NoteEditWrap wrap(&host, true, {});
  wrap.resize(900, 400);
  wrap.show();
  const QString family = materialIconFont(20).family();
  for (const char *name : {"btnHistory", "btnSideBar", "editPopupBtn"}) {
    SCOPED_TRACE(name);
    auto *button = wrap.findChild<QToolButton *>(QLatin1String(name));
    ASSERT_TRUE(button);
    EXPECT_EQ(QFontInfo(button->font()).family(), family);
    const QList<uint> cps = button->text().toUcs4();
    ASSERT_EQ(cps.size(), 1);
    EXPECT_TRUE(QFontMetrics(button->font()).inFontUcs4(cps[0]));
  }
}

// The lock icon is a glyph of the icon font, a lock with a plus while the note is locked and a
// crossed-out lock while it is open, in place of the content and before the title alike.
TEST_F(WrapTest, TheLockIconIsAGlyphOfTheIconFont) {
  WrapHost host;
  host.note = secretNote();
  const QString family = materialIconFont(20).family();
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "open");
    if (locked) encLock(*host.note);
    NoteEditWrap wrap(&host, true, {});
    wrap.resize(900, 400);
    wrap.show();
    const QList<QPushButton *> buttons = wrap.findChildren<QPushButton *>("encIconKey");
    ASSERT_FALSE(buttons.isEmpty());
    for (QPushButton *button : buttons) {
      EXPECT_EQ(button->text(), materialGlyphText(locked ? "enhanced_encryption" : "no_encryption"));
      EXPECT_EQ(QFontInfo(button->font()).family(), family);
      EXPECT_TRUE(QFontMetrics(button->font()).inFontUcs4(button->text().toUcs4().value(0)));
    }
  }
}

TEST_F(WrapTest, TheTitleCentresAboveTheThresholds) {
  WrapHost host;
  host.note = add(pkg(), "n");
  NoteEditWrap wrap(&host, true, {});
  wrap.show();
  wrap.resize(795, 400);
  EXPECT_FALSE(wrap.centred());
  wrap.resize(796, 400);
  EXPECT_TRUE(wrap.centred());
  host.width = &DocWidth::wide;
  wrap.resize(1295, 400);
  EXPECT_FALSE(wrap.centred());
  wrap.resize(1296, 400);
  EXPECT_TRUE(wrap.centred());
}

TEST_F(WrapTest, TitleRowTextsAndBadges) {
  setPublishBase("https://pub.example.com");
  NoteItem::Ptr f = add(pkg(), "F", true);
  WrapHost host;
  host.note = add(f.get(), "");
  host.note->attrSetStr(FieldDefStr::pub, QString("k1"));
  NoteTitleRow row(&host, false, false, {});
  EXPECT_EQ(row.titleText(), "< Enter a title here >   /" + f->notePath());
  ASSERT_EQ(row.badges().size(), 1);
  EXPECT_EQ(row.badges()[0]->text(), "Web");
  txn([&](Txn t) { return host.note->moveToBin(t, true); });
  row.uiRefresh();
  EXPECT_TRUE(row.titleText().startsWith("(In the trash) "));
  NoteTitleRow compact(&host, true, false, {});
  EXPECT_TRUE(compact.badges().isEmpty());
}

// While the note is edited jointly the row counts the editors, this one included.
TEST_F(WrapTest, AJointEditShowsHowManyEditTheNote) {
  WrapHost host;
  host.note = add(pkg(), "n");
  NoteTitleRow row(&host, false, false, {});
  EXPECT_EQ(row.findChild<QLabel *>("badgeJoint"), nullptr);
  host.others = 2;
  row.uiRefresh();
  auto *badge = row.findChild<QLabel *>("badgeJoint");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text(), "3");
  EXPECT_EQ(badge->toolTip(), "Working on co-editing");
  host.others.reset();
  row.uiRefresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(row.findChild<QLabel *>("badgeJoint"), nullptr);
}

TEST_F(WrapTest, ThePathBarFollowsTheCaretLine) {
  VxeDoc doc;
  doc.rootSubDoc()->initRoot(Json::parse(R"({"u":1,"a":{"p":1},"c":[""],"l":[
      {"u":2,"a":{"p":1},"c":["Top"],"l":[{"u":3,"a":{"p":1},"c":["Middle"],"l":[{"u":4,"a":{"p":1},"c":["Deep"]}]}]}]})"),
                             false);
  WrapHost host;
  host.note = add(pkg(), "n");
  NotePath path(&host);
  EXPECT_EQ(path.text(), "");
  host.focus = doc.rootSubDoc()->lineByUid(4);
  path.uiRefresh();
  EXPECT_EQ(path.text(), "Top / Middle");
}

// A right click on the lock icon of an unlocked note offers "Change Password"; the new
// password is stored at once and is the only one that unlocks the note after. On a locked note
// the right click asks for the password, as a press does.
TEST_F(WrapTest, TheLockIconsMenuChangesThePassword) {
  WrapHost host;
  host.note = secretNote();
  NoteEditWrap wrap(&host, true, {});
  wrap.show();
  auto rightClick = [&] {
    auto *button = wrap.findChild<QPushButton *>("encIconKey");
    ASSERT_TRUE(button);
    const QPoint at = button->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &event);
  };
  // The menu runs its own loop: its first entry is chosen with the keys once it shows.
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu) return;
    chooser.stop();
    EXPECT_EQ(menu->actions().value(0)->text(), "Change Password");
    const QColor ink = menu->palette().color(QPalette::WindowText);
    EXPECT_EQ(menu->actions().value(0)->icon().pixmap(32).toImage(),
              headerIcon("restore_from_trash", ink).pixmap(32).toImage());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  chooser.start(10);
  dialogs.inputs = {QString("second")};
  rightClick();
  ASSERT_TRUE(waitFor([&] { return !dialogs.notices.isEmpty(); }));
  EXPECT_EQ(dialogs.asked, QStringList{"Input new password||"});
  EXPECT_EQ(dialogs.notices, QStringList{"Change Password|The password has been successfully changed"});
  encLock(*host.note);
  EXPECT_NE(encUnlock(*host.note, "first"), EncUnlock::opened);  // the old password is refused
  ASSERT_TRUE(host.note->isLocked());

  wrap.uiRefresh();
  dialogs.asked.clear();
  dialogs.inputs = {QString("second")};
  rightClick();
  ASSERT_TRUE(waitFor([&] { return !host.note->isLocked(); }));  // the new one opens it
  EXPECT_EQ(dialogs.asked, QStringList{"Input password||"});
  EXPECT_EQ(host.note->nodeRoot()->at("l")[0]["c"][0], "the body");
}

// The note is closed (its frame and host go) while the lock button asks for the password: the
// answer that comes afterwards acts on nothing, and nothing touches the host that went.
TEST_F(WrapTest, APasswordAnsweredAfterTheNoteClosedActsOnNothing) {
  // Its answer is held until the test lets it go.
  struct HeldInput : FakeDialogs {
    // An action's signal, not a timer's: awaiting a signal that carries QPrivateSignal trips
    // the sanitizer inside QCoro.
    QAction gate;
    bool answered = false;
    QCoro::Task<std::optional<QString>> input(QString title, QString, CuInputOptions) override {
      asked << title;
      co_await qCoro(&gate, &QAction::triggered);
      answered = true;
      co_return QString("first");
    }
  } held;
  PanelDialogs::set(&held);
  auto host = std::make_unique<WrapHost>();
  host->note = secretNote();
  encLock(*host->note);
  NoteItem::Ptr note = host->note;
  auto wrap = std::make_unique<NoteEditWrap>(host.get(), true, [](NoteEditEvent) {});
  wrap->show();
  auto *button = wrap->findChild<QPushButton *>("encIconKey");
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !held.asked.isEmpty(); }));
  wrap.reset();
  host.reset();
  QTimer::singleShot(0, &held.gate, &QAction::trigger);
  ASSERT_TRUE(waitFor([&] { return held.answered; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(note->isLocked());
  PanelDialogs::set(&dialogs);
}

}  // namespace
