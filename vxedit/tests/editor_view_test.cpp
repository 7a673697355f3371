// The editor in its scaffold: the touch toolbar that comes with focus, the search bar over a
// loaded note, the alarm tick, the theme switch with a rendered frame, the side panel, the icon
// picker and text-to-speech.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include "coui/cu_dialog.h"
#include "testing/run_task.h"
#include "testing/wait_for.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/text_util.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/editor/color_picker.h"
#include "vxedit/editor/insert_object.h"
#include "vxedit/editor/search_bar.h"
#include "vxedit/editor/toolbar_builder.h"
#include "vxedit/editor/toolbar_panel.h"
#include "vxedit/editor/tts.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/tests/editor_fixture.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/theme/vxe_theme.h"
#include "vxedit/views/label_box.h"
#include "vxedit/views/numbering.h"

namespace {

using A = VxeAction;

class EditorViewTest : public EditorFixture {
 protected:
  VxeSearchBar *searchBar() { return qobject_cast<VxeSearchBar *>(scope()->searchBarKey.current()); }
  /// Opens the search bar through the find command and types `text`.
  VxeSearchBar &search(const QString &text) {
    controller->handleAction(A::findDialog, editor->textView());
    settle();
    VxeSearchBar *bar = searchBar();
    EXPECT_TRUE(bar);
    bar->field()->setText(text);
    return *bar;
  }
};

TEST_F(EditorViewTest, TheTouchToolbarComesWithFocusAndGoesWithTheSearchBar) {
  openEditor();
  focusEditor();
  ASSERT_TRUE(editor->hasToolbar());
  EXPECT_TRUE(scaffold->toolbarView()->isVisible());
  const int revision = scaffold->toolbarRevision(), shows = controller->toolbarShows;
  focusNode.unfocus();
  settle();
  EXPECT_FALSE(editor->hasToolbar()) << "the toolbar goes with the focus";
  // The touch toolbar goes, and the selection overlay reports its edit toolbar hidden too.
  EXPECT_EQ(controller->toolbarHides, 2);
  focusEditor();
  ASSERT_TRUE(editor->hasToolbar());
  EXPECT_EQ(scaffold->toolbarRevision(), revision + 2);
  EXPECT_EQ(controller->toolbarShows, shows + 1);

  search("line");
  EXPECT_FALSE(scaffold->hasToolbarBuilder()) << "opening the search bar hides the toolbar";
  EXPECT_TRUE(controller->searchMode);
  editor->searchBarHide();
  settle();
  EXPECT_FALSE(controller->searchMode);
}

// The search bar's buttons are drawn in the text colour of the theme in use: after a switch
// from a dark theme to a light one they are dark on the light bar, not left white on it.
TEST_F(EditorViewTest, TheSearchBarButtonsFollowASwitchOfTheme) {
  const QPalette before = QApplication::palette();
  struct Restore {
    QPalette p;
    ~Restore() { QApplication::setPalette(p); }
  } restore{before};
  QPalette dark = before, light = before;
  for (QPalette *p : {&dark, &light}) {
    const bool isDark = p == &dark;
    p->setColor(QPalette::Window, isDark ? QColor(48, 48, 48) : QColor(250, 250, 250));
    p->setColor(QPalette::WindowText, isDark ? QColor(Qt::white) : QColor(Qt::black));
  }
  QApplication::setPalette(dark);
  openEditor();
  VxeSearchBar &bar = search("line");
  QList<RawVxeButton *> buttons = bar.findChildren<RawVxeButton *>();
  ASSERT_EQ(buttons.size(), 4);  // close, search, previous, next
  // The darkest pixel of a button: its icon on the bar's light ground.
  auto darkest = [](QWidget *w) {
    const QImage image = w->grab().toImage();
    int least = 255;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) least = std::min(least, qGray(image.pixel(x, y)));
    return least;
  };
  QApplication::setPalette(light);
  settle();
  for (RawVxeButton *b : buttons) EXPECT_LT(darkest(b), 100) << b->toolTip().toStdString();
}

