#include "app/notetoc/note_toc.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/note/tests/note_core_fixture.h"
#include "app/notetab/tests/notetab_fixture.h"
#include "app/settings/display_setting_dlg.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "testing/wait_for.h"
#include "vxdoc/blocks/paper.h"
#include "vxdoc/core/doc.h"
#include "vxedit/controller/selection.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/items/icon_font.h"
#include "vxnote/note_root.h"
#include "vxstore/setting.h"
#include "vxstore/setting_theme.h"

namespace {

class NoteTocTest : public NoteCoreTest {
 protected:
  static Json line(int uid, const std::string &text, Json attr = Json::object(), Json children = Json()) {
    attr["p"] = 1;
    Json l{{"u", uid}, {"a", attr}, {"c", {text}}};
    if (!children.is_null()) l["l"] = children;
    return l;
  }
  static Json doc(Json lines) {
    return {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"Toc"}}, {"l", lines}}}};
  }
  NoteItem::Ptr childOf(NoteItem &parent, const NoteType &kind, const QString &name) {
    return txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      NoteItem::Ptr item = co_await parent.noteAdd(t, kind, NoteClass::n, name, Json::object());
      co_await item->doAdd(t);
      co_return item;
    });
  }
  /// The panel over `data`, shown, with its first rebuild done.
  NoteToc &panel(NoteData &data) {
    tocs.push_back(std::make_unique<NoteToc>(&data));
    tocs.back()->resize(300, 500);
    tocs.back()->show();
    runTask(tocs.back()->rebuild());
    return *tocs.back();
  }
  static QStringList shape(NoteToc &toc) {
    QStringList out;
    for (auto [node, depth] : toc.treeRoot().rows()) {
      QString name = toString(node->type).mid(8);
      if (node->line) name += ":" + node->line->text();
      if (node->child) name += ":" + node->child->getName();
      if (node->script) name += ":" + node->script->name;
      if (node->cnt) name += "#" + QString::number(node->cnt);
      out << QString(depth * 2, ' ') + name;
    }
    return out;
  }
  void TearDown() override {
    tocs.clear();
    NoteCoreTest::TearDown();
  }
  std::vector<std::unique_ptr<NoteToc>> tocs;
};

// Headings nest under the nearest earlier heading that contains them (through lines that are
// none), later top-level headings stand at the top; sub notes and other children follow a
// divider each; then the scripts.
TEST_F(NoteTocTest, TheTreeNestsHeadingsAndListsChildrenAndScripts) {
  const Json head{{"toc", 1}};
  Json lines =
      Json::array({line(2, "A", head, Json::array({line(3, "plain", {}, Json::array({line(4, "B", head)}))})),
                   line(5, "C", head), line(6, "body")});
  NoteItem::Ptr item = stored("Toc", doc(lines), Json{{"ver", 5}});
  childOf(*item, NoteType::noteSub, "Sub one");
  childOf(*item, NoteType::fl, "pic.png");
  NoteData &data = open(item);
  ScriptItem script(data.noteDoc.get(), QString("s1"), "Sum");
  script.code = "a = 1\n\nreturn a\n";
  data.noteDoc->scripts.push_back(script);
  NoteToc &toc = panel(data);
  EXPECT_EQ(shape(toc), (QStringList{"toc:A", "  toc:B", "toc:C", "sep", "sub:Sub one", "sep", "file:pic.png",
                                     "script:Sum"}));
  EXPECT_EQ(toc.rowWidgets().size(), 8);
  EXPECT_EQ(toc.rowWidgets().last()->findChildren<QLabel *>().last()->text(), "Sum[2] - 0 lines");
}

// Signed out, as a publication opened from the sign-in page is, there is no personal group and
// so no line tags: the tree still lists the note's headings (the page showed nothing before).
TEST_F(NoteTocTest, WithoutThePersonalGroupTheHeadingsStillShow) {
  const Json head{{"toc", 1}};
  NoteItem::Ptr item =
      stored("Pub", doc(Json::array({line(2, "A", head), line(3, "body")})), Json{{"ver", 5}});
  NoteData &data = open(item);
  env.rootDrop(0);
  NoteToc &toc = panel(data);
  EXPECT_EQ(shape(toc), QStringList({"toc:A"}));
}

// A note not stored yet lists no children.
TEST_F(NoteTocTest, ANewNoteShowsNoChildren) {
  NoteData &data = open(NoteItem::noteItemNew()->self());
  NoteToc &toc = panel(data);
  EXPECT_TRUE(shape(toc).isEmpty());
}

