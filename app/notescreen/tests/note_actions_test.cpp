#include "app/notescreen/note_actions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include "app/guarded.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/note_lang.h"
#include "app/notescreen/save_button.h"
#include "app/notescreen/title_buttons.h"
#include "app/notescreen/vmx_export.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "app/routes.h"
#include "app/share/share_note_dlg.h"
#include "coui/cu_dialog.h"
#include "testing/wait_for.h"

namespace {

QStringList values(const std::vector<MenuEntry> &entries) {
  QStringList out;
  for (const MenuEntry &e : entries) out << (e.value.isEmpty() ? "|" : e.value);
  return out;
}

class FakeHost : public NoteScreenHost {
 public:
  NoteItem::Ptr note;
  int saves = 0;
  NoteItem::Ptr item() const override { return note; }
  QWidget *editorWidget = nullptr;
  QWidget *editor() override { return editorWidget; }
  DocWidth docWidth() const override { return DocWidth::normal; }
  DocPadding docPadding() const override { return DocPadding::normal; }
  int displaySets = 0;
  void docDisplaySet(const DocWidth &, const DocPadding &) override { ++displaySets; }
  bool webPage() const override { return false; }
  const VxeLine *focusLine() const override { return nullptr; }
  Json documentRoot() const override { return ComNoteItem::genRootWith2("T", "body"); }
  QCoro::Task<> save() override {
    ++saves;
    co_return;
  }
  int reinits = 0;
  QCoro::Task<> reinit() override {
    ++reinits;
    co_return;
  }
  /// The content height of the copy `captureCopy` makes; none: the host makes no copy.
  std::optional<double> copyHeight;
  std::unique_ptr<CaptureSource> captureCopy() override;
  int commentToggles = 0;
  void commentViewToggle() override { ++commentToggles; }
  QString text = "T\nbody";
  QString plainText() const override { return text; }
  bool dynamicMode() const override { return true; }
  NoteTabState *tabState = nullptr;
  NoteTabState *noteTab() const override { return tabState; }
  int findBars = 0;
  void findBarShow() override { ++findBars; }
  bool dirty = false;
  bool unsaved() const override { return dirty; }
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
  void saveStateWatch(QObject *context, std::function<void()> fn) override {
    watchers.emplace_back(context, std::move(fn));
  }
  /// The note's edits were saved or made: tells the watchers still there.
  void dirtySet(bool d) {
    dirty = d;
    for (auto &[context, fn] : watchers)
      if (context) fn();
  }
};

// A copy of white pages, `height` logical pixels tall.
class WhiteCopy : public CaptureSource {
 public:
  explicit WhiteCopy(double height) : height_(height) {}
  double contentHeight() override { return height_; }
  QCoro::Task<QImage> photograph(double) override {
    QImage img(CaptureGeometry::kPixelWidth, CaptureGeometry::kPixelHeight, QImage::Format_RGBA8888);
    img.fill(Qt::white);
    co_return img;
  }

