#include "app/notedlg/note_dlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/note/tests/note_core_fixture.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notescreen/title_editor.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "app/notetoc/note_toc.h"
#include "testing/wait_for.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/editor.h"
#include "vxedit/views/editable_text.h"

namespace {

class NoteDlgTest : public NoteCoreTest {
 protected:
  void SetUp() override {
    NoteCoreTest::SetUp();
    PanelDialogs::set(&dialogs);
    NoteDlg::defineRoutes(routes);
    navigator = std::make_unique<AppNavigator>(&routes);
    navigator->resize(1000, 700);
    static_cast<QWidget *>(navigator.get())->show();
  }
  void TearDown() override {
    navigator.reset();
    QCoreApplication::processEvents();
    PanelDialogs::set(nullptr);
    NoteCoreTest::TearDown();
  }
  /// Turns the event loop until `done` holds (at most a few thousand turns).
  template <class Fn>
  static bool until(Fn done) {
    waitFor([&] { return done(); });
    return done();
  }
  NoteDlg *shown() { return NoteDlg::lst().isEmpty() ? nullptr : NoteDlg::lst().last(); }
  /// The dialog once its note is open, in the active window (keys go to the focused widget).
  NoteDlg *openedAndActive() {
    if (!waitFor([&] { return shown() && shown()->wrap(); })) return nullptr;
    QWidget *window = shown()->window();
    window->activateWindow();
    if (!waitFor([&] { return QApplication::activeWindow() == window; })) return nullptr;
    return shown();
  }
  /// The widget that takes the body's keys, after a click into the body's first line.
  static QWidget *bodyKeys(NoteDlg &dlg) {
    QWidget *keys = dlg.editState()->editor()->textView()->viewport();
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(60, 12));
    return keys;
  }
  bool told(const QString &line) const {
    return std::find(NoteHost::g().told.begin(), NoteHost::g().told.end(), line) != NoteHost::g().told.end();
  }
  static Json pubReply(const QString &name) {
    Json attr{{"type", "kn"}, {"name", name.toStdString()}, {"ver", 5}};
    return Json{{"uid", "1.99"},
                {"cts", 5},
                {"mts", 6},
                {"attr", attr.dump()},
                {"content", rootData(name, {"published"}).dump()},
                {"serAttr", Json{{"pw", ""}}}};
  }
  static Json refusal(const char *code) { return Json{{"err", "locked"}, {"key", code}}; }
  QStringList sentPasswords() const {
    QStringList out;
    for (const Json &cmd : env.sent)
      if (cmd.value("type", "") == "pubReq") out << QString::fromStdString(cmd.value("pw", std::string("?")));
    return out;
  }

  FakeDialogs dialogs;
  RouteTable routes;
  std::unique_ptr<AppNavigator> navigator;
};

TEST(NoteDlgArgs, RoutesGiveTheirParameters) {
  RouteTable table;
  NoteDlg::defineRoutes(table);
  const NoteDlgArgs stored =
      NoteDlgArgs::of(*table.match("note?sid=0.5&lineId=12&searchStr=ab&noteGroupSid=0.2"));
  EXPECT_EQ(stored.sid, "0.5");
  EXPECT_EQ(stored.noteGroupSid, "0.2");
  EXPECT_EQ(stored.lineId, 12);
  EXPECT_EQ(stored.searchStr, "ab");
  EXPECT_FALSE(stored.pubKey);
  EXPECT_TRUE(stored.showBack);
  EXPECT_EQ(stored.key(), "memo/0.5");
  EXPECT_FALSE(NoteDlgArgs::of(*table.match("note?sid=1&lineId=x")).lineId);  // not an integer
  const NoteDlgArgs pub = NoteDlgArgs::of(*table.match("publish/app.history"));
  EXPECT_EQ(pub.pubKey, "app.history");
  EXPECT_FALSE(pub.sid);
  EXPECT_FALSE(pub.showBack);
  EXPECT_EQ(pub.key(), "publish/app.history");
  EXPECT_EQ(NoteDlgArgs::of(*table.match("note?pubKey=app.privacy_policy")).pubKey, "app.privacy_policy");
}