// The hits of the search bar are painted in their lines while the bar is open, and go with it.
TEST_F(EditorViewTest, TheSearchBarPaintsItsHitsInTheLines) {
  openEditor(InterfaceMode::mouse);
  QWidget *view = editor->textView();
  auto painted = [&] {
    const QImage image = view->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == RenderVxeParagraph::kHighlight;
    return n;
  };
  const int before = painted();  // the same blue marks other things (the box line's mark)
  search("third");
  // The hit's five letters, a line high.
  EXPECT_TRUE(waitFor([&] { return painted() > before + 200; })) << painted() << " after " << before;
  editor->searchBarHide();
  EXPECT_TRUE(waitFor([&] { return painted() == before; })) << painted() << " after " << before;
}

TEST_F(EditorViewTest, TheMouseInterfaceShowsNoTouchToolbar) {
  openEditor(InterfaceMode::mouse);
  focusEditor();
  EXPECT_FALSE(scaffold->hasToolbarBuilder());
  EXPECT_EQ(controller->toolbarShows, 0);
}

TEST_F(EditorViewTest, TheSearchBarFindsAndStepsThroughMatchesAcrossLines) {
  openEditor();
  caretIn(2, 0);
  VxeSearchBar &bar = search("LINE");
  // Case ignored both ways, hits left to right, lines in document order (the box's line too).
  ASSERT_EQ(bar.hits().size(), 4u);
  EXPECT_EQ(bar.hits()[0].line->uid, 2);
  EXPECT_EQ(bar.hits()[0].offset, 6);
  EXPECT_EQ(bar.hits()[1].line->uid, 3);
  EXPECT_EQ(bar.hits()[1].offset, 7);
  EXPECT_EQ(bar.hits()[2].offset, 16);
  EXPECT_EQ(bar.hits().back().line->uid, 6);
  EXPECT_EQ(controller->highlight, "LINE");
  // One find mark per line with hits, and only find marks shown.
  int marks = 0;
  for (const MarkingLine &m : doc->markings) marks += m.type == MarkingType::find;
  EXPECT_EQ(marks, 3);
  EXPECT_EQ(doc->markingShowSet, std::set<MarkingType>{MarkingType::find});

  // Next goes to the first hit at least two positions after the caret, then on, then wraps.
  const int h0 = bar.hits()[0].fullOffset(), h1 = bar.hits()[1].fullOffset();
  bar.searchNext();
  EXPECT_EQ(controller->selection().extent, h0);
  EXPECT_EQ(bar.counterText(), "[2/4]");
  bar.searchNext();
  EXPECT_EQ(controller->selection().extent, h1);
  bar.searchPrev();
  EXPECT_EQ(controller->selection().extent, h0);
  bar.searchPrev();
  EXPECT_EQ(controller->selection().extent, bar.hits().back().fullOffset()) << "wraps to the last";
  bar.searchNext();
  EXPECT_EQ(controller->selection().extent, h0) << "wraps to the first";

  // Enter in the field is next; no hit leaves the caret.
  QTest::keyClick(bar.field(), Qt::Key_Return);
  EXPECT_EQ(controller->selection().extent, h1);
  bar.field()->setText("nowhere");
  EXPECT_EQ(bar.counterText(), "[0/0]");
  bar.searchNext();
  EXPECT_EQ(controller->selection().extent, h1);

  // Closing takes the highlight and the find marks away and shows every kind again.
  bar.field()->setText("line");
  editor->searchBarHide();
  settle();
  EXPECT_FALSE(searchBar());
  EXPECT_FALSE(controller->highlight);
  for (const MarkingLine &m : doc->markings) EXPECT_NE(m.type, MarkingType::find);
  EXPECT_FALSE(doc->markingShowSet);
}

TEST_F(EditorViewTest, SearchHitsDoNotOverlapAndSkipFoldedLines) {
  openEditor(InterfaceMode::touch, R"({"u":1,"c":[""],"l":[
    {"u":2,"c":["aaaa"],"a":{"p":1}},
    {"u":3,"c":["aa"],"a":{"p":1,"f":1},"l":[{"u":4,"c":["aa hidden"],"a":{"p":1}}]}]})");
  const std::vector<VxeSearchBar::SearchItem> hits = vxeSearchHits(doc->root(), "aa");
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].offset, 0);
  EXPECT_EQ(hits[1].offset, 2);
  EXPECT_EQ(hits[2].line->uid, 3);
}

