// The note-link dialog, reached from the note controller's command and from a note-link item
// through the editor bridge.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/guarded.h"
#include "app/insertdlg/doc_link_dlg.h"
#include "app/note/sub_note.h"
#include "app/note/vxedit_tunnel.h"
#include "cobase/clock.h"
#include "insert_dlg_fixture.h"
#include "vxdoc/core/content.h"

namespace {

using DocLinkDlgTest = InsertDlgTest;

std::optional<Json> docItem(VxeLine *line, int *index = nullptr) {
  const Content &c = line->content();
  for (size_t i = 0; i < c.size(); ++i)
    if (!c[i].isText() && c[i].map().value("itype", "") == "doc") {
      if (index) *index = int(i);
      return c[i].map();
    }
  return std::nullopt;
}

TEST_F(DocLinkDlgTest, SearchListsMatchingLinesIgnoringCaseAndTheInsertedLinkNamesThem) {
  NoteItem::Ptr target = storedNote("Target", {"a NEEDLE here", "nothing"});
  NoteItem::Ptr byName = storedNote("needle in the name", {"x"});
  NoteItem::Ptr locked = storedNote("needle locked", {"needle"});
  locked->attrSetBool(FieldDefBool::enc, true);
  storedNote("other", {"y"});
  NoteData &data = open(storedNote("src", {"link: "}));
  view(data);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  data.controller()->updateSelection(TextSelection::collapsed(line->docOffset() + 6));
  EXPECT_TRUE(data.controller()->handleAction(VxeAction::insertDoc, nullptr));
  InsertDocLink *dlg = form<InsertDocLink>();
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(dlg->okButton->isEnabled());
  EXPECT_FALSE(dlg->fromSearch->isEnabled());

  dlg->searchField->setText("needle");
  EXPECT_TRUE(dlg->fromSearch->isEnabled());
  runTask(dlg->doSearch());
  std::vector<NoteItem *> found;
  for (const auto &r : dlg->results()) found.push_back(r.note.get());
  EXPECT_NE(std::find(found.begin(), found.end(), target.get()), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), byName.get()), found.end());
  EXPECT_EQ(std::find(found.begin(), found.end(), locked.get()), found.end());
  size_t at = std::find(found.begin(), found.end(), target.get()) - found.begin();
  ASSERT_EQ(dlg->results()[at].lines.size(), 1u);
  // A note with matched lines: only its line rows can be picked.
  int pickable = 0;
  for (int i = 0; i < dlg->list->count(); ++i)
    pickable += bool(dlg->list->item(i)->flags() & Qt::ItemIsSelectable);
  EXPECT_EQ(pickable, int(dlg->results().size()));

  VxeLine *matched = dlg->results()[at].lines[0];
  dlg->select(at, matched);
  EXPECT_EQ(dlg->nameField->text(), "Target");
  EXPECT_TRUE(dlg->okButton->isEnabled());
  dlg->highlightField->setText("NEEDLE");
  dlg->handleLink();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  std::optional<Json> item = docItem(line);
  ASSERT_TRUE(item);
  EXPECT_EQ((*item)["gsId"], target->gsId().toStdString());
  EXPECT_EQ((*item)["lineUid"], matched->uid);
  EXPECT_EQ((*item)["name"], "");  // the note's own name
  EXPECT_EQ((*item)["highlight"], "NEEDLE");
}

TEST_F(DocLinkDlgTest, EmptySearchListsTheSubNotesOfTheOpenNote) {
  NoteItem::Ptr src = storedNote("src", {"x"});
  NoteItem::Ptr child = runTask(subNoteCreate(src.get(), "child"));
  NoteData &data = open(src);
  InsertDocLink::Args args;
  args.editing = src;
  args.line = NoteLineRef(&data, data.noteDoc->rootSubDoc()->lineByUid(2));
  InsertDocLink dlg(args);
  runTask(dlg.doSearch());
  ASSERT_EQ(dlg.results().size(), 1u);
  EXPECT_EQ(dlg.results()[0].note, child);
}