// A stored note opens in its frame with the caret line and the find bar; back saves it, closes
// the page with "Succeed to save memo" and leaves no dialog behind.
TEST_F(NoteDlgTest, AStoredNoteOpensAndBackSavesAndCloses) {
  NoteItem::Ptr item = storedNote("Plan", {"one", "two", "three"});
  QCoro::Task<QVariant> answer = navigator->push("note?sid=" + item->strId() + "&lineId=3&searchStr=two");
  ASSERT_TRUE(until([&] { return shown() && shown()->wrap(); }));
  NoteDlg *dlg = shown();
  EXPECT_EQ(dlg->objectName(), "memo/" + item->strId());
  EXPECT_EQ(dlg->wrap()->shownState(), "editor");
  ASSERT_NE(dlg->backButton(), nullptr);
  EXPECT_EQ(dlg->focusLine()->uid, 3);
  EXPECT_TRUE(until([&] { return dlg->editState()->editor()->scope()->searchBarKey.current() != nullptr; }));
  type(*dlg->noteData(), 1, "x");
  const int syncs = env.syncs;
  dlg->backButton()->click();
  const QVariant result = runTask(std::move(answer));
  EXPECT_EQ(result.toString(), "Succeed to save memo");
  EXPECT_EQ(env.syncs, syncs + 1);
  EXPECT_TRUE(until([] { return NoteDlg::lst().isEmpty(); }));
  EXPECT_TRUE(bodyText(open(item)).contains("x"));
}

// The editor's "Show Table of content" goes to the dialog, not to the note controller.
TEST_F(NoteDlgTest, TheTocCommandTogglesTheDialogsToc) {
  NoteItem::Ptr item = storedNote("Plan", {"one"});
  QCoro::Task<QVariant> answer = navigator->push("note?sid=" + item->strId());
  ASSERT_TRUE(until([&] { return shown() && shown()->wrap(); }));
  NoteDlg *dlg = shown();
  EXPECT_FALSE(dlg->tocShown());
  EXPECT_TRUE(dlg->noteData()->controller()->handleAction(VxeAction::showToc, VxeViewContext{}));
  EXPECT_TRUE(dlg->tocShown());
  navigator->closeScreen(dlg);
  runTask(std::move(answer));
}

// A reload (after a lock or unlock) opens the note into new data that still makes the dialog's
// controllers.
TEST_F(NoteDlgTest, AReloadKeepsTheDialogsControllers) {
  NoteItem::Ptr item = storedNote("Plan", {"one"});
  QCoro::Task<QVariant> answer = navigator->push("note?sid=" + item->strId());
  ASSERT_TRUE(until([&] { return shown() && shown()->wrap(); }));
  NoteDlg *dlg = shown();
  runTask(dlg->reinit());
  ASSERT_NE(dlg->noteData(), nullptr);
  ASSERT_NE(dlg->wrap(), nullptr);
  EXPECT_EQ(dlg->wrap()->shownState(), "editor");
  EXPECT_TRUE(dlg->noteData()->controller()->handleAction(VxeAction::showToc, VxeViewContext{}));
  EXPECT_TRUE(dlg->tocShown());
  navigator->closeScreen(dlg);
  runTask(std::move(answer));
}