TEST_F(EditorViewTest, EscapeOrTheEditorGoingAwayClosesTheBarWithoutLeftovers) {
  openEditor();
  VxeSearchBar &bar = search("line");
  QTest::keyClick(bar.field(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(searchBar());
  EXPECT_FALSE(controller->highlight);

  search("line");
  ASSERT_TRUE(controller->highlight);
  window.reset();  // the editor with its open bar
  EXPECT_FALSE(controller->highlight);
  for (const MarkingLine &m : doc->markings) EXPECT_NE(m.type, MarkingType::find);
}

TEST_F(EditorViewTest, FindingAgainWhileTheBarIsOpenKeepsTheNewSearch) {
  openEditor();
  search("line");
  editor->searchBarShow(QString("third"));
  settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the first bar goes
  ASSERT_TRUE(searchBar());
  EXPECT_EQ(controller->highlight, "third");
  EXPECT_EQ(searchBar()->hits().size(), 1u);
}

TEST_F(EditorViewTest, ASearchTextGivenOnOpeningRunsAfterTheFirstFrameWithoutMovingTheCaret) {
  openEditor();
  caretIn(4, 1);
  const int caret = controller->selection().extent;
  editor->searchBarShow(QString("third"));
  settle();
  ASSERT_TRUE(searchBar());
  EXPECT_EQ(searchBar()->hits().size(), 1u);
  EXPECT_EQ(controller->highlight, "third");
  EXPECT_EQ(controller->selection().extent, caret);
}

TEST_F(EditorViewTest, TheTickDropsAlarmMarksWithoutAnAlarmOncePerMinute) {
  CoClock::setManual(QDateTime(QDate(2026, 1, 1), QTime(10, 0, 5)).toMSecsSinceEpoch());
  openEditor(InterfaceMode::touch, R"({"u":1,"c":[""],"l":[
    {"u":2,"c":["no alarm"],"a":{"p":1,"alarmMark":true}},
    {"u":3,"c":["with",{"ty":"im","itype":"alarm","id":1,"at":"2026-01-01T00:00:00.000"}],"a":{"p":1,"alarmMark":true}}]})");
  CoClock::advance(1000);
  EXPECT_FALSE(line(2)->attrGetBool(LineAttr::alarmMark));
  EXPECT_TRUE(line(3)->attrGetBool(LineAttr::alarmMark));
  line(2)->attrSetBool(LineAttr::alarmMark, true);
  CoClock::advance(10'000);
  EXPECT_TRUE(line(2)->attrGetBool(LineAttr::alarmMark)) << "the same minute: no walk";
  CoClock::advance(50'000);
  EXPECT_FALSE(line(2)->attrGetBool(LineAttr::alarmMark));
  closeEditor();
  CoClock::setReal();
}

/// The colour of the pixel at `p` of a rendering of `w`.
QRgb pixel(QWidget *w, QPoint p) {
  return w->grab().toImage().pixel(p);
}

TEST_F(EditorViewTest, TheThemeSwitchRepaintsWithTheDarkColours) {
  openEditor();
  focusEditor();
  QWidget *bar = scaffold->toolbarView();
  ASSERT_TRUE(bar);
  // A row of the toolbar, right of its scroll arrow: the light toolbar colour.
  const QPoint inRow(bar->width() / 2, 27 * 2 + 13);
  const QPoint onArrow(4, 13);
  EXPECT_EQ(pixel(bar, onArrow), 0xFFBDBDBD);
  EXPECT_EQ(editor->theme().defaultLineTheme.textStyle.color, QColor(Qt::black));
  EXPECT_EQ(controller->themeGet().textSelectionColor, QColor::fromRgba(0xFFB5D8FF));

  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, Qt::white);
  window->setPalette(dark);
  settle();
  EXPECT_EQ(editor->theme().defaultLineTheme.textStyle.color, QColor(Qt::white));
  EXPECT_EQ(controller->themeGet().textSelectionColor, QColor::fromRgba(0xFF969696))
      << "the document view rebuilt with the dark theme";
  bar = scaffold->toolbarView();
  EXPECT_EQ(pixel(bar, onArrow), 0xFF424242);
  EXPECT_EQ(pixel(bar, inRow), 0xFF424242);
}

TEST(VxeThemeData, ThemesCompareByStylesNotByTheirCodeColours) {
  VxeThemeData a = VxeThemeData::fallback(false);
  VxeThemeData b = a;
  b.fontRed = Qt::darkRed;
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == VxeThemeData::fallback(true)) << "the line colour differs";
  ToolbarTheme t = ToolbarTheme::fallback(QPalette());
  ToolbarTheme over;
  over.iconColor = Qt::red;
  over.desktop = false;
  const ToolbarTheme m = t.merge(over);
  EXPECT_TRUE(m.desktop);
  EXPECT_EQ(m.iconColor, QColor(Qt::red));
  EXPECT_EQ(m.color, t.color);
  EXPECT_EQ(t.merge(std::nullopt), t);
}