 private:
  double height_;
};

std::unique_ptr<CaptureSource> FakeHost::captureCopy() {
  if (!copyHeight) return nullptr;
  return std::make_unique<WhiteCopy>(*copyHeight);
}

using NoteActionsTest = NoteTabTest;

TEST_F(NoteActionsTest, MenuEntriesPerNoteAndMode) {
  NoteItem::Ptr n = add(pkg(), "n");
  EXPECT_EQ(values(noteActionEntries(*n, false, false)),
            (QStringList{"find", "archive", "trash", "changeParent", "|", "export", "|"}));
  NoteItem::Ptr pub = add(pkg(), "p");
  pub->pubKey = QString("key");
  EXPECT_EQ(values(noteActionEntries(*pub, true, true)), (QStringList{"find", "|", "export"}));
  EXPECT_FALSE(values(noteActionEntries(*NoteItem::noteItemNew(), true, true)).contains("archive"));
  EXPECT_FALSE(values(noteActionEntries(*NoteItem::noteItemNew(), true, true)).contains("share"));
  n->attrSetBool(FieldDefBool::daymemo, true);
  EXPECT_FALSE(values(noteActionEntries(*n, true, true)).contains("enc"));
}

TEST_F(NoteActionsTest, EveryActionSavesFirstAndChangeParentMovesAndRebuilds) {
  NoteItem::Ptr f = add(pkg(), "F", true);
  FakeHost host;
  host.note = add(pkg(), "n");
  runTask(noteActionDo(host, tab.get(), "split", tmp.path()));
  EXPECT_EQ(host.saves, 1);
  dialogs.folders = {f.get()};
  runTask(noteActionDo(host, tab.get(), "changeParent", tmp.path()));
  EXPECT_EQ(host.saves, 2);
  EXPECT_EQ(host.note->parent, f.get());
  EXPECT_FALSE(tab->treeGroupList.empty());
}

// "publish" saves, then shows the note's publish settings on the editor's navigator; a note that
// another user shared is told under "Publish" instead.
TEST_F(NoteActionsTest, PublishOpensTheSettingsPageOnTheEditorsNavigator) {
  PublishPages pages;
  AppNavigator &nav = pages.nav;
  const QStringList &opened = pages.opened;
  ASSERT_TRUE(nav.setRoot("main"));
  FakeHost host;
  host.note = add(pkg(), "n");
  host.editorWidget = nav.currentWidget();
  appSpawn(noteActionDo(host, tab.get(), "publish", tmp.path()));
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(nav.currentName(), "setting/publish");
  EXPECT_EQ(opened, QStringList{host.note->strId()});
  nav.pop();

  host.note->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("u.4242.10000"));
  runTask(noteActionDo(host, tab.get(), "publish", tmp.path()));
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(dialogs.failures, QStringList{"Publish||You can't publish shared notes from other users."});
}

// "Note Setting" while the note goes from its screen under the open dialog (another note opened
// in its place, or the screen closed): the choice made with the mouse is the note's and is
// stored, and no editor of another note, nor a host that went, is touched.
TEST_F(NoteActionsTest, TheNoteSettingChoiceStaysWithItsNoteWhenTheNoteClosesUnderTheDialog) {
  for (const bool screenClosed : {false, true}) {
    SCOPED_TRACE(screenClosed ? "screen closed" : "another note opened");
    auto host = std::make_unique<FakeHost>();
    NoteItem::Ptr note = add(pkg(), "n");
    host->note = note;
    appSpawn(noteActionDo(*host, tab.get(), "setting", tmp.path()));
    CuDialog *dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed()) dialog = d;
      return dialog != nullptr;
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    if (screenClosed)
      host.reset();
    else
      host->note = add(pkg(), "other");
    QTest::mouseClick(dialog->findChild<QCheckBox *>("Wide"), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton *>("btnClose"), Qt::LeftButton);
    const QString stored = "id=" + QString::number(note->rec.id) + " AND attr LIKE '%wide%'";
    ASSERT_TRUE(waitFor([&] { return rowCount(stored) == 1; }, 20'000));
    EXPECT_EQ(note->docWidthGet(), DocWidth::wide.code());
    if (host) {
      EXPECT_EQ(host->displaySets, 0) << "the other note's editor took the choice";
    }
  }
}

TEST_F(NoteActionsTest, TheVmxExportWarnsForAnUnlockedEncryptedNote) {
  FakeHost host;
  host.note = add(pkg(), "a/b");
  host.note->attrSetBool(FieldDefBool::enc, true);
  host.note->password = QString("pw");
  const QString path = runTask(noteExportVmx(host, tmp.path()));
  EXPECT_TRUE(path.endsWith("/a_b.vmx"));
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(dialogs.shownFiles, QStringList{path});
  ASSERT_EQ(dialogs.notices.size(), 1);
  EXPECT_TRUE(dialogs.notices[0].startsWith("Save as file|"));
}

}  // namespace