TEST_F(DocLinkDlgTest, ModifyKeepsTheLinkedLineUnlessAnotherNoteIsPickedAndStoresTheNameAsTyped) {
  NoteItem::Ptr target = storedNote("Target", {"line"});
  NoteData &data = open(storedNote("src", {"x"}));
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  line->contentInsertDoc(0, 1, "", target->gsId().toStdString(), qint64(2), "");
  int index = -1;
  Json item = *docItem(line, &index);

  VxeditTunnel tunnel;
  std::optional<bool> changed;
  auto modify = [&](std::function<void(InsertDocLink &)> act) {
    changed.reset();
    appSpawn(
        [](VxeditTunnel &t, QString gsId, VxeLine *l, Json it, std::optional<bool> &out) -> QCoro::Task<> {
          out = co_await t.popupDocLinkModify(0, gsId, l, it);
        }(tunnel, data.item->gsId(), line, *docItem(line), changed));
    InsertDocLink *dlg = form<InsertDocLink>();
    ASSERT_TRUE(dlg);
    act(*dlg);
    ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
  };
  modify([](InsertDocLink &dlg) {
    EXPECT_EQ(dlg.noteField->text(), "Target");
    EXPECT_EQ(dlg.nameField->text(), "Target");  // an empty name shows the note's
    EXPECT_FALSE(dlg.okButton->isEnabled());
    dlg.nameField->setText("Target");
    dlg.nameField->setText("Target");
    dlg.highlightField->setText("h");
    EXPECT_TRUE(dlg.okButton->isEnabled());
    dlg.handleLink();
  });
  EXPECT_TRUE(*changed);
  item = *docItem(line);
  EXPECT_EQ(item["name"], "Target");  // as typed, though it is the note's name
  EXPECT_EQ(item["lineUid"], 2);
  EXPECT_EQ(item["highlight"], "h");

  modify([&](InsertDocLink &dlg) {
    dlg.searchField->setText("Target");
    runTask(dlg.doSearch());
    ASSERT_FALSE(dlg.results().empty());
    dlg.select(0);
    dlg.handleLink();
  });
  item = *docItem(line);
  EXPECT_FALSE(item.contains("lineUid"));
  EXPECT_EQ(item["gsId"], target->gsId().toStdString());

  modify([](InsertDocLink &dlg) { CuDialog::of(&dlg)->closeWith(false); });
  EXPECT_FALSE(*changed);
}

}  // namespace

namespace {

// "Create sub note" is a developer's aid of insert mode (the test run counts as developer mode).
TEST_F(DocLinkDlgTest, CreateSubNoteIsOfferedInInsertModeOnly) {
  NoteItem::Ptr src = storedNote("src", {"x"});
  NoteData &data = open(src);
  VxeLine *line = data.noteDoc->rootSubDoc()->lineByUid(2);
  line->contentInsertDoc(0, 0, "", src->gsId().toStdString(), std::nullopt, "");
  for (const bool add : {true, false}) {
    InsertDocLink::Args args;
    args.add = add;
    args.editing = src;
    args.line = NoteLineRef(&data, line);
    args.itemIndex = 0;
    if (!add) args.node = *docItem(line);
    appSpawn([](QWidget *ctx, InsertDocLink::Args a) -> QCoro::Task<> {
      const bool changed = co_await popupInsertDoc(ctx, a);
      (void)changed;
    }(&window, args));
    ASSERT_TRUE(form<InsertDocLink>());
    CuDialog *dialog = cuTopDialog(&window);
    EXPECT_EQ(dialog->findChild<QWidget *>("btnSubNote") != nullptr, add);
    dialog->closeWith(false);
    ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  }
}

}  // namespace