// Right at the end of a question whose answer is hidden goes over the answer, to the question's
// next sibling or, for a question that is its parent's last child, to the line after the
// parent; Left from there comes back to the question's end. Keys as the window gets them.
TEST_F(EditorViewTest, RightAtTheEndOfAQuestionGoesOverItsHiddenAnswerAndLeftComesBack) {
  struct Case {
    const char *name;
    const char *note;
  };
  const Case cases[] = {
      {"a question with a next sibling", R"({"u":1,"c":[""],"l":[
        {"u":2,"c":["question"],"a":{"p":1,"qna":true},"l":[
          {"u":3,"c":["answer"],"a":{"p":1}},{"u":4,"c":["more"],"a":{"p":1}}]},
        {"u":5,"c":["next"],"a":{"p":1}}]})"},
      {"a question that is its parent's last child", R"({"u":1,"c":[""],"l":[
        {"u":6,"c":["parent"],"a":{"p":1},"l":[
          {"u":2,"c":["question"],"a":{"p":1,"qna":true},"l":[
            {"u":3,"c":["answer"],"a":{"p":1},"l":[{"u":7,"c":["deeper"],"a":{"p":1}}]}]}]},
        {"u":5,"c":["next"],"a":{"p":1}}]})"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    openEditor(InterfaceMode::mouse, k.note);
    focusEditor();
    RenderHost *host = editor->textView()->host();
    caretIn(2, 8);
    settle();
    QTest::keyClick(host, Qt::Key_Right);
    settle();
    EXPECT_EQ(controller->focus().line, line(5));
    EXPECT_EQ(controller->focus().offset, 0);
    caretIn(5, 0);
    settle();
    QTest::keyClick(host, Qt::Key_Left);
    settle();
    EXPECT_EQ(controller->focus().line, line(2));
    EXPECT_EQ(controller->focus().offset, 8);
  }
}

// A hidden answer at the very end of the note: Right at the question's end has nowhere to go.
TEST_F(EditorViewTest, RightAtTheEndOfALastQuestionWithAHiddenAnswerStays) {
  openEditor(InterfaceMode::mouse, R"({"u":1,"c":[""],"l":[
    {"u":2,"c":["question"],"a":{"p":1,"qna":true},"l":[{"u":3,"c":["answer"],"a":{"p":1}}]}]})");
  focusEditor();
  caretIn(2, 8);
  settle();
  QTest::keyClick(editor->textView()->host(), Qt::Key_Right);
  settle();
  EXPECT_EQ(controller->focus().line, line(2));
  EXPECT_EQ(controller->focus().offset, 8);
}

