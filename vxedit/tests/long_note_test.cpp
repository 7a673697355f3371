// A long note in the editor without dynamic mode: only the lines near the view are built at
// first, and what the user does through the keyboard and the mouse (scrolling to the end and
// clicking there, paging through the note, selecting and copying everything, finding a word on a
// line never built) ends as it would with every line built; a line once built stays.
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>

#include "testing/wait_for.h"
#include "vxdoc/core/line.h"
#include "vxedit/editor/search_bar.h"
#include "vxedit/tests/editor_fixture.h"

namespace {

constexpr int kLines = 2000;

/// `kLines` paragraph lines "line i of the long note" (uids from 2), then the empty line a note
/// ends with.
std::string longNote() {
  Json l = Json::array();
  for (int i = 0; i < kLines; ++i)
    l.push_back(
        {{"u", i + 2}, {"a", {{"p", 1}}}, {"c", {"line " + std::to_string(i) + " of the long note"}}});
  l.push_back({{"u", kLines + 2}, {"a", {{"p", 1}}}, {"c", {""}}});
  return Json{{"u", 1}, {"c", {""}}, {"l", l}}.dump();
}

class LongNoteTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    note_ = longNote();
    openEditor(InterfaceMode::mouse, note_.c_str());
    ASSERT_FALSE(controller->dynamicMode);
    focusEditor();
  }
  RenderHost *host() { return editor->textView()->host(); }
  QScrollBar *bar() { return editor->textView()->verticalScrollBar(); }
  static VxeLineUi *ui(VxeLine *l) { return static_cast<VxeLineUi *>(l); }
  /// The line's paragraph, when it is built.
  static RenderBox *para(VxeLine *l) {
    VxeLineViewState *s = l ? ui(l)->paraKey.current() : nullptr;
    return s ? s->renderBox() : nullptr;
  }
  int builtLines() {
    int n = 0;
    for (VxeLine *l : doc->root()->children()) n += para(l) != nullptr;
    return n;
  }
  /// The line's paragraph is built and wholly inside the view.
  bool onScreen(VxeLine *l) {
    RenderBox *p = para(l);
    if (!p || p->host() != host()) return false;
    const qreal top = p->localToHost({}).y();
    return top >= 0 && top + p->size().height() <= host()->height();
  }
  VxeLine *focusLine() { return controller->focus().line; }
  VxeLine *lastLine() { return line(kLines + 1); }  // the last with text
  /// Drags the bar to its end until the end stays put (heights are refined as lines are built).
  void scrollToTheEnd() {
    ASSERT_TRUE(waitFor([&] {
      bar()->setValue(bar()->maximum());
      QApplication::processEvents();
      return bar()->value() == bar()->maximum() && onScreen(lastLine());
    }));
  }

 private:
  std::string note_;
};

TEST_F(LongNoteTest, OpeningBuildsTheLinesNearTheViewAndALineOnceBuiltStays) {
  EXPECT_GT(builtLines(), 10);
  EXPECT_LT(builtLines(), 100) << "lines far below the view wait until they come near";
  VxeLine *first = line(2);
  ASSERT_TRUE(onScreen(first));
  scrollToTheEnd();
  EXPECT_FALSE(para(line(1000))) << "the stretch scrolled over is never built";
  EXPECT_TRUE(para(first)) << "without dynamic mode nothing built is hidden again";
  // At the end the content ends where a note built whole ends: the last line, then the margin.
  RenderBox *last = para(lastLine());
  const qreal contentEnd = editor->textView()->scrollView()->maxScrollExtent() + host()->height();
  const qreal lastBottom = last->localToHost({0, last->size().height()}).y() + bar()->value();
  EXPECT_LT(contentEnd - lastBottom, 300);
  EXPECT_GT(contentEnd - lastBottom, 0);
}

TEST_F(LongNoteTest, ScrolledToTheEndAClickOnTheLastLinePutsTheCaretThere) {
  scrollToTheEnd();
  RenderBox *last = para(lastLine());
  const QPoint at = last->localToHost({20, last->size().height() / 2}).toPoint();
  QTest::mouseClick(host(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitFor([&] { return focusLine() == lastLine(); }));
  EXPECT_TRUE(onScreen(lastLine()));
}

TEST_F(LongNoteTest, PageDownWalksTheCaretThroughTheNoteToItsEnd) {
  caretIn(2, 0);
  settle();
  int presses = 0;
  for (int index = 0; focusLine()->parentIndex() < kLines - 1 && presses < 500; ++presses) {
    QTest::keyClick(host(), Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return onScreen(focusLine()); })) << "press " << presses;
    const int now = focusLine()->parentIndex();
    ASSERT_GT(now, index) << "press " << presses << " moved the caret back or not at all";
    index = now;
  }
  EXPECT_GE(focusLine()->parentIndex(), kLines - 1) << "the caret reached the note's end";
  EXPECT_LT(presses, kLines / 5) << "each press moves a screen, not a line";
}

TEST_F(LongNoteTest, SelectAllAndCopyTakeEveryLineBuiltOrNot) {
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(host(), Qt::Key_A, Qt::ControlModifier);
  settle();
  QTest::keyClick(host(), Qt::Key_C, Qt::ControlModifier);
  settle();
  const QStringList copied = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(copied.size(), kLines);
  EXPECT_EQ(copied.front(), "line 0 of the long note");
  EXPECT_EQ(copied[1500], "line 1500 of the long note");
  EXPECT_EQ(copied.back(), QString("line %1 of the long note").arg(kLines - 1));
  EXPECT_LT(builtLines(), 100) << "the copy reads the document, not the views";
}

TEST_F(LongNoteTest, FindingAWordOnALineNeverBuiltBringsItIntoView) {
  VxeLine *target = line(1502);  // "line 1500 ..."
  ASSERT_FALSE(para(target));
  controller->handleAction(VxeAction::findDialog, editor->textView());
  settle();
  auto *search = qobject_cast<VxeSearchBar *>(scope()->searchBarKey.current());
  ASSERT_TRUE(search);
  QTest::keyClicks(search->field(), "line 1500 ");
  QTest::keyClick(search->field(), Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return onScreen(target); }));
  EXPECT_EQ(focusLine(), target);
  EXPECT_EQ(controller->selection().extent, target->docOffset()) << "the caret at the match's start";
}

}  // namespace
