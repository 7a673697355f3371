// Typing into a loaded note through the editor's own views: the document view over the group
// views and the paragraph views (VxeParagraph) the editor builds, driven by Qt's pointer and key
// events. After every step each line of the model has its paragraph on screen showing its text,
// and no paragraph is left for a line that went.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <functional>

#include "cobase/clock.h"
#include "render/press_stamp.h"
#include "vxedit/input/key_match.h"
#include "vxedit/lines/paragraph.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"
#include "vxedit/views/line_view.h"
#include "vxedit/views/paragraph_view.h"

namespace {

// A heading, a paragraph line, a line holding two paragraph lines, a last line.
const char *kNote = R"({"u":1,"c":[""],"l":[)"
                    R"({"u":2,"c":["Title"],"a":{"toc":1}},)"
                    R"({"u":3,"c":["first line"],"a":{"p":1}},)"
                    R"({"u":4,"c":["group head"],"l":[)"
                    R"({"u":5,"c":["child one"],"a":{"p":1}},{"u":6,"c":["child two"],"a":{"p":1}}]},)"
                    R"({"u":7,"c":["last"]}]})";

VxeLineUi *ui(VxeLine *l) {
  return static_cast<VxeLineUi *>(l);
}

class TypingViewTest : public ::testing::Test, public ViewFixture {
 protected:
  void SetUp() override {
    CoClock::setManual(1'000'000);
    // An earlier test on the same manual clock may have taken the press stamp our click gets.
    PressStamp::take(0);
    load(Json::parse(kNote));
    open(vxeDocumentColumn(), QSize(600, 400));
    ASSERT_TRUE(takeKeyboardFocus(*view->host()));
  }
  void TearDown() override {
    close();
    CoClock::setReal();
  }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }
  /// The laid-out paragraph of `l`, found through its paragraph key as the editor finds it.
  RenderVxeParagraph *paragraphOf(VxeLine *l) {
    VxeLineViewState *s = ui(l)->paraKey.current();
    return s && s->renderBox()->host() == view->host() ? findBox<RenderVxeParagraph>(s->renderBox())
                                                       : nullptr;
  }
  /// A press and release past the end of `l`'s text, on its paragraph.
  void clickLineEnd(VxeLine *l) {
    RenderVxeParagraph *p = paragraphOf(l);
    ASSERT_TRUE(p);
    clickAt(*view->host(), p->localToHost({p->size().width() - 1, p->size().height() / 2}));
  }
  void key(Qt::Key k, const QString &text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(view->host(), &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(view->host(), &release);
  }
  void undo() {
    const std::optional<ActionResult> r = doc->actUndoCont(controller->selection().extent);
    ASSERT_TRUE(r);
    if (r->offset) controller->updateSelection(TextSelection::collapsed(int(*r->offset)));
  }
  /// Every line's paragraph shows the line's text after the next frame, and the screen holds
  /// exactly one paragraph view per line.
  void expectViewsShowTheModel() {
    view->host()->pump();
    int lines = 0;
    doc->root()->lineVisit(
        [&](VxeLine *l) {
          ++lines;
          SCOPED_TRACE(l->uid);
          RenderVxeParagraph *p = paragraphOf(l);
          EXPECT_TRUE(p);
          if (p) {
            EXPECT_EQ(p->renderedText().left(l->length()), l->text());
          }
          return true;
        },
        VisitOpt{.includeSelf = false});
    EXPECT_EQ(int(findAll<VxeParagraph>(view->host()->root()).size()), lines);
  }
  int caret() const { return controller->selection().extent; }
};

TEST_F(TypingViewTest, ClickTypeBackspaceEnterAndUndoThroughTheEditorsViews) {
  const QString before = doc->toPlainText();
  expectViewsShowTheModel();

  clickLineEnd(line(5));
  EXPECT_EQ(caret(), line(5)->docOffset() + line(5)->length());
  view->scopeDoKeyboardShow(true);
  ASSERT_TRUE(view->inputConnection().hasConnection());

  key(Qt::Key_X, "x");
  key(Qt::Key_Y, "y");
  EXPECT_EQ(line(5)->text(), "child onexy");
  expectViewsShowTheModel();

  key(Qt::Key_Backspace);
  EXPECT_EQ(line(5)->text(), "child onex");
  key(Qt::Key_B, "b", Qt::AltModifier);  // a chord no shortcut takes types nothing
  EXPECT_EQ(line(5)->text(), "child onex");
  expectViewsShowTheModel();

  key(Qt::Key_Return, "\r");
  VxeLine *head = line(4);
  ASSERT_EQ(head->children().size(), 3u);
  VxeLine *fresh = head->children()[1];
  EXPECT_EQ(fresh->text(), "");
  EXPECT_EQ(caret(), fresh->docOffset());
  key(Qt::Key_Z, "z");
  EXPECT_EQ(fresh->text(), "z");
  EXPECT_EQ(head->children()[2], line(6));
  expectViewsShowTheModel();

  // A click on another line moves the caret there; a key types at it.
  clickLineEnd(line(3));
  EXPECT_EQ(caret(), line(3)->docOffset() + line(3)->length());
  key(Qt::Key_Exclam, "!");
  EXPECT_EQ(line(3)->text(), "first line!");
  expectViewsShowTheModel();

  // Every step undone, one at a time, the views following the model back to the note as loaded.
  while (!doc->undoList.empty()) {
    undo();
    expectViewsShowTheModel();
  }
  EXPECT_EQ(doc->toPlainText(), before);
  EXPECT_EQ(line(5)->text(), "child one");
  EXPECT_EQ(line(4)->children().size(), 2u);
}

// A key builds its line's paragraph once, however many records it makes: the views read the
// step's change summary once, when the step ends.
TEST_F(TypingViewTest, AKeystrokeBuildsItsLineOnce) {
  clickLineEnd(line(3));
  view->scopeDoKeyboardShow(true);
  ASSERT_TRUE(view->inputConnection().hasConnection());
  view->host()->pump();
  struct Case {
    Qt::Key key;
    QString text;
    QString after;
  };
  for (const Case &c : {Case{Qt::Key_X, "x", "first linex"}, Case{Qt::Key_Backspace, {}, "first line"},
                        Case{Qt::Key_Space, " ", "first line "}}) {
    const quint64 before = VxeLineW::builds();
    const int steps = doc->stepsApplied;
    key(c.key, c.text);
    view->host()->pump();
    EXPECT_EQ(line(3)->text(), c.after);
    EXPECT_EQ(VxeLineW::builds() - before, 1u) << c.after.toStdString();
    EXPECT_EQ(doc->stepsApplied - steps, 1) << c.after.toStdString();
  }
  expectViewsShowTheModel();
}

// Many lines pasted with Ctrl+V, as text or HTML from another program or as the editor's own
// copy, are one step: the views are built once for the whole paste, so the work follows the
// pasted lines and not their square, and one undo takes the paste away.
TEST_F(TypingViewTest, PastedLinesAreBuiltOnceForTheWholePaste) {
  keySetInit();
  auto ctrl = [&](Qt::Key k, char code) { key(k, QString(QChar(code)), Qt::ControlModifier); };
  struct Case {
    const char *name;
    std::function<void(const QStringList &)> copy;
  };
  const Case cases[] = {
      {"text", [](const QStringList &lines) { QGuiApplication::clipboard()->setText(lines.join('\n')); }},
      {"html",
       [](const QStringList &lines) {
         auto *data = new QMimeData;
         data->setText(lines.join('\n'));
         data->setHtml("<p>" + lines.join("</p><p>") + "</p>");
         QGuiApplication::clipboard()->setMimeData(data);
       }},
      {"own copy",
       [&](const QStringList &lines) {
         QGuiApplication::clipboard()->setText(lines.join('\n'));
         controller->updateSelection(TextSelection::collapsed(line(7)->docOffset() + line(7)->length()));
         ctrl(Qt::Key_V, 0x16);
         VxeLine *tail = nullptr;
         doc->root()->lineVisit(
             [&](VxeLine *l) { return l->text() == lines.last() ? (tail = l, false) : true; });
         ASSERT_TRUE(tail);
         controller->updateSelection(
             TextSelection{line(7)->docOffset() + 4, tail->docOffset() + tail->length()});
         ctrl(Qt::Key_C, 0x03);
         undo();
         view->host()->pump();
       }},
  };
  for (const Case &c : cases)
    for (const int count : {3, 40}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
      const QString before = doc->toPlainText();
      QStringList pasted;
      for (int i = 0; i < count; ++i) pasted << QStringLiteral("pasted %1").arg(i);
      c.copy(pasted);
      ASSERT_EQ(doc->toPlainText(), before);
      CoClock::advance(1000);  // a click of its own, not the second of a double click
      clickLineEnd(line(3));
      view->scopeDoKeyboardShow(true);
      view->host()->pump();
      ASSERT_EQ(caret(), line(3)->docOffset() + line(3)->length());
      const quint64 builds = VxeLineW::builds();
      const int steps = doc->stepsApplied;
      ctrl(Qt::Key_V, 0x16);
      view->host()->pump();
      const QString after = doc->toPlainText();
      EXPECT_TRUE(after.contains("pasted 0\npasted 1\n")) << after.toStdString();
      EXPECT_TRUE(after.contains(QStringLiteral("pasted %1\n").arg(count - 1))) << after.toStdString();
      int lines = 0;
      doc->root()->lineVisit([&](VxeLine *) { return ++lines, true; });
      EXPECT_LE(doc->stepsApplied - steps, 2);
      EXPECT_LE(VxeLineW::builds() - builds, quint64(4 * lines));
      expectViewsShowTheModel();
      undo();
      EXPECT_EQ(doc->toPlainText(), before);
      expectViewsShowTheModel();
    }
}

// A key that leaves what the group shows around the text (the gap, the prefix, the check box)
// as it was rebuilds the line's text view inside the kept paragraph view, giving its text box
// the new text; the key that empties the line rebuilds its group, and so a new paragraph view.
TEST_F(TypingViewTest, AKeyRebuildsTheGroupOnlyWhenItChangesTheLinesLook) {
  clickLineEnd(line(3));
  view->scopeDoKeyboardShow(true);
  view->host()->pump();
  ASSERT_NE(ui(line(3))->groupKey.current(), nullptr);
  // A handle reads null once its paragraph view is destroyed.
  auto paragraph = [&] { return BoxPtr<RenderBox>(ui(line(3))->paraKey.current()->renderBox()); };
  BoxPtr<RenderBox> para = paragraph();
  // The line view's own text box takes the new text too.
  const BoxPtr<RenderVxeParagraph> text = paragraphOf(line(3));
  for (int i = 0; i < 9; ++i) {
    const quint64 before = VxeLineW::builds();
    key(Qt::Key_Backspace, {});
    view->host()->pump();
    EXPECT_TRUE(para) << line(3)->text().toStdString();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->renderedText(), line(3)->text());
    EXPECT_EQ(VxeLineW::builds() - before, 1u);
  }
  EXPECT_EQ(line(3)->text(), "f");
  key(Qt::Key_Backspace, {});
  view->host()->pump();
  EXPECT_TRUE(line(3)->isEmpty());
  EXPECT_FALSE(para);
  para = paragraph();
  key(Qt::Key_Y, "y");
  view->host()->pump();
  EXPECT_FALSE(para);  // no longer empty
  expectViewsShowTheModel();
}

}  // namespace

// A line selected by three clicks and cut goes whole: no empty line is left where it stood, and
// one undo brings it back.
TEST_F(TypingViewTest, CuttingALineSelectedByThreeClicksTakesTheLine) {
  keySetInit();
  view->scopeDoKeyboardShow(true);
  RenderVxeParagraph *p = paragraphOf(line(3));
  ASSERT_TRUE(p);
  const QPointF at = p->localToHost({10, p->size().height() / 2});
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(view->host(), Qt::LeftButton, {}, at.toPoint());
    CoClock::advance(100);
  }
  ASSERT_EQ(controller->selection().base, line(3)->docOffset());
  ASSERT_EQ(controller->selection().extent, line(3)->docOffset() + line(3)->length());
  const QString before = doc->toPlainText();
  key(Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);
  EXPECT_FALSE(line(3));
  EXPECT_EQ(doc->toPlainText(), "Title\ngroup head\nchild one\nchild two\nlast");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "first line");
  expectViewsShowTheModel();
  undo();
  EXPECT_EQ(doc->toPlainText(), before);
  expectViewsShowTheModel();
}
