// The script dialog, reached from the note controller's script command and from a script's row
// in the table of contents; code runs only through the note's script engine.
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "app/guarded.h"
#include "app/insertdlg/script_dlg.h"
#include "app/notetoc/note_toc.h"
#include "insert_dlg_fixture.h"
#include "vxdoc/core/doc.h"
#include "vxedit/field/text_controller.h"
#include "vxedit/lines/doc_ui.h"

namespace {

class ScriptDlgTest : public InsertDlgTest {
 protected:
  /// A note with lines "a" (uid 2) and "b" (uid 3) and, when `code` is given, a script
  /// "Sum" bound to line 2 and one named "Other" with no target.
  NoteData &note(std::optional<QString> code = {}) {
    Json data = rootData("s", {"a", "b"});
    if (code) {
      Json sum = {{"uid", "U1"},
                  {"rev", 1},
                  {"name", "Sum"},
                  {"code", code->toStdString()},
                  {"targets", Json::array({Json{{"type", "line"}, {"id", 2}}})}};
      Json other = {{"uid", "U2"}, {"rev", 1}, {"name", "Other"}, {"code", "1"}, {"targets", Json::array()}};
      data["scripts"] = {{"lst", Json::array({sum, other})}};
    }
    NoteData &d = open(stored("s", data, Json{{"ver", 5}}));
    view(d);
    QCoreApplication::processEvents();  // the scripts' first run
    return d;
  }
  VxeLine *line(NoteData &d, qint64 uid) { return d.noteDoc->rootSubDoc()->lineByUid(uid); }
  /// The dialog of the script command on line `uid`.
  InsertScript *command(NoteData &d, qint64 uid) {
    d.controller()->updateSelection(TextSelection::collapsed(line(d, uid)->docOffset() + 1));
    d.controller()->handleAction(VxeAction::script, nullptr);
    return form<InsertScript>();
  }
  /// Replaces the code editor's text as typing does.
  static void typeCode(InsertScript &dlg, const QString &code) {
    VxeDocUi *doc = dlg.scriptText->doc;
    VxeLine *first = doc->root()->children().front();
    const int end = doc->root()->children().back()->docOffset() + doc->root()->children().back()->length();
    doc->doReplace(first->docOffset(), end - first->docOffset(), code, first->docOffset(), std::nullopt);
  }
  bool closed() {
    return waitFor([&] { return !cuTopDialog(&window); });
  }
  /// Closes the warning on top and answers whether it said `text`.
  bool warned(const QString &text) {
    const bool shown = waitFor([&] { return topShows(text); });
    if (shown) cuTopDialog(&window)->closeWith();
    waitFor([&] { return cuTopDialog(&window) && cuTopDialog(&window)->findChild<InsertScript *>(); });
    return shown;
  }
};

TEST_F(ScriptDlgTest, TheScriptCommandMakesANewScriptRunsItOnTheLineAndRecordsIt) {
  NoteData &d = note(QStringLiteral("7"));
  InsertScript *dlg = command(d, 3);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->add);
  EXPECT_TRUE(waitFor([&] { return dlg->nameField->hasFocus(); }));
  EXPECT_TRUE(QRegularExpression("^Script-[A-Za-z0-9]{5}$").match(dlg->nameField->text()).hasMatch())
      << dlg->nameField->text().toStdString();
  const QString uid = dlg->script().uid;
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{15}$").match(uid).hasMatch());
  EXPECT_NE(uid, "U1");
  EXPECT_EQ(dlg->scriptText->text(), "\n");  // a new script has no code
  typeCode(*dlg, "1 + 1");
  dlg->handleCreate();
  ASSERT_TRUE(closed());
  EXPECT_EQ(line(d, 3)->text(), "2");
  const std::vector<ScriptItem> &scripts = d.noteDoc->scripts;
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts.back().uid, uid);
  EXPECT_EQ(scripts.back().code, "1 + 1\n");
  EXPECT_EQ(Json(scripts.back().targetLines), Json::parse(R"([{"type":"line","id":3}])"));
  EXPECT_TRUE(d.noteDoc->rootSubDoc()->changeTime);
  auto *my = dynamic_cast<MyNoteLine *>(line(d, 3));
  ASSERT_TRUE(my && my->boundScript);
  EXPECT_EQ(my->boundScript->uid, uid);
}

// Refusals keep the dialog open and record nothing; a failing run marks the line.
TEST_F(ScriptDlgTest, EmptyOrTakenNamesAndFailingCodeAreRefused) {
  struct Case {
    const char *name, *code, *warning;
    bool marks;
  } cases[] = {
      {"", "1", "Input a name for script", false},
      {"Other", "1", "Duplicated Script name", false},
      {"Mine", "1 +", "Script Error - ", true},
      {"Mine", "nothere()", "Script Error - ", true},
      {"Mine", "os.execute('true')", "Script Error - ", true},  // no programs from a note
  };
  NoteData &d = note(QStringLiteral("7"));
  for (const Case &c : cases) {
    InsertScript *dlg = command(d, 3);
    ASSERT_TRUE(dlg) << c.code;
    dlg->nameField->setText(c.name);
    typeCode(*dlg, c.code);
    dlg->handleCreate();
    EXPECT_TRUE(warned(c.warning)) << c.code;
    EXPECT_EQ(d.noteDoc->scripts.size(), 2u) << c.code;
    EXPECT_EQ(line(d, 3)->text(), "b") << c.code;
    auto *my = dynamic_cast<MyNoteLine *>(line(d, 3));
    EXPECT_EQ(my->marking == LineMarking::scriptErr, c.marks) << c.code;
    EXPECT_FALSE(my->boundScript) << c.code;
    cuTopDialog(&window)->closeWith(false);
    ASSERT_TRUE(closed());
    my->marking.reset();
  }
}