namespace {

// A clean note changed elsewhere is read anew while the dialog is open: the link goes into the
// reloaded line of the same uid, or nowhere once that line is gone.
TEST_F(DocLinkDlgTest, ANoteReadAnewWhileTheDialogIsOpenTakesTheLinkOnItsLineOrNothing) {
  NoteItem::Ptr target = storedNote("Target", {"t"});
  NoteData &data = open(storedNote("src", {"link: "}));
  NoteEditState &edit = view(data);
  auto openPicked = [&] {
    data.controller()->updateSelection(TextSelection::collapsed(lineOf(data, 2)->docOffset() + 6));
    EXPECT_TRUE(data.controller()->handleAction(VxeAction::insertDoc, nullptr));
    InsertDocLink *dlg = form<InsertDocLink>();
    if (!dlg) return dlg;
    dlg->searchField->setText("Target");
    runTask(dlg->doSearch());
    for (size_t i = 0; i < dlg->results().size(); ++i)
      if (dlg->results()[i].note == target) dlg->select(i);
    return dlg;
  };
  InsertDocLink *dlg = openPicked();
  ASSERT_TRUE(dlg);
  reload(data, edit, {"link: again"});
  dlg->handleLink();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  const std::optional<Json> item = docItem(lineOf(data, 2));
  ASSERT_TRUE(item);
  EXPECT_EQ((*item)["gsId"], target->gsId().toStdString());

  dlg = openPicked();
  ASSERT_TRUE(dlg);
  reload(data, edit, {"other"}, 7);
  dlg->handleLink();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  EXPECT_FALSE(docItem(lineOf(data, 7)));
}

}  // namespace

namespace {

// A newly picked note is covered in the preview until the preview stands at the picked line;
// another line of the same note moves the caret without covering it again.
TEST_F(DocLinkDlgTest, ThePreviewIsCoveredUntilAPickedNoteStandsAtItsLine) {
  QStringList far;
  for (int i = 0; i < 80; ++i) far << QString("filler %1").arg(i);
  far << "the needle one";
  far << "the needle two";
  storedNote("Far", far);
  storedNote("Near", {"needle near"});
  NoteItem::Ptr src = storedNote("src", {"x"});
  NoteData &data = open(src);
  InsertDocLink::Args args;
  args.editing = src;
  args.line = NoteLineRef(&data, data.noteDoc->rootSubDoc()->lineByUid(2));
  appSpawn([](QWidget *ctx, InsertDocLink::Args a) -> QCoro::Task<> {
    const bool changed = co_await popupInsertDoc(ctx, a);
    (void)changed;
  }(&window, args));
  InsertDocLink *dlg = form<InsertDocLink>();
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(dlg->previewCover()->isVisible());  // nothing picked: "Nothing to display"
  QTest::mouseClick(dlg->searchField, Qt::LeftButton);
  QTest::keyClicks(dlg->searchField, "needle");
  QTest::keyClick(dlg->searchField, Qt::Key_Return);
  auto rowOf = [&](const QString &text) -> QListWidgetItem * {
    for (int i = 0; i < dlg->list->count(); ++i)
      if (dlg->list->item(i)->text().trimmed() == text) return dlg->list->item(i);
    return nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return rowOf("the needle two") && rowOf("needle near"); }));
  auto click = [&](const QString &text) {
    QListWidgetItem *row = rowOf(text);
    dlg->list->scrollToItem(row);
    QTest::mouseClick(dlg->list->viewport(), Qt::LeftButton, {}, dlg->list->visualItemRect(row).center());
  };
  // The preview brings its line into view on the editor's timers, which run on the test clock.
  auto uncovered = [&] {
    return waitFor([&] {
      CoClock::advance(20);
      return !dlg->previewCover()->isVisible();
    });
  };

  click("the needle two");
  EXPECT_TRUE(dlg->previewCover()->isVisible());
  ASSERT_TRUE(uncovered());
  click("the needle one");
  EXPECT_FALSE(dlg->previewCover()->isVisible());
  click("needle near");
  EXPECT_TRUE(dlg->previewCover()->isVisible());
  ASSERT_TRUE(uncovered());
  cuTopDialog(&window)->closeWith(false);
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
}

}  // namespace
