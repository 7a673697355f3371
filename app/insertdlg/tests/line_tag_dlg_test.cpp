// The line tag dialog, reached from the note controller's line tag command: toggling tags on the
// focus line, filtering, keys, and creating, renaming and deleting tags.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/guarded.h"
#include "app/insertdlg/line_tag_dlg.h"
#include "insert_dlg_fixture.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line_attr.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"

namespace {

class LineTagDlgTest : public InsertDlgTest {
 protected:
  void SetUp() override {
    InsertDlgTest::SetUp();
    if (HasFatalFailure()) return;
    auto host = std::make_unique<MenuHost>(&window);
    menu = host.get();
    NoteHost::install(std::move(host));
    for (auto [name, dsc] : {std::pair("Idea", "thoughts"), {"Todo", ""}, {"idle", ""}})
      tags.push_back(runTask(helper->lineTagCreate(name, dsc)));
  }
  /// The note "t" with lines "one" (uid 2) and "two" (uid 3), its dialog open on line `uid`.
  LineTag *openOn(qint64 uid) {
    if (!data) {
      data = &open(storedNote("t", {"one", "two"}));
      view(*data);
    }
    VxeLine *l = line(uid);
    data->controller()->updateSelection(TextSelection::collapsed(l->docOffset() + 1));
    data->controller()->handleAction(VxeAction::lineTag, nullptr);
    LineTag *panel = form<LineTag>();
    if (panel) waitFor([&] { return panel->loaded(); });
    return panel;
  }
  VxeLine *line(qint64 uid) { return data->noteDoc->rootSubDoc()->lineByUid(uid); }
  Json cls(qint64 uid) { return line(uid)->attrGetArray().value_or(Json()); }
  QStringList shownNames(LineTag &p) {
    QStringList out;
    for (const NoteItem::Ptr &t : p.shown()) out << t->getName();
    return out;
  }
  bool dialogOpen() { return cuTopDialog(&window) && cuTopDialog(&window)->findChild<LineTag *>(); }
  static void press(QWidget *w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  static void click(QWidget *row) {
    const QPointF at(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(row, &down);
    QCoreApplication::sendEvent(row, &up);
  }
  Json entry(int tag) { return Json{{"id", tags[size_t(tag)]->strId().toStdString()}}; }

  MenuHost *menu = nullptr;
  NoteData *data = nullptr;
  NoteItem::List tags;
};

TEST_F(LineTagDlgTest, TheCommandOpensOnTheFocusLineAndStoresAnEmptyTagList) {
  LineTag *panel = openOn(3);
  ASSERT_TRUE(panel);
  EXPECT_EQ(cls(3), Json::array());
  EXPECT_FALSE(line(2)->attrGetArray());
  EXPECT_EQ(shownNames(*panel), (QStringList{"Idea", "Todo", "idle"}));
  EXPECT_EQ(panel->rows().size(), 3);
  EXPECT_FALSE(panel->highlighted());
}

// The check box keeps the dialog open; two toggles leave the list as it was; each toggle is one
// undo step and keeps the sub-document's tagged lines in step.
TEST_F(LineTagDlgTest, TheCheckBoxTogglesATagAsOneUndoStepAndKeepsThePanelOpen) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  panel->rows()[0]->findChild<QCheckBox *>()->click();
  EXPECT_EQ(cls(2), Json::array({entry(0)}));
  EXPECT_EQ(data->noteDoc->rootSubDoc()->clsLines, std::vector<VxeLine *>{line(2)});
  EXPECT_TRUE(data->noteDoc->rootSubDoc()->changeTime);
  EXPECT_TRUE(dialogOpen());
  ASSERT_TRUE(waitFor([&] { return panel->rows()[0]->findChild<QCheckBox *>()->isChecked(); }));
  panel->rows()[1]->findChild<QCheckBox *>()->click();
  EXPECT_EQ(cls(2), Json::array({entry(0), entry(1)}));
  EXPECT_EQ(data->noteDoc->rootSubDoc()->clsLines.size(), 1u);  // a line is listed once
  panel->tagToggle(*tags[0]);
  panel->tagToggle(*tags[1]);
  EXPECT_EQ(cls(2), Json::array());
  EXPECT_TRUE(data->noteDoc->rootSubDoc()->clsLines.empty());
  data->noteDoc->actUndoCont(0);
  EXPECT_EQ(cls(2), Json::array({entry(1)}));
}

TEST_F(LineTagDlgTest, TappingARowTogglesAndCloses) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  click(panel->rows()[1]);
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  EXPECT_EQ(cls(2), Json::array({entry(1)}));
  panel = openOn(2);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->rows()[1]->findChild<QCheckBox *>()->isChecked());
  EXPECT_FALSE(panel->rows()[0]->findChild<QCheckBox *>()->isChecked());
}

