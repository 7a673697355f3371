// The rows of a line the controller measures from its paragraph, in the document view offscreen:
// wrapped lines with tabs, a code run and trailing controls, the headless answer, and the
// platform correction that reads them.
#include <gtest/gtest.h>

#include <set>

#include "cobase/clock.h"
#include "render/geometry.h"
#include "vxdoc/core/line.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/views/visual_lines.h"

namespace {

// A long line of words that wraps in a narrow view, in the lines the tests measure.
const char *kWords =
    "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho";

Json wrappedLines() {
  const std::string w = kWords;
  return Json::parse(R"({"u":1,"c":[""],"l":[)"
                     R"({"u":2,"c":["short"]},)"
                     R"({"u":3,"c":[")" +
                     w +
                     R"("]},)"
                     R"({"u":4,"c":["\tone\ttwo\t)" +
                     w +
                     R"(\tend"]},)"
                     R"({"u":5,"c":["lead ",{"ty":"cd","v":"c"},"code run",{"ty":"cd","v":""}," )" +
                     w +
                     R"("]},)"
                     R"({"u":6,"a":{"f":0,"cls":[{"id":"t.1"}]},"c":[")" +
                     w +
                     R"("]},)"
                     R"({"u":7,"c":["last"]}]})");
}

class VisualLinesTest : public ::testing::Test, public ViewFixture {
 protected:
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    close();
    CoClock::setReal();
  }
  /// The editor's own paragraph views in a view `width` wide.
  void show(int width) {
    load(wrappedLines());
    open(vxeDocumentColumn(), QSize(width, 600));
  }
  VxeLine *line(qint64 uid) { return doc->lineByUid(uid); }
  /// The top of a downstream caret before line offset `o`, as the paragraph paints it.
  qreal caretY(VxeLine *l, int o) {
    RenderEditableProxyBox *box = view->renderContext().boxForTextOffset(l->docOffset());
    EXPECT_TRUE(box);
    return box ? box->getOffsetForCaret({l->docOffset() + o, TextAffinity::downstream}, QRectF(0, 0, 3, 16))
                     .y()
               : -1;
  }
};

// Every offset of a wrapped line lies in the row getInline gives, every offset of that row is
// painted on one height, and the next row starts lower: the measuring agrees with the paragraph
// whatever the line holds (tabs widened to four, a run of code as one placeholder, trailing
// controls after the text).
TEST_F(VisualLinesTest, RowsAgreeWithThePaintedCaret) {
  show(260);
  for (qint64 uid : {3, 4, 5, 6}) {
    SCOPED_TRACE(uid);
    VxeLine *l = line(uid);
    std::set<std::pair<int, int>> rows;
    for (int o = 0; o <= l->length(); ++o) {
      SCOPED_TRACE(o);
      const TextRange r = controller->getInline(l, o, TextAffinity::downstream);
      ASSERT_LE(r.start, o);
      ASSERT_LE(o, r.end);
      if (o < l->length()) {
        ASSERT_LT(o, r.end);
      }  // downstream: the row that starts here
      for (int k = r.start; k < r.end; ++k) ASSERT_EQ(caretY(l, k), caretY(l, o)) << k;
      if (r.end < l->length()) {
        EXPECT_GT(caretY(l, r.end), caretY(l, o));
      }
      rows.insert({r.start, r.end});
    }
    EXPECT_GE(rows.size(), 3u);  // it did wrap
    EXPECT_EQ(rows.begin()->first, 0);
    EXPECT_EQ(rows.rbegin()->second, l->length());
    // An upstream caret at a row's end belongs to the row before it.
    const auto second = *std::next(rows.begin());
    EXPECT_EQ(controller->getInline(l, second.first, TextAffinity::upstream).end, second.first);
  }
  // A line that fits is one row; the affinity defaults to the selection's.
  EXPECT_EQ(controller->getInline(line(2), 2), (TextRange{0, 5}));
}

TEST_F(VisualLinesTest, WidthComesFromTheLineViewAndHeadlessLinesAreOneRow) {
  show(260);
  VxeLine *l = line(3);
  RenderEditableProxyBox *box = view->renderContext().boxForTextOffset(l->docOffset());
  ASSERT_TRUE(box);
  EXPECT_EQ(controller->getWidth(l), box->constraints().maxWidth);
  EXPECT_LE(controller->getWidth(l), 260);
  ASSERT_EQ(controller->getWidthFromLine(l), box->constraints().maxWidth);

  // The same document without a view: every line one row, the width unbounded.
  closeView();
  EXPECT_EQ(controller->getInline(l, 30), (TextRange{0, l->length()}));
  EXPECT_EQ(controller->getWidth(l), kInfinity);
  EXPECT_FALSE(controller->getWidthFromLine(l));
}

// The platform moving the caret to the start of its value (index 0) from the second row of a
// wrapped line: the caret goes to the start of the line, not to the line before.
TEST_F(VisualLinesTest, PlatformCaretToTheValueStartStaysInAWrappedLine) {
  show(260);
  VxeLine *l = line(3);
  const int rowTwo = controller->getInline(l, 0, TextAffinity::downstream).end;
  struct Case {
    int caret;  // line offset
    int want;   // document offset
  };
  for (const Case &c : {Case{rowTwo + 1, l->docOffset()}, Case{2, l->docOffset() - 1}}) {
    SCOPED_TRACE(c.caret);
    controller->updateSelection(TextSelection::collapsed(l->docOffset() + c.caret));
    view->host()->pump();  // the platform's edit comes after the frame that showed the caret
    controller->plainTextEditingValue();
    controller->replaceText(
        0, 0, "", ReplaceOpt{.inSelection = TextSelection::collapsed(0), .source = ChangeSource::remote});
    EXPECT_EQ(controller->selection().extent, c.want);
  }
}

}  // namespace