// Select all takes the whole note, up to its last character, also when the note does not end
// with an empty line: Copy then gives every line and Delete leaves nothing. Keys as the window
// gets them.
TEST_F(EditorViewTest, SelectAllThenCopyOrDeleteTakesTheLastCharacterToo) {
  struct Case {
    const char *name;
    const char *note;
    const char *firstLine;
    const char *lastLine;
    bool deletable;  // a range over a block's lines is not deleted as a whole
  };
  const Case cases[] = {
      {"a last paragraph", R"({"u":1,"c":[""],"l":[
        {"u":2,"c":["first"],"a":{"p":1}},{"u":3,"c":["last"],"a":{"p":1}}]})",
       "first", "last", true},
      {"a last line inside a box", kEditorNote, "first line", "in the box line", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    openEditor(InterfaceMode::mouse, k.note);
    focusEditor();
    RenderHost *host = editor->textView()->host();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(host, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(host, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    const QStringList copied = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(copied.front().trimmed(), k.firstLine);
    EXPECT_EQ(copied.back().trimmed(), k.lastLine);
    if (!k.deletable) continue;
    QTest::keyClick(host, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(host, Qt::Key_Delete);
    EXPECT_TRUE(waitFor([&] { return doc->toPlainText().trimmed().isEmpty(); }))
        << doc->toPlainText().toStdString();
  }
}

/// A host whose setting is the dark mode, whatever the window shows.
class DarkSettingHost : public VxeTunnel {
 public:
  bool isDark() override { return true; }
};

// The numbers and bullets of lists take the editor's text colour: a host set to dark mode over
// a light window once gave them the dark theme's white, on white.
TEST_F(EditorViewTest, ListPrefixesTakeTheEditorsTextColour) {
  VxeTunnel::install(std::make_unique<DarkSettingHost>());
  openEditor(InterfaceMode::mouse, R"({"u":1,"c":[""],"l":[
    {"u":2,"c":["list head"],"a":{"p":1},"l":[
      {"u":3,"c":["one"],"a":{"p":1}},{"u":4,"c":["two"],"a":{"p":1}}]}]})");
  caretIn(3, 2);
  focusEditor();
  RenderHost *host = editor->textView()->host();
  const QColor ink = *editor->theme().defaultLineTheme.textStyle.color;
  ASSERT_LT(ink.lightness(), 128) << "a light window";

  // The prefix box of `text` once the views have rebuilt, or null.
  auto labelOf = [&](const QString &text) -> LabelBox * {
    host->pump();
    for (LabelBox *l : findAll<LabelBox>(host->root()))
      if (l->text() == text) return l;
    return nullptr;
  };
  QTest::keyClick(host, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(line(3)->parent()->attrGetStr(LineAttr::t), "num");
  ASSERT_TRUE(waitFor([&] { return labelOf("2. ") != nullptr; }));
  EXPECT_EQ(labelOf("2. ")->color(), ink);

  QTest::keyClick(host, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(line(3)->parent()->attrGetStr(LineAttr::t), "bullet");
  ASSERT_TRUE(waitFor([&] {
    host->pump();
    return !findAll<BulletBox>(host->root()).empty();
  }));
  for (BulletBox *b : findAll<BulletBox>(host->root())) EXPECT_EQ(b->color(), ink);
  VxeTunnel::install(nullptr);
}

/// A host that keeps the side-panel setting and the favourite icons.
class PanelHost : public VxeTunnel {
 public:
  bool use = true;
  QString favourites;
  bool useToolbarPanel() override { return use; }
  void setToolbarPanel(bool u) override { use = u; }
  QCoro::Task<QString> iconFavoriteGet() override { co_return favourites; }
  QCoro::Task<> iconFavoriteSet(QString icons) override {
    favourites = icons;
    co_return;
  }
};

class EditorHostTest : public EditorViewTest {
 protected:
  void SetUp() override {
    EditorViewTest::SetUp();
    auto h = std::make_unique<PanelHost>();
    host = h.get();
    VxeTunnel::install(std::move(h));
  }
  void TearDown() override {
    EditorViewTest::TearDown();
    VxeTunnel::install(nullptr);
  }
  PanelHost *host = nullptr;
};

TEST_F(EditorHostTest, TheSidePanelListsTheGroupsAndRunsItsCommands) {
  openEditor(InterfaceMode::mouse);
  caretIn(3, 0);
  line(3)->opAttrSet(LineAttr::ha, "c", doc->genUndoUid());
  ToolbarPanel panel(scope());
  EXPECT_FALSE(panel.button(A::undo)) << "undo is not on the panel";
  EXPECT_EQ(panel.button(A::hAlignCenter)->resolvedColor(), kVxeActiveColor);
  EXPECT_FALSE(panel.button(A::insertDoc)) << "no host flag: four insert buttons";
  EXPECT_TRUE(panel.button(A::separator));
  EXPECT_FALSE(panel.button(A::grid2));

  // A press on a single row's text runs its command, as its button does.
  QWidget *row = panel.button(A::checkLine)->parentWidget();
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, 10));
  EXPECT_EQ(line(3)->attrGetInt(LineAttr::lc), 0);
  QTest::mouseClick(panel.button(A::list), Qt::LeftButton);
  EXPECT_EQ(doc->root()->attrGetStr(LineAttr::t), "list");

  // The title's button moves the toolbar back to the editor.
  QTest::mouseClick(panel.button(A::toggleToolbar), Qt::LeftButton);
  EXPECT_FALSE(host->use);
  panel.rebuild();
  QTest::mouseClick(panel.button(A::toggleToolbar), Qt::LeftButton);
  EXPECT_TRUE(host->use);
}