// Filtering compares with case; no match shows nothing, highlights nothing, and Enter does nothing.
TEST_F(LineTagDlgTest, FilteringIsCaseSensitiveAndArrowsMoveTheHighlight) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  QLineEdit *search = panel->searchField;
  search->setText("id");
  EXPECT_EQ(shownNames(*panel), (QStringList{"idle"}));
  EXPECT_EQ(panel->highlighted(), tags[2]);
  search->setText("zzz");
  EXPECT_TRUE(panel->shown().empty());
  EXPECT_FALSE(panel->highlighted());
  press(search, Qt::Key_Return);
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(cls(2), Json::array());
  search->clear();
  press(search, Qt::Key_Up);  // no highlight: not used
  EXPECT_FALSE(panel->highlighted());
  press(search, Qt::Key_Down);
  EXPECT_EQ(panel->highlighted(), tags[0]);
  press(search, Qt::Key_Up);  // stays on the first row
  EXPECT_EQ(panel->highlighted(), tags[0]);
  for (int i = 0; i < 3; ++i) press(search, Qt::Key_Down);  // stays on the last row
  EXPECT_EQ(panel->highlighted(), tags[2]);
  ASSERT_TRUE(waitFor([&] { return panel->rows()[2]->property("highlighted").toBool(); }));
  press(search, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  EXPECT_EQ(cls(2), Json::array({entry(2)}));
}

TEST_F(LineTagDlgTest, CreateNeedsANameAndListsTheNewTag) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  appSpawn(panel->tagCreate());
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(&window)->findChild<QLineEdit *>("tagName"); }));
  CuDialog *input = cuTopDialog(&window);
  auto *ok = static_cast<CuTextButton *>(input->actions().at(0));
  ok->press();
  QCoreApplication::processEvents();
  EXPECT_EQ(cuTopDialog(&window), input);  // an empty name keeps it open
  input->findChild<QLineEdit *>("tagName")->setText("New");
  input->findChild<QLineEdit *>("tagDescription")->setText("fresh");
  ok->press();
  ASSERT_TRUE(waitFor([&] { return panel->shown().size() == 4; }));
  EXPECT_EQ(panel->shown().back()->getName(), "New");
  EXPECT_EQ(panel->shown().back()->attrGetStr(FieldDefStr::dsc), "fresh");
  EXPECT_EQ(panel->shown().back()->noteClass(), NoteClass::mlt);
}