// The table of contents stands beside the frame only on a page wider than 900 pixels; a row
// puts the caret on its line and closes the contents.
TEST_F(NoteDlgTest, TheContentsStandBesideTheFrameOnAWidePage) {
  const Json head{{"p", 1}, {"toc", 1}};
  Json lines = Json::array(
      {Json{{"u", 2}, {"a", head}, {"c", {"Head"}}}, Json{{"u", 3}, {"a", {{"p", 1}}}, {"c", {"x"}}}});
  NoteItem::Ptr item = stored(
      "Plan", Json{{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"Plan"}}, {"l", lines}}}}, Json{{"ver", 5}});
  QCoro::Task<QVariant> answer = navigator->push("note?sid=" + item->strId() + "&lineId=3");
  ASSERT_TRUE(until([&] { return shown() && shown()->wrap(); }));
  NoteDlg *dlg = shown();
  ASSERT_NE(dlg->toc(), nullptr);
  navigator->resize(901, 600);
  EXPECT_TRUE(until([&] { return dlg->toc()->isVisible(); }));
  EXPECT_EQ(dlg->toc()->width(), NoteDlg::kTocWidth);
  ASSERT_TRUE(until([&] { return !dlg->toc()->rowWidgets().isEmpty(); }));
  EXPECT_EQ(dlg->focusLine()->uid, 3);
  dlg->toc()->caretTo(dlg->toc()->treeRoot().children.front()->line);
  EXPECT_EQ(dlg->focusLine()->uid, 2);
  EXPECT_TRUE(dlg->tocShown());
  navigator->resize(900, 600);
  EXPECT_TRUE(until([&] { return !dlg->toc()->isVisible(); }));
  navigator->closeScreen(dlg);
  runTask(std::move(answer));
}

// A click on the title turns it into its editor with the keyboard focus; what is typed there is
// the note's title, Enter goes on into the body, and back saves the title with the note.
TEST_F(NoteDlgTest, TheTitleIsTypedInItsEditorAndSavedWithTheNote) {
  NoteItem::Ptr item = storedNote("Plan", {"one"});
  QCoro::Task<QVariant> answer = navigator->push("note?sid=" + item->strId());
  NoteDlg *dlg = openedAndActive();
  ASSERT_TRUE(dlg);
  NoteTitleEdit *title = dlg->wrap()->titleRow()->titleEdit();
  EXPECT_EQ(title->text(), "Plan");
  EXPECT_FALSE(title->editing());
  const QString body = bodyText(*dlg->noteData());
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return dlg->noteData()->titleFocus.hasFocus(); }));
  ASSERT_TRUE(title->editing());
  QTest::keyClicks(QApplication::focusWidget(), " B");
  EXPECT_EQ(dlg->noteData()->noteDoc->rootSubDoc()->root->text(), "Plan B");  // the note's name
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return dlg->noteData()->editFocus.hasFocus() && !title->editing(); }));
  EXPECT_EQ(title->text(), "Plan B");
  EXPECT_EQ(bodyText(*dlg->noteData()), body);  // Enter went into no line of the body
  dlg->backButton()->click();
  runTask(std::move(answer));
  EXPECT_EQ(item->getName(), "Plan B");
  EXPECT_TRUE(waitFor([] { return NoteDlg::lst().isEmpty(); }));
  QCoro::Task<QVariant> again = navigator->push("note?sid=" + item->strId());
  ASSERT_TRUE(waitFor([&] { return shown() && shown()->wrap(); }));
  EXPECT_EQ(shown()->wrap()->titleRow()->titleEdit()->text(), "Plan B");
  navigator->closeScreen(shown());
  runTask(std::move(again));
}

// The title of a publication outside demo mode can be selected but not changed; a note that is
// not yours to edit keeps its title as it was whatever is typed.
TEST_F(NoteDlgTest, APublicationsTitleTakesNoTyping) {
  env.replies = {pubReply("Pub")};
  QCoro::Task<QVariant> answer = navigator->push("note?pubKey=k9");
  NoteDlg *dlg = openedAndActive();
  ASSERT_TRUE(dlg);
  NoteTitleEdit *title = dlg->wrap()->titleRow()->titleEdit();
  EXPECT_EQ(title->mode(), TitleEdit::selectOnly);
  QTest::mouseClick(title, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return dlg->noteData()->titleFocus.hasFocus(); }));
  QTest::keyClicks(QApplication::focusWidget(), "xy");
  EXPECT_EQ(dlg->noteData()->noteDoc->rootSubDoc()->root->text(), "Pub");
  navigator->closeScreen(dlg);
  runTask(std::move(answer));
}