TEST_F(EditorHostTest, TheIconPickerPutsFavouritesFirstAndInsertsTheIconAsOneStep) {
  iconInit();
  const std::vector<EmojiIcon> &all = IconTable::g().entries();
  host->favourites = all[3].id + ",no.such," + all[1].id;
  openEditor();
  caretIn(2, 5);
  std::optional<std::pair<QString, std::optional<QColor>>> chosen;
  InsertObject picker(
      [&](const EmojiIcon &icon, std::optional<QColor> c) {
        chosen = {icon.id, c};
      },
      "#ff00ff00");
  settle();
  ASSERT_TRUE(picker.loaded());
  EXPECT_EQ(picker.gridIds().mid(0, 3), (QStringList{all[3].id, all[1].id, all[0].id}));
  EXPECT_EQ(picker.gridIds().size(), int(all.size()));
  EXPECT_EQ(picker.rowCount(), (int(all.size()) + 9) / 10);
  EXPECT_EQ(picker.color(), QColor::fromRgba(0xFF00FF00));

  // A long press drops a favourite from the store but keeps the grid's order.
  runTask(picker.toggleFavourite(all[3].id));
  EXPECT_EQ(host->favourites, all[1].id);
  EXPECT_EQ(picker.gridIds().front(), all[3].id);

  // A tap hands the icon and the colour over; inserting it is one undo step.
  QTest::mouseClick(picker.iconButton(all[5].id), Qt::LeftButton);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->first, all[5].id);
  const size_t undoBefore = doc->undoList.size();
  vxeInsertIcon(*controller, *IconTable::g().find(chosen->first), chosen->second);
  const Json &item = line(2)->content()[1].map();
  EXPECT_EQ(item.value("itype", ""), "icon");
  EXPECT_EQ(item.value("id", ""), all[5].id.toStdString());
  EXPECT_EQ(line(2)->text().size(), QString("first line").size() + 1);
  const OptInt uid = doc->undoList[undoBefore].uid;
  for (size_t i = undoBefore; i < doc->undoList.size(); ++i) EXPECT_EQ(doc->undoList[i].uid, uid);
  controller->handleAction(A::undo, editor->textView());
  EXPECT_EQ(line(2)->text(), "first line");
}

TEST_F(EditorHostTest, ClosingThePickerWithAPreselectedIconHandsItOverInTheNewColour) {
  iconInit();
  const EmojiIcon &icon = IconTable::g().entries()[2];
  std::optional<QColor> got;
  QString gotId;
  InsertObject picker([&](const EmojiIcon &i, std::optional<QColor> c) { gotId = i.id, got = c; }, "",
                      icon.id);
  settle();
  EXPECT_FALSE(picker.color()) << "an empty colour text is no colour";
  // The swatch opens the colour picker; what it chooses becomes the icon's colour, a cancel
  // keeps it.
  picker.show();
  auto cancelled = picker.chooseColor();
  cuTopDialog(&picker)->findChild<CuTextButton *>(QStringLiteral("btnCancel"))->press();
  runTask(std::move(cancelled));
  EXPECT_FALSE(picker.color());
  auto choosing = picker.chooseColor();
  cuTopDialog(&picker)->findChild<ColorPicker *>()->select(Qt::red);
  cuTopDialog(&picker)->findChild<CuTextButton *>(QStringLiteral("btnOk"))->press();
  runTask(std::move(choosing));
  EXPECT_EQ(picker.color(), QColor(Qt::red));
  picker.close();
  EXPECT_EQ(gotId, icon.id);
  EXPECT_EQ(got, QColor(Qt::red));
}

/// An engine that records what it was asked.
class FakeEngine : public TtsEngine {
 public:
  explicit FakeEngine(QStringList *log, bool voice) : log_(log), voice_(voice) {}
  bool available() const override { return voice_; }
  void setLanguage(const QString &l) override { *log_ << "lang " + l; }
  void setVolume(double v) override { *log_ << QString("volume %1").arg(v); }
  void setRate(double r) override { *log_ << QString("rate %1").arg(r); }
  void setPitch(double p) override { *log_ << QString("pitch %1").arg(p); }
  QCoro::Task<> speak(QString text) override {
    *log_ << "say " + text;
    co_return;
  }

 private:
  QStringList *log_;
  bool voice_;
};