// Line tags: a line with two tags is listed under both, a deleted tag is passed over; folding
// hides the lines, keeps the count and turns the button to "+". A "cls" that is no list fails.
TEST_F(NoteTocTest, LineTagsGroupTheirLinesAndFold) {
  NoteItem *tagRoot = root().memoLineTag;
  ASSERT_NE(tagRoot, nullptr);
  NoteItem::Ptr idea = childOf(*tagRoot, NoteType::kn, "Idea");
  NoteItem::Ptr todo = childOf(*tagRoot, NoteType::kn, "Todo");
  auto cls = [](std::initializer_list<QString> ids) {
    Json list = Json::array();
    for (const QString &id : ids) list.push_back({{"id", id.toStdString()}});
    return Json{{"cls", list}};
  };
  Json lines = Json::array({line(2, "one", cls({idea->strId(), todo->strId()})),
                            line(3, "two", cls({"0.99999"})), line(4, "three", cls({idea->strId()}))});
  NoteItem::Ptr item = stored("Tags", doc(lines), Json{{"ver", 5}});
  NoteData &data = open(item);
  NoteToc &toc = panel(data);
  EXPECT_EQ(shape(toc), (QStringList{"sep", "lineTag:Idea#2", "  lineTagItem:one", "  lineTagItem:three",
                                     "lineTag:Todo#1", "  lineTagItem:one"}));
  toc.tagFoldToggle(*idea);
  EXPECT_TRUE(toc.tagFolded(idea->strId()));
  EXPECT_EQ(toc.rowWidgets()[2]->property("folded").toBool(), true);
  EXPECT_EQ(toc.rowWidgets()[1]->findChild<QPushButton *>()->text(), "+");
  EXPECT_EQ(shape(toc)[1], "lineTag:Idea#2");
  toc.tagFoldToggle(*idea);
  EXPECT_FALSE(toc.tagFolded(idea->strId()));

  data.noteDoc->rootSubDoc()->root->children()[1]->attrReplace(Json{{"p", 1}, {"cls", "x"}});
  EXPECT_THROW(runTask(toc.rebuild()), std::runtime_error);
}

// Every row's icon is a glyph of the icon font (an alarm or an arrow before a heading, a file, a
// tag, a terminal before a script), in the colour of its kind, never a text sign in its place.
TEST_F(NoteTocTest, TheRowsIconsAreGlyphsOfTheIconFont) {
  NoteItem::Ptr idea = childOf(*root().memoLineTag, NoteType::kn, "Idea");
  Json lines =
      Json::array({line(2, "ring", {{"toc", 1}, {"alarmMark", true}}), line(3, "doing", {{"lc", 2}}),
                   line(4, "tagged", {{"cls", Json::array({Json{{"id", idea->strId().toStdString()}}})}})});
  NoteItem::Ptr item = stored("Icons", doc(lines), Json{{"ver", 5}});
  childOf(*item, NoteType::fl, "f.txt");
  NoteData &data = open(item);
  data.noteDoc->scripts.push_back(ScriptItem(data.noteDoc.get(), QString("s1"), "Sum"));
  NoteToc &toc = panel(data);
  ASSERT_EQ(shape(toc), (QStringList{"toc:ring", "toc:doing", "sep", "file:f.txt", "sep", "lineTag:Idea#1",
                                     "  lineTagItem:tagged", "script:Sum"}));
  const QString family = materialIconFont(15).family();
  const QColor text = toc.palette().color(QPalette::WindowText);
  const struct {
    int row;
    const char *glyph;
    int size;
    QColor colour;
  } icons[] = {{0, "alarm", 15, text},
               {1, "arrow_forward", 15, text},
               {3, "insert_drive_file", 13, Qt::gray},
               {5, "local_offer", 13, Qt::gray},
               {7, "terminal", 18, Qt::gray}};
  for (const auto &icon : icons) {
    SCOPED_TRACE(icon.glyph);
    QWidget *row = toc.rowWidgets()[icon.row];
    auto *label = row->findChild<QLabel *>(QStringLiteral("noteToc/icon/") + icon.glyph);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), materialGlyphText(QLatin1String(icon.glyph)));
    EXPECT_EQ(QFontInfo(label->font()).family(), family);
    EXPECT_EQ(label->font().pixelSize(), icon.size);
    EXPECT_TRUE(QFontMetrics(label->font()).inFontUcs4(label->text().toUcs4().value(0)));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), icon.colour);
    EXPECT_EQ(row->findChildren<QLabel *>(QStringLiteral("noteToc/icon/") + icon.glyph).size(), 1);
  }
}