// The row menu renames a tag (an empty description removes it) and deletes one after a question;
// the deleted row goes at once, the line keeps its entry.
TEST_F(LineTagDlgTest, TheRowMenuRenamesAndDeletesTags) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  panel->tagToggle(*tags[0]);
  menu->choice = QStringLiteral("modify");
  appSpawn(panel->rowMenu(tags[0], QPoint()));
  ASSERT_TRUE(waitFor([&] { return cuTopDialog(&window)->findChild<QLineEdit *>("tagName"); }));
  CuDialog *input = cuTopDialog(&window);
  EXPECT_EQ(input->findChild<QLineEdit *>("tagName")->text(), "Idea");
  EXPECT_EQ(input->findChild<QLineEdit *>("tagDescription")->text(), "thoughts");
  input->findChild<QLineEdit *>("tagName")->setText("Ideas");
  input->findChild<QLineEdit *>("tagDescription")->clear();
  static_cast<CuTextButton *>(input->actions().at(0))->press();
  ASSERT_TRUE(waitFor([&] { return tags[0]->getName() == "Ideas" && dialogOpen(); }));
  EXPECT_FALSE(tags[0]->attr.contains("dsc"));

  menu->choice = QStringLiteral("del");
  appSpawn(panel->rowMenu(tags[0], QPoint()));
  ASSERT_TRUE(waitFor([&] { return topShows("Do you want to delete the tag[Ideas]"); }));
  cuTopDialog(&window)->closeWith(true);
  ASSERT_TRUE(waitFor([&] { return panel->shown().size() == 2; }));
  EXPECT_EQ(shownNames(*panel), (QStringList{"Todo", "idle"}));
  EXPECT_EQ(cls(2), Json::array({entry(0)}));
}

// The note may change from elsewhere while the dialog is open: the reload reads new lines, and
// the dialog writes to the reloaded line with its uid, or nothing once the line is gone.
TEST_F(LineTagDlgTest, AfterAReloadTheToggleLandsOnTheReloadedLineOrNowhere) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  data->item->data = rootData("t", {"one changed", "two"});
  views.back()->updateDoc(*data->item);
  ASSERT_EQ(line(2)->text(), "one changed");
  panel->rows()[0]->findChild<QCheckBox *>()->click();
  EXPECT_EQ(cls(2), Json::array({entry(0)}));
  EXPECT_EQ(data->noteDoc->rootSubDoc()->clsLines, std::vector<VxeLine *>{line(2)});
  EXPECT_TRUE(dialogOpen());

  // Reloaded without the line: nothing is written and the dialog closes.
  Json without = rootData("t", {"other"});
  without["root"]["l"][0]["u"] = 7;
  data->item->data = without;
  views.back()->updateDoc(*data->item);
  ASSERT_FALSE(line(2));
  panel->rows()[1]->findChild<QCheckBox *>()->click();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
  EXPECT_FALSE(line(7)->attrGetArray());
  EXPECT_TRUE(data->noteDoc->rootSubDoc()->clsLines.empty());
}

// Closing the note ends its lines: the open dialog writes nothing and closes at the next toggle.
TEST_F(LineTagDlgTest, ClosingTheNoteLeavesTheDialogNothingToWrite) {
  LineTag *panel = openOn(2);
  ASSERT_TRUE(panel);
  views.clear();
  datas.clear();
  data = nullptr;
  EXPECT_FALSE(share.tagLine.line());
  panel->rows()[0]->findChild<QCheckBox *>()->click();
  ASSERT_TRUE(waitFor([&] { return !cuTopDialog(&window); }));
}

}  // namespace

namespace {

// The dialog closed while its tags still load (the database busy with other work): the opening
// ends there and touches nothing of the closed panel.
TEST_F(LineTagDlgTest, ADialogClosedWhileItsTagsLoadEndsItsOpeningThere) {
  data = &open(storedNote("t", {"one", "two"}));
  view(*data);
  bool released = false;
  ASSERT_TRUE(holdDatabase(released));
  data->controller()->updateSelection(TextSelection::collapsed(line(2)->docOffset() + 1));
  data->controller()->handleAction(VxeAction::lineTag, nullptr);
  QPointer<LineTag> panel = form<LineTag>();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->loaded());
  cuTopDialog(&window)->closeWith();
  ASSERT_TRUE(deleted(panel));
  released = true;
  ASSERT_TRUE(waitFor([] { return !Db::g()->inTransaction(); }));
  EXPECT_FALSE(line(2)->attrGetArray());  // the closed panel stored no list on the line
  EXPECT_FALSE(cuTopDialog(&window));
}

}  // namespace