namespace {

TEST_F(NoteActionsTest, EncryptAsksAPasswordAndDecryptAsksNothing) {
  FakeHost host;
  Json content = Json::object();
  content["root"] = ComNoteItem::genRootWith2("S", "plain body");
  host.note = txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem *folder = pkg();
    QString name = QStringLiteral("S");
    NoteItem::Ptr item = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, std::move(name), content);
    item->attrSetInt(FieldDefInt::ver, 3);
    co_await item->doAdd(t);
    co_return item;
  });
  dialogs.inputs = {std::nullopt};
  runTask(noteActionDo(host, tab.get(), "enc", tmp.path()));
  EXPECT_FALSE(host.note->attrGetBool(FieldDefBool::enc));  // cancelled: nothing changed
  dialogs.inputs = {QString("secret1")};
  runTask(noteActionDo(host, tab.get(), "enc", tmp.path()));
  EXPECT_TRUE(host.note->attrGetBool(FieldDefBool::enc));
  EXPECT_EQ(rowCount("id=" + QString::number(host.note->rec.id) + " AND content LIKE '%plain body%'"), 0);
  runTask(noteActionDo(host, tab.get(), "enc", tmp.path()));
  EXPECT_FALSE(host.note->attrGetBool(FieldDefBool::enc));
  EXPECT_EQ(dialogs.inputs.size(), 0u);
  EXPECT_EQ(rowCount("id=" + QString::number(host.note->rec.id) + " AND content LIKE '%plain body%'"), 1);
}

TEST_F(NoteActionsTest, ShareOpensTheShareDialogForTheNoteOverTheEditor) {
  struct EditorHost : FakeHost {
    QWidget *shown = nullptr;
    QWidget *editor() override { return shown; }
  } host;
  QWidget window;
  host.shown = &window;
  host.note = add(pkg(), "n");
  env.replies.push_back(Json{{"attr", {{"shareSet", Json::array({Json{{"email", "b@example.org"}}})}}}});
  bool done = false;
  appSpawn([](NoteScreenHost *h, NoteTabState *t, QString dir, bool *finished) -> QCoro::Task<> {
    co_await noteActionDo(*h, t, QStringLiteral("share"), dir);
    *finished = true;
  }(&host, tab.get(), tmp.path(), &done));
  ShareNoteDlg *dlg = nullptr;
  ASSERT_TRUE(waitFor([&] {
    CuDialog *top = cuTopDialog(&window);
    dlg = top ? top->findChild<ShareNoteDlg *>() : nullptr;
    return dlg && dlg->page() == u"form";
  }));
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(env.sent.back()["type"], "shareStatus");
  EXPECT_EQ(env.sent.back()["gsId"], host.note->gsId().toStdString());
  EXPECT_EQ(dlg->rows().size(), 1);
  cuCloseTop(&window);
  EXPECT_TRUE(waitFor([&] { return done; }));
}

}  // namespace

namespace {

// The note frame in the bottom screen of a navigator whose "know/history" route records what
// it was opened for.
class TitleButtonsTest : public NoteActionsTest {
 protected:
  void SetUp() override {
    NoteActionsTest::SetUp();
    host.note = add(pkg(), "n");
    routes.define("base", [this](const RouteArgs &) {
      auto *screen = new QWidget;
      wrap = new NoteEditWrap(&host, true, {}, screen);
      return screen;
    });
    routes.define("know/history",
                  [this](const RouteArgs &r) {
                    historyOpened << r.params.value("sid");
                    return new QWidget;
                  },
                  {"sid"});
    nav = std::make_unique<AppNavigator>(&routes);
    nav->setRoot("base");
    nav->QWidget::show();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed()) d->closeWith();
    nav.reset();
    NoteActionsTest::TearDown();
  }
  NoteTitleButtons *buttons() { return wrap->titleButtons(); }

  FakeHost host;
  RouteTable routes;
  std::unique_ptr<AppNavigator> nav;
  NoteEditWrap *wrap = nullptr;
  QStringList historyOpened;
};