// Taps: a heading puts the caret on its line; a file steps through the lines that use it.
TEST_F(NoteTocTest, TapsMoveTheCaret) {
  NoteItem::Ptr item = stored(
      "Files", doc(Json::array({line(2, "head", {{"toc", 1}}), line(3, "x"), line(4, "y"), line(5, "z")})),
      Json{{"ver", 5}});
  NoteItem::Ptr file = childOf(*item, NoteType::fl, "f.txt");
  NoteData &data = open(item);
  view(data);
  VxeSubDoc *main = data.noteDoc->rootSubDoc();
  for (int i = 1; i <= 3; ++i) {
    VxeLine *l = main->root->children()[i];
    l->inlineInsertOnLine(0, l->docOffset(), file->strId().toStdString(), 0, 0);
  }
  NoteToc &toc = panel(data);
  toc.caretTo(main->root->children()[0]);
  EXPECT_EQ(data.controller()->getFocusLine().line->uid, 2);
  std::vector<qint64> visits;
  for (int i = 0; i < 4; ++i) {
    toc.fileTap(*file);
    visits.push_back(data.controller()->getFocusLine().line->uid);
  }
  EXPECT_EQ(visits, (std::vector<qint64>{3, 4, 5, 3}));
}

// Study counts: "e" only in the total, percentages truncated; none answered gives zeros.
TEST_F(NoteTocTest, TheStudySectionCountsAndRefusesToFinishEarly) {
  const Json q{{"qna", true}};
  Json lines = Json::array();
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    lines.push_back(line(2 + i, "q" + n, q, Json::array({line(10 + i, "a" + n)})));
  }
  NoteItem::Ptr item = stored("Study", doc(lines), Json{{"ver", 5}, {"qna", true}});
  NoteData &data = open(item);
  NoteToc &toc = panel(data);
  ASSERT_TRUE(toc.studySection()->isVisible());
  EXPECT_EQ(toc.studyTexts(), (QStringList{"  remain: 4, total: 4", "  known: 0(0%), unknown: 0(0%)"}));
  const char *statuses[] = {"o", "x", "x", "e"};
  VxeSubDoc *main = data.noteDoc->rootSubDoc();
  for (int i = 0; i < 4; ++i) main->root->children()[i]->qnaSafe().status = QnaStatus::fromStr(statuses[i]);
  toc.uiRefresh();
  EXPECT_EQ(toc.studyTexts(), (QStringList{"  remain: 0, total: 4", "  known: 1(33%), unknown: 2(66%)"}));
  main->root->children()[0]->qnaSafe().status = QnaStatus::notAnswered;
  toc.finishStudy();
  ASSERT_FALSE(host().told.empty());
  EXPECT_EQ(host().told.back(), "Q&A|You can't finish it because there are still questions left.");

  // Swap: every card at once, and one undo step restores them all.
  const QString before = bodyText(data);
  toc.swap();
  EXPECT_TRUE(bodyText(data).startsWith("a1\nq1\na2\nq2")) << bodyText(data).toStdString();
  data.noteDoc->actUndoCont(0);
  EXPECT_EQ(bodyText(data), before);
}

TEST_F(NoteTocTest, ANoteWithoutQnaShowsNoStudyAndTogglesFlipTheirSetting) {
  NoteData &data = open(storedNote("Plain", {"a"}));
  NoteToc &toc = panel(data);
  EXPECT_FALSE(toc.studySection()->isVisible());
  const bool before = Setting::g()->markToc;
  auto *button = toc.findChild<RawVxeButton *>("btnMarkToc");
  ASSERT_NE(button, nullptr);
  button->click();
  waitFor([&] { return Setting::g()->markToc != before; });
  EXPECT_EQ(Setting::g()->markToc, !before);
  EXPECT_EQ(button->property("on").toBool(), !before);
  button->click();
  waitFor([&] { return Setting::g()->markToc == before; });
  EXPECT_EQ(Setting::g()->markToc, before);
}