// A publication has its "Web" badge unless it is shown as a web page, which the publication's
// own attribute decides (and the controller carries), not being a publication.
TEST_F(NoteDlgTest, OnlyAPublicationShownAsAWebPageLeavesOutItsWebBadge) {
  for (const bool asPage : {false, true}) {
    SCOPED_TRACE(asPage ? "web page" : "publication");
    Json reply = pubReply("Pub");
    reply["serAttr"]["isWebPage"] = asPage;
    env.replies = {reply};
    QCoro::Task<QVariant> answer = navigator->push("note?pubKey=k7");
    ASSERT_TRUE(waitFor([&] { return shown() && shown()->wrap(); }));
    NoteDlg *dlg = shown();
    EXPECT_EQ(dlg->webPage(), asPage);
    QStringList labels;
    for (QPushButton *badge : dlg->wrap()->titleRow()->badges()) labels << badge->text();
    EXPECT_EQ(labels.contains("Web"), !asPage) << labels.join(',').toStdString();
    navigator->closeScreen(dlg);
    runTask(std::move(answer));
    ASSERT_TRUE(waitFor([] { return NoteDlg::lst().isEmpty(); }));
  }
}

// A read-only publication and the "view" and "study" modes take no typing in the body; the
// display setting's change of mode reaches the open editor at once, both ways.
TEST_F(NoteDlgTest, ReadOnlyPublicationsAndTheViewAndStudyModesTakeNoTyping) {
  struct Case {
    const char *name;
    const char *mode;  // the note's stored mode; null: a read-only publication
  };
  for (const Case &c : {Case{"publication", nullptr}, Case{"view", "view"}, Case{"study", "study"}}) {
    SCOPED_TRACE(c.name);
    QCoro::Task<QVariant> answer = [&] {
      if (!c.mode) {
        env.replies = {pubReply("Pub")};
        return navigator->push("note?pubKey=k8");
      }
      NoteItem::Ptr item = storedNote("Plan", {"one"});
      item->docEditModeSet(QString::fromLatin1(c.mode));
      return navigator->push("note?sid=" + item->strId());
    }();
    NoteDlg *dlg = openedAndActive();
    ASSERT_TRUE(dlg);
    const QString before = bodyText(*dlg->noteData());
    QTest::keyClicks(bodyKeys(*dlg), "zz");
    EXPECT_EQ(bodyText(*dlg->noteData()), before);
    if (c.mode) {
      // "Edit" in the display settings (whose dialog takes the keyboard away and gives it back):
      // typing goes in; back to the stored mode: it stops.
      NoteController *controller = dlg->noteData()->controller();
      controller->docEditMode = DocEditMode::edit;
      controller->notiControlEvent();
      QTest::mouseClick(dlg->wrap()->titleRow()->titleEdit(), Qt::LeftButton);
      ASSERT_TRUE(waitFor([&] { return dlg->noteData()->titleFocus.hasFocus(); }));
      QTest::keyClicks(bodyKeys(*dlg), "zz");
      const QString edited = bodyText(*dlg->noteData());
      EXPECT_TRUE(edited.contains("zz"));
      controller->docEditMode = DocEditMode::fromStr(QString::fromLatin1(c.mode));
      controller->notiControlEvent();
      QTest::keyClicks(bodyKeys(*dlg), "w");
      EXPECT_EQ(bodyText(*dlg->noteData()), edited);
    }
    navigator->closeScreen(dlg);
    runTask(std::move(answer));
    ASSERT_TRUE(waitFor([] { return NoteDlg::lst().isEmpty(); }));
  }
}

// Cancel in the password input ends the opening: one request, one question, "Note Open Error"
// with the refusal's text, and the page closes.
TEST_F(NoteDlgTest, CancellingThePasswordEndsTheOpening) {
  for (int i = 0; i < NoteDlg::kPasswordAttempts; ++i) env.replies.push_back(refusal("inputPw"));
  dialogs.inputs = {std::nullopt};
  QCoro::Task<QVariant> answer = navigator->push("publish/k6");
  runTask(std::move(answer));
  EXPECT_EQ(sentPasswords(), QStringList{""});
  EXPECT_EQ(dialogs.asked.size(), 1);
  EXPECT_TRUE(told("Note Open Error|This note is locked with a password."));
  EXPECT_TRUE(waitFor([] { return NoteDlg::lst().isEmpty(); }));
}