TEST_F(TitleButtonsTest, TheHistoryButtonOpensTheNotesHistoryAndReloadsTheNoteAfter) {
  wrap->resize(800, 600);
  ASSERT_TRUE(buttons());
  QToolButton *history = buttons()->historyButton();
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->isVisibleTo(wrap));
  wrap->resize(400, 600);
  EXPECT_FALSE(history->isVisibleTo(wrap)) << "gone from a title bar 400 wide";
  wrap->resize(800, 600);
  history->click();
  EXPECT_EQ(historyOpened, QStringList{host.note->strId()});
  EXPECT_EQ(nav->depth(), 2);
  EXPECT_EQ(host.reinits, 0);
  // A rebuild of the frame while the page is open replaces the buttons, not the reload.
  wrap->uiRefresh();
  nav->pop();
  EXPECT_TRUE(waitFor([&] { return host.reinits == 1; }));
}

// The save button shows whether the note holds unsaved edits and saves it when pressed; a
// note that is never written from here has none.
TEST_F(TitleButtonsTest, TheSaveButtonMarksUnsavedEditsAndSaves) {
  wrap->resize(800, 600);
  ASSERT_TRUE(buttons());
  NoteSaveButton *save = buttons()->saveButton();
  ASSERT_TRUE(save);
  EXPECT_EQ(wrap->findChild<QToolButton *>("btnSave"), save);
  EXPECT_EQ(save->toolTip(), "Save");
  EXPECT_FALSE(save->marked());
  host.dirtySet(true);
  EXPECT_TRUE(save->marked());
  EXPECT_FALSE(save->icon().isNull());
  EXPECT_TRUE(save->text().isEmpty());
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(waitFor([&] { return host.saves == 1; }));
  host.dirtySet(false);
  EXPECT_FALSE(save->marked());

  struct Case {
    const char *what;
    std::function<void(NoteItem &)> make;
  };
  for (const Case &c : {Case{"read-only publication",
                             [](NoteItem &n) {
                               n.pubKey = QString("key");
                               n.isEdit = false;
                             }},
                        Case{"demo publication", [](NoteItem &n) { n.isDemo = true; }}}) {
    SCOPED_TRACE(c.what);
    host.note = add(pkg(), c.what);
    c.make(*host.note);
    wrap->uiRefresh();
    EXPECT_FALSE(buttons()->saveButton());
    EXPECT_FALSE(wrap->findChild<QToolButton *>("btnSave"));
  }
}

TEST_F(TitleButtonsTest, APublishedNoteHasNoHistoryButton) {
  host.note->pubKey = QString("key");
  wrap->uiRefresh();
  EXPECT_FALSE(buttons()->historyButton());
  EXPECT_FALSE(wrap->findChild<QToolButton *>("btnHistory"));
}

TEST_F(TitleButtonsTest, TheMenuButtonOffersTheActionsAndRunsTheChosenOne) {
  CfgDevMode dev;
  dev.dev = true;
  setting->setDevMode(dev);
  buttons()->menuButton()->click();
  QMenu *menu = buttons()->shownMenu();
  ASSERT_TRUE(menu);
  QStringList values;
  for (QAction *a : menu->actions())
    if (!a->isSeparator()) values << a->objectName();
  EXPECT_TRUE(values.contains("find"));
  EXPECT_TRUE(values.contains("multilingual"));
  menu->findChild<QAction *>("find")->trigger();
  EXPECT_TRUE(waitFor([&] { return host.findBars == 1; }));
  EXPECT_EQ(host.saves, 1) << "every action saves the note first";

  // "Multilingual" opens the language dialog of the note.
  buttons()->menuButton()->click();
  buttons()->shownMenu()->findChild<QAction *>("multilingual")->trigger();
  Multilingual *dialog = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed()) dialog = d->findChild<Multilingual *>();
    return dialog && dialog->loaded();
  }));
  EXPECT_EQ(dialog->note().get(), host.note.get());
}