// The toolbar is a row of four icon buttons drawn from the icon font, as the editor's toolbars
// draw theirs: a toggle is blue while its setting is on and grey while it is off, the display
// settings button always grey.
TEST_F(NoteTocTest, TheToolbarShowsIconButtonsColouredByTheirSetting) {
  NoteData &data = open(storedNote("Plain", {"a"}));
  NoteToc &toc = panel(data);
  const struct {
    const char *key;
    const char *tip;
    bool Setting::*value;
  } buttons[] = {
      {"btnMarkToc", "Mark on table of content lines", &Setting::markToc},
      {"btnIndentPara", "Indent Paragraph", &Setting::indentPara},
      {"btnShowDesignBox", "Design Mode", &Setting::designMode},
      {"btnDisplaySetting", "Display Setting", nullptr},
  };
  for (const auto &b : buttons) {
    SCOPED_TRACE(b.key);
    auto *button = toc.findChild<RawVxeButton *>(b.key);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->glyph().has_value());
    EXPECT_TRUE(button->label().isEmpty());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->toolTip(), b.tip);
    const bool on = b.value && Setting::g()->*b.value;
    EXPECT_EQ(button->color(), on ? AppTheme::g().markColor() : QColor(Qt::gray));
  }
  auto *mark = toc.findChild<RawVxeButton *>("btnMarkToc");
  const bool before = Setting::g()->markToc;
  mark->click();
  ASSERT_TRUE(
      waitFor([&] { return Setting::g()->markToc != before && mark->property("on").toBool() != before; }));
  EXPECT_EQ(mark->color(), !before ? AppTheme::g().markColor() : QColor(Qt::gray));
  mark->click();
  ASSERT_TRUE(waitFor([&] { return Setting::g()->markToc == before; }));
}

// The display settings button opens the note's display settings: "ReadOnly" is stored in the
// note at once, and stays after the dialog is closed with Escape.
TEST_F(NoteTocTest, TheDisplaySettingButtonSetsTheNotesEditMode) {
  NoteData &data = open(storedNote("Plain", {"a"}));
  view(data);
  NoteToc &toc = panel(data);
  toc.findChild<RawVxeButton *>("btnDisplaySetting")->click();
  waitFor([&] { return cuTopDialog(&toc) != nullptr; });
  ASSERT_TRUE(cuTopDialog(&toc) && cuTopDialog(&toc)->findChild<DisplaySettingDlg *>());
  CuDialog *dialog = cuTopDialog(&toc);
  dialog->findChild<ConCheckTile *>("modeView")->checkBox()->click();
  EXPECT_EQ(data.item->docEditMode(), "view");
  QTest::keyClick(dialog, Qt::Key_Escape);
  waitFor([&] { return cuTopDialog(&toc) == nullptr; });
  EXPECT_FALSE(cuTopDialog(&toc));
  EXPECT_EQ(data.item->docEditMode(), "view");
}

// The rows' own menus: a note's sub note goes into the body as a link, an attached file as an
// attachment at the caret, each one undo step; other children have no menu.
TEST_F(NoteTocTest, RowMenusInsertAtTheCaret) {
  NoteItem::Ptr item = storedNote("Rows", {"one", "two"});
  NoteItem::Ptr sub = childOf(*item, NoteType::noteSub, "Sub");
  NoteItem::Ptr text = childOf(*item, NoteType::fl, "a.txt");
  NoteItem::Ptr memoSub = childOf(*item, NoteType::memoSub, "Memo sub");
  auto texts = [](const QList<NoteMenuEntry> &entries) {
    QStringList out;
    for (const NoteMenuEntry &e : entries) out << e.text;
    return out;
  };
  EXPECT_EQ(texts(NoteToc::rowMenuEntries(TocType::sub, *sub)), QStringList{"Insert note into body"});
  EXPECT_TRUE(NoteToc::rowMenuEntries(TocType::sub, *memoSub).isEmpty());
  EXPECT_EQ(texts(NoteToc::rowMenuEntries(TocType::file, *text)),
            (QStringList{"Insert file into body", "Download file", "Delete file"}));
  NoteItem::Ptr other = childOf(*item, NoteType::kn, "Child note");
  EXPECT_EQ(texts(NoteToc::rowMenuEntries(TocType::file, *other)), QStringList{"Delete file"});
  NoteItem::Ptr image = childOf(*item, NoteType::fl, "pic.png");
  EXPECT_EQ(texts(NoteToc::rowMenuEntries(TocType::file, *image)).front(), "Insert image into body");

  NoteData &data = open(item);
  view(data);
  NoteToc &toc = panel(data);
  VxeLine *two = data.noteDoc->rootSubDoc()->root->children()[1];
  data.controller()->updateSelection(TextSelection::collapsed(two->docOffset() + 1));
  const int before = int(two->text().size());
  runTask(toc.rowMenuChosen("insertLine", text));
  EXPECT_TRUE(data.noteDoc->lineExistsByFileId(text->strId().toStdString()));
  runTask(toc.rowMenuChosen("insertNote", sub));
  EXPECT_EQ(int(two->text().size()), before + 2);
  data.noteDoc->actUndoCont(0);
  data.noteDoc->actUndoCont(0);
  EXPECT_EQ(int(two->text().size()), before);
  EXPECT_FALSE(data.noteDoc->lineExistsByFileId(text->strId().toStdString()));

  // With the caret in a paper block an image can also stand on the block as a floating picture.
  EXPECT_FALSE(texts(NoteToc::rowMenuEntries(TocType::file, *image)).contains("Insert widget into block"));
  EXPECT_TRUE(
      texts(NoteToc::rowMenuEntries(TocType::file, *image, true)).contains("Insert widget into block"));
  EXPECT_FALSE(
      texts(NoteToc::rowMenuEntries(TocType::file, *text, true)).contains("Insert widget into block"));
  NoteController *c = data.controller();
  VxeLine *inPaper = paperSetOld(c->getFocusLine().line, c->selection().extent, true);
  ASSERT_TRUE(inPaper);
  c->updateSelection(TextSelection::collapsed(inPaper->docOffset()));
  // The picture's own size comes from the host, as the application's does.
  struct SizedTunnel : VxeTunnel {
    QCoro::Task<IntSize> imageSizeFileId(QString) override { co_return IntSize{100, 80}; }
  };
  VxeTunnel::install(std::make_unique<SizedTunnel>());
  struct Restore {
    ~Restore() { VxeTunnel::install(nullptr); }
  } restore;
  const std::string id = image->strId().toStdString();
  auto stored = [&] { return data.noteDoc->jsonGetRoot(false).dump().find(id) != std::string::npos; };
  ASSERT_FALSE(stored());
  runTask(toc.rowMenuChosen("insertWidget", image));
  EXPECT_TRUE(stored());
  data.noteDoc->actUndoCont(0);
  EXPECT_FALSE(stored());  // one undo step
}