// A locked publication: "inputPw", then a wrong password ("invalidPw"), then the right one; each
// refusal is shown and the password asked again, and the note keeps the right one for its saves.
// Back closes it without saving.
TEST_F(NoteDlgTest, ALockedPublicationAsksForThePasswordUntilItOpens) {
  env.replies = {refusal("inputPw"), refusal("invalidPw"), pubReply("Pub")};
  dialogs.inputs = {QString("wrong"), QString("right")};
  QCoro::Task<QVariant> answer = navigator->push("note?pubKey=k1");
  ASSERT_TRUE(until([&] { return shown() && shown()->wrap(); }));
  EXPECT_EQ(sentPasswords(), (QStringList{"", "wrong", "right"}));
  EXPECT_TRUE(told("Input Password|This note is locked with a password."));
  EXPECT_TRUE(told("Input Password|The input password is invalid."));
  EXPECT_EQ(dialogs.asked.size(), 2);
  EXPECT_EQ(shown()->pubKey(), "k1");
  ASSERT_TRUE(shown()->noteData());
  EXPECT_EQ(shown()->noteData()->item->pubPw, "right");  // its saves send the password again
  const int syncs = env.syncs;
  shown()->backButton()->click();
  runTask(std::move(answer));
  EXPECT_EQ(env.syncs, syncs);  // a publication is not saved from here
}

// Ten refused attempts end in "Note Open Error" and close the page; so does another failure at
// once, without asking for a password.
TEST_F(NoteDlgTest, TenRefusalsOrAnotherFailureEndInNoteOpenError) {
  for (int i = 0; i < NoteDlg::kPasswordAttempts; ++i) env.replies.push_back(refusal("invalidPw"));
  for (int i = 0; i < NoteDlg::kPasswordAttempts; ++i) dialogs.inputs.push_back(QString("p%1").arg(i));
  QCoro::Task<QVariant> answer = navigator->push("publish/k2");
  runTask(std::move(answer));
  EXPECT_EQ(sentPasswords().size(), NoteDlg::kPasswordAttempts);
  EXPECT_EQ(dialogs.asked.size(), NoteDlg::kPasswordAttempts - 1);
  EXPECT_TRUE(told("Note Open Error|The input password is invalid."));
  EXPECT_TRUE(until([] { return NoteDlg::lst().isEmpty(); }));

  dialogs.asked.clear();
  env.replies = {Json{{"err", "gone"}, {"key", "noPub"}}};
  QCoro::Task<QVariant> second = navigator->push("publish/k3");
  runTask(std::move(second));
  EXPECT_TRUE(dialogs.asked.isEmpty());
  EXPECT_TRUE(until([] { return NoteDlg::lst().isEmpty(); }));
}

// The page's own start runs before it asks for its note; a start that fails ends the page as a
// failure to open does, without asking for the note.
TEST_F(NoteDlgTest, ThePagesStartRunsBeforeTheOpeningAndItsFailureEndsThePage) {
  env.replies = {pubReply("Pub")};
  int starts = 0;
  size_t sentAtStart = 0;
  NoteDlg::reducedStart = [&]() -> QCoro::Task<> {
    ++starts;
    sentAtStart = env.sent.size();
    co_return;
  };
  QCoro::Task<QVariant> answer = navigator->push("publish/k4");
  ASSERT_TRUE(until([&] { return shown() && shown()->wrap(); }));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(sentAtStart, 0u);
  EXPECT_EQ(sentPasswords(), QStringList{""});
  navigator->closeScreen(shown());
  runTask(std::move(answer));

  NoteDlg::reducedStart = []() -> QCoro::Task<> {
    throw std::runtime_error("no server");
    co_return;
  };
  QCoro::Task<QVariant> failed = navigator->push("publish/k5");
  runTask(std::move(failed));
  NoteDlg::reducedStart = nullptr;
  EXPECT_TRUE(told("Note Open Error|no server"));
  EXPECT_EQ(sentPasswords(), QStringList{""});  // the second page asked for nothing
  EXPECT_TRUE(until([] { return NoteDlg::lst().isEmpty(); }));
}

}  // namespace