/// Clicks the entry `value` of the action menu that `buttons` shows.
void menuPick(NoteTitleButtons &buttons, const char *value) {
  QTest::mouseClick(buttons.menuButton(), Qt::LeftButton);
  QMenu *menu = buttons.shownMenu();
  ASSERT_TRUE(menu);
  auto *action = menu->findChild<QAction *>(value);
  ASSERT_TRUE(action) << value;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

/// The top dialog shown now, or null.
CuDialog *shownDialog() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<CuDialog *>(w); d && !d->isClosed()) return d;
  return nullptr;
}

// "Popup this note" opens the note in a note window of the main window's; "Show Comment View"
// shows the comments and hides them again; "Note Setting" lists the note's facts.
TEST_F(TitleButtonsTest, PopupCommentViewAndTheSettingsFacts) {
  CfgDevMode dev;
  dev.dev = true;
  setting->setDevMode(dev);
  host.tabState = tab.get();
  wrap->uiRefresh();
  wrap->resize(800, 600);
  menuPick(*buttons(), "popup");
  EXPECT_TRUE(waitFor([&] { return opener.popups == QStringList{host.note->strId()}; }));
  menuPick(*buttons(), "comment");
  EXPECT_TRUE(waitFor([&] { return host.commentToggles == 1; }));
  menuPick(*buttons(), "comment");
  EXPECT_TRUE(waitFor([&] { return host.commentToggles == 2; }));

  host.note->attrSetInt(FieldDefInt::srev, 7);
  host.note->attrSetInt(FieldDefInt::ver, 3);
  menuPick(*buttons(), "setting");
  CuDialog *dialog = nullptr;
  ASSERT_TRUE(waitFor([&] { return (dialog = shownDialog()) != nullptr; }));
  QStringList texts;
  for (QLabel *l : dialog->findChildren<QLabel *>()) texts << l->text();
  for (const QString &fact :
       {QString("LineCount: 2"), QString("CharacterCount: 6"), QString("Revision number: 7"),
        QString("DocVersion: 3"), "Uuid: " + host.note->rec.uid, QString("DynamicMode: true")})
    EXPECT_TRUE(texts.contains(fact)) << fact.toStdString() << " in " << texts.join('|').toStdString();
  dialog->closeWith();
  EXPECT_EQ(host.saves, 4) << "every action saves the note first";
}

// "Export to PDF(Printing)" shows "Exporting..." in the frame while the pages are taken and
// previewed, shows one page per 1000 pixels of a white note in the print preview, and the
// frame shows the editor again once the preview is closed.
TEST_F(TitleButtonsTest, TheExportShowsExportingAndThePagesInAPrintPreview) {
  host.copyHeight = 1500;
  wrap->resize(800, 600);
  menuPick(*buttons(), "export");
  QPrintPreviewDialog *preview = nullptr;
  ASSERT_TRUE(waitFor(
      [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
          if (auto *d = qobject_cast<QPrintPreviewDialog *>(w); d && d->isVisible()) preview = d;
        return preview != nullptr;
      },
      20'000));
  EXPECT_EQ(wrap->shownState(), "exporting");
  EXPECT_EQ(preview->windowTitle(), "Export to PDF(Printing)");
  auto *pages = preview->findChild<QPrintPreviewWidget *>();
  ASSERT_TRUE(pages);
  EXPECT_TRUE(waitFor([&] { return pages->pageCount() == 2; }, 20'000)) << pages->pageCount();
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  EXPECT_EQ(preview->printer()->outputFileName(), QDir(downloads).filePath("n.pdf"));
  auto *close = preview->findChild<QPushButton *>("btnClose");
  ASSERT_TRUE(close);
  EXPECT_EQ(close->text(), "Close");
  EXPECT_TRUE(close->isVisible());
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(preview->isVisible());
  EXPECT_TRUE(waitFor([&] { return wrap->shownState() == "editor"; }, 20'000));
}

}  // namespace