// A panel that goes while its rows are read leaves its rebuild without touching anything.
TEST_F(NoteTocTest, APanelThatGoesDuringARebuildIsLeftAlone) {
  NoteData &data = open(storedNote("Gone", {"a"}));
  auto toc = std::make_unique<NoteToc>(&data);
  QCoro::Task<> rebuild = toc->rebuild();
  toc.reset();
  runTask(std::move(rebuild));
  EXPECT_EQ(data.tocKey.current(), nullptr);
}

// "Delete file": on yes every attachment of the file leaves the note in one undo step, the item
// is deleted and its group synchronised, and the tree loses the row; on no nothing changes.
TEST_F(NoteTocTest, DeletingAFileTakesItOutOfTheNote) {
  FakeDialogs dialogs;
  PanelDialogs::set(&dialogs);
  NoteItem::Ptr item = storedNote("Del", {"one", "two"});
  NoteItem::Ptr file = childOf(*item, NoteType::fl, "a.txt");
  NoteData &data = open(item);
  view(data);
  VxeSubDoc *main = data.noteDoc->rootSubDoc();
  for (VxeLine *l : {main->root->children()[0], main->root->children()[1], main->root->children()[1]})
    l->inlineInsertOnLine(0, l->docOffset(), file->strId().toStdString(), 0, 0);
  const QString fileId = file->strId();
  const std::string id = fileId.toStdString();
  NoteToc &toc = panel(data);
  EXPECT_TRUE(shape(toc).contains("file:a.txt"));

  dialogs.answers = {false};
  runTask(toc.rowMenuChosen("del", file));
  EXPECT_TRUE(data.noteDoc->lineExistsByFileId(id));

  dialogs.answers = {true};
  const int syncs = env.syncs;
  const QString withFile = bodyText(data);
  runTask(toc.rowMenuChosen("del", file));
  EXPECT_FALSE(data.noteDoc->lineExistsByFileId(id));
  EXPECT_EQ(
      dialogs.asked.back(),
      "Delete File|All lines and widgets including this file of the document will be deleted.\ndo you want "
      "to continue?");
  EXPECT_GT(env.syncs, syncs);
  EXPECT_FALSE(shape(toc).contains("file:a.txt"));
  EXPECT_EQ(txn([&](Txn t) { return Note::g()->loadSafeByStrId(t, fileId); }), nullptr);
  data.noteDoc->actUndoCont(0);
  EXPECT_EQ(bodyText(data), withFile);
  PanelDialogs::set(nullptr);
}

// "Add sub note" from the tree area's menu: a dismissed menu changes nothing.
TEST_F(NoteTocTest, TheAreaMenuOffersAddSubNote) {
  NoteData &data = open(storedNote("Menu", {"a"}));
  NoteToc &toc = panel(data);
  runTask(toc.areaMenu(QPointF(10, 10)));
  ASSERT_FALSE(host().told.empty());
  EXPECT_EQ(host().told.back(), "popupMenu|Add sub note");
  EXPECT_TRUE(shape(toc).isEmpty());
}

}  // namespace