TEST_F(ScriptDlgTest, TheBoundScriptOpensForModifyAndKeepsItsOwnName) {
  NoteData &d = note(QStringLiteral("3"));
  ASSERT_EQ(line(d, 2)->text(), "3");
  InsertScript *dlg = command(d, 2);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(dlg->add);
  EXPECT_EQ(dlg->nameField->text(), "Sum");
  EXPECT_EQ(dlg->scriptText->text(), "3\n");
  typeCode(*dlg, "2 * 5");
  dlg->handleCreate();
  ASSERT_TRUE(closed());
  EXPECT_EQ(line(d, 2)->text(), "10");
  ASSERT_EQ(d.noteDoc->scripts.size(), 2u);
  const ScriptItem &sum = d.noteDoc->scripts.back();  // a changed script moves to the end
  EXPECT_EQ(sum.uid, "U1");
  EXPECT_EQ(sum.name, "Sum");
  EXPECT_EQ(sum.code, "2 * 5\n");
}

TEST_F(ScriptDlgTest, CancelAndEscapeLeaveTheNoteWithoutTheScript) {
  NoteData &d = note();
  for (bool escape : {false, true}) {
    std::optional<bool> result;
    appSpawn([](QWidget *ctx, NoteData *data, NoteLineRef l, std::optional<bool> *out) -> QCoro::Task<> {
      const std::optional<QString> none;
      *out = co_await popupInsertScript(ctx, *data, none, l);
    }(&window, &d, NoteLineRef(&d, line(d, 2)), &result));
    InsertScript *dlg = form<InsertScript>();
    ASSERT_TRUE(dlg);
    typeCode(*dlg, "1");
    CuDialog *top = cuTopDialog(&window);
    if (escape) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      EXPECT_TRUE(top->handleKey(&esc));
    } else {
      static_cast<CuTextButton *>(top->actions().at(1))->press();
    }
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(d.noteDoc->scripts.empty());
    EXPECT_EQ(line(d, 2)->text(), "a");
  }
}

// The table of contents opens a script without a line: it runs on its first target line, and a
// script whose target line went is refused.
TEST_F(ScriptDlgTest, TheTableOfContentsEditsAScriptOnItsFirstTargetLine) {
  auto host = std::make_unique<MenuHost>(&window);
  host->choice = QStringLiteral("edit");
  NoteHost::install(std::move(host));
  NoteData &d = note(QStringLiteral("3"));
  NoteToc toc(&d);
  for (const char *uid : {"U1", "U2"}) {
    appSpawn(toc.scriptMenu(uid, QPointF()));
    InsertScript *dlg = form<InsertScript>();
    ASSERT_TRUE(dlg) << uid;
    EXPECT_FALSE(dlg->add);
    typeCode(*dlg, "4 + 4");
    dlg->handleCreate();
    if (QString(uid) == "U2") {
      EXPECT_TRUE(warned("The script has no line to run on"));
      cuTopDialog(&window)->closeWith(false);
    }
    ASSERT_TRUE(closed()) << uid;
  }
  EXPECT_EQ(line(d, 2)->text(), "8");
  EXPECT_EQ(d.noteDoc->scripts.back().uid, "U1");
  EXPECT_EQ(d.noteDoc->scripts.front().code, "1");
}

}  // namespace

namespace {

// A clean note changed elsewhere is read anew while the dialog is open: the script runs on the
// reloaded line of the same uid and is recorded, or nothing is recorded once that line is gone.
TEST_F(ScriptDlgTest, ANoteReadAnewWhileTheDialogIsOpenRunsTheScriptOnItsLineOrRecordsNothing) {
  NoteData &d = note();
  InsertScript *dlg = command(d, 2);
  ASSERT_TRUE(dlg);
  reload(d, *views.back(), {"a again", "b"});
  typeCode(*dlg, "1 + 1");
  dlg->handleCreate();
  ASSERT_TRUE(closed());
  EXPECT_EQ(line(d, 2)->text(), "2");
  ASSERT_EQ(d.noteDoc->scripts.size(), 1u);
  EXPECT_EQ(Json(d.noteDoc->scripts[0].targetLines), Json::parse(R"([{"type":"line","id":2}])"));

  dlg = command(d, 3);
  ASSERT_TRUE(dlg);
  reload(d, *views.back(), {"x"}, 7);
  const size_t scripts = d.noteDoc->scripts.size();
  typeCode(*dlg, "5");
  dlg->handleCreate();
  ASSERT_TRUE(closed());
  EXPECT_EQ(d.noteDoc->scripts.size(), scripts);
  EXPECT_EQ(line(d, 7)->text(), "x");
}

}  // namespace