TEST(Tts, TheFirstSpeakMakesTheEngineAndEverySpeakSetsTheVoice) {
  QStringList log;
  int made = 0;
  Tts::create([&] {
    ++made;
    return std::make_unique<FakeEngine>(&log, true);
  });
  runTask(Tts::g().speak("안녕"));
  runTask(Tts::g().speak("two"));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(log, (QStringList{"lang en-US", "volume 0.8", "rate 0.35", "pitch 1", "say 안녕", "lang en-US",
                              "volume 0.8", "rate 0.35", "pitch 1", "say two"}));
  Tts::drop();
  EXPECT_FALSE(Tts::exists());
  EXPECT_THROW(Tts::g(), std::logic_error);
}

/// The toast shown now whose text holds `part`, or null.
QLabel *toastWith(const QString &part) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *l = qobject_cast<QLabel *>(w);
        l && l->objectName() == "cuToast" && l->isVisible() && l->text().contains(part))
      return l;
  return nullptr;
}

/// Takes down the toasts still shown: one of an earlier case of this process stays up for
/// seconds, and a case that looks for its own must not find that one.
void dropToasts() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == "cuToast") delete w;
}

TEST(Tts, WithoutAVoiceNothingIsSpokenAndTheUserIsTold) {
  dropToasts();
  QStringList log;
  Tts::create([&] { return std::make_unique<FakeEngine>(&log, false); });
  runTask(Tts::g().speak("text"));
  EXPECT_TRUE(log.isEmpty());
  EXPECT_TRUE(toastWith("No text-to-speech voice is installed"));
  Tts::drop();
}

/// A developer's host: the toolbar offers read-aloud.
class DevHost : public VxeTunnel {
 public:
  bool isDev() override { return true; }
};

// Read-aloud from the toolbar's button: the service the application made starts its engine at
// the first press only, and says so when the machine has no voice.
TEST_F(EditorViewTest, TheReadAloudButtonStartsTheEngineAtItsFirstPress) {
  dropToasts();
  VxeTunnel::install(std::make_unique<DevHost>());
  QStringList log;
  int made = 0;
  bool voice = true;
  Tts::create([&] {
    ++made;
    return std::make_unique<FakeEngine>(&log, voice);
  });
  openEditor();
  caretIn(3, 2);
  VxeToolbar &bar = showToolbar();
  for (int page = 0; page < 3 && !bar.button(A::tts); ++page) {
    bar.pageNext();
    bar.rebuildNow();
  }
  ASSERT_TRUE(bar.button(A::tts));
  EXPECT_EQ(made, 0);
  click(A::tts);
  ASSERT_TRUE(waitFor([&] { return !log.filter("say ").isEmpty(); }));
  click(A::tts);
  ASSERT_TRUE(waitFor([&] { return log.filter("say ").size() == 2; }));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(log.filter("say "), (QStringList{"say Second LINE and line", "say Second LINE and line"}));
  EXPECT_FALSE(toastWith("No text-to-speech voice"));

  // A new application core's service, on a machine without a voice.
  voice = false;
  Tts::create([&] {
    ++made;
    return std::make_unique<FakeEngine>(&log, voice);
  });
  click(A::tts);
  ASSERT_TRUE(waitFor([&] { return toastWith("No text-to-speech voice is installed"); }));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(log.filter("say ").size(), 2);
  Tts::drop();
  VxeTunnel::install(nullptr);
}

}  // namespace

namespace {

TEST_F(EditorViewTest, ReadAloudSpeaksTheLineOrTheChildThatTranslatesIt) {
  QStringList log;
  Tts::create([&] { return std::make_unique<FakeEngine>(&log, true); });
  openEditor(InterfaceMode::touch, R"({"u":1,"c":[""],"l":[
    {"u":2,"c":["안녕하세요"],"a":{"p":1},"l":[{"u":3,"c":["hello"],"a":{"p":1}}]},
    {"u":4,"c":["plain words"],"a":{"p":1}}]})");
  caretIn(2, 1);
  EXPECT_TRUE(controller->handleAction(A::tts, editor->textView()));
  caretIn(4, 1);
  controller->handleAction(A::tts, editor->textView());
  EXPECT_EQ(log.filter("say "), (QStringList{"say hello", "say plain words"}));
  EXPECT_EQ(hangleCount("가나 ㄱ|x"), 4);
  Tts::drop();
}

}  // namespace
