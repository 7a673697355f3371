// Drag selection in a laid-out document view: each end is found by the hit search, so a drag
// runs across lines and table cells, and one that leaves the view is held inside it.
#include <gtest/gtest.h>

#include "vxedit/controller/controller.h"
#include "vxedit/tests/grid_fixture.h"
#include "vxedit/tests/overlay_fixture.h"

namespace {

struct DragView : OverlayTest {
  /// A drag of the primary button from `from` to `to` (host coordinates) in four steps, 16 ms
  /// apart; the release flushes the last one.
  void drag(QPointF from, QPointF to) {
    send(PointerKind::down, from);
    for (int i = 1; i <= 4; ++i) {
      CoClock::advance(16);
      send(PointerKind::move, from + (to - from) * i / 4);
    }
    send(PointerKind::up, to);
    CoClock::advance(1000);  // the next drag is no double click
  }
  /// The document position under host point `at` of the line whose text starts at `offset`.
  int positionIn(int offset, QPointF at) {
    RenderEditableProxyBox *p = f.scope->renderContext.boxForTextOffset(offset);
    return p->getPositionForOffset(p->hostToLocal(at)).offset;
  }
  int end(int i) { return lineAt(i)->docOffset() + lineAt(i)->length(); }
};

}  // namespace

TEST_F(DragView, ADragSelectsFromWhereItStartedToWhereItIs) {
  struct Case {
    const char *name;
    int fromLine;
    qreal fromX;
    int toLine;
    qreal toX;
  };
  for (const Case c : {Case{"down two lines", 1, 20, 3, 40}, Case{"up, reversed", 4, 60, 1, 10},
                       Case{"within a line", 2, 10, 2, 80}}) {
    SCOPED_TRACE(c.name);
    const QPointF from = pointIn(c.fromLine, c.fromX), to = pointIn(c.toLine, c.toX);
    drag(from, to);
    EXPECT_EQ(sel().base, positionIn(lineAt(c.fromLine)->docOffset(), from));
    EXPECT_EQ(sel().extent, positionIn(lineAt(c.toLine)->docOffset(), to));
  }
}

TEST_F(DragView, ADragOutOfTheViewEndsInsideIt) {
  const QRectF view(overlay()->localToHost({}), overlay()->size());
  // Past the right edge: 30 px inside it, which is past the line's text: its end.
  drag(pointIn(2, 10), QPointF(view.right() + 80, pointIn(2, 0).y()));
  EXPECT_EQ(sel().base, positionIn(lineAt(2)->docOffset(), pointIn(2, 10)));
  EXPECT_EQ(sel().extent, end(2));
  // Past the left edge: 10 px inside it, in the band's margin: the start of that line.
  drag(pointIn(3, 80), QPointF(view.left() - 80, pointIn(1, 0).y()));
  EXPECT_EQ(sel().extent, lineAt(1)->docOffset());
  // While a handle or the pen holds the pointer, a drag selects nothing.
  const TextSelection kept = sel();
  f.controller->pointerOn = false;
  drag(pointIn(1, 10), pointIn(3, 10));
  f.controller->pointerOn = true;
  EXPECT_EQ(sel(), kept);
}

TEST_F(DragView, ADragRunsAcrossTableCells) {
  f.load(Json{{"u", 1},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"before the table"})}},
                                 table2(2, {150, 150}, Json::object()),
                                 Json{{"u", 3}, {"c", Json::array({"after the table"})}}})}});
  f.open(vxeDocumentColumn(), {600, 400});
  for (int i = 0; i < 3; ++i) f.view->host()->pump();
  auto cellText = [&](qint64 uid) { return f.doc->lineByUid(uid); };
  auto in = [&](qint64 uid, qreal x) {
    RenderEditableProxyBox *p = f.scope->renderContext.boxForTextOffset(cellText(uid)->docOffset());
    return p->localToHost({x, p->size().height() / 2});
  };
  // From the first cell's text to the last one's: the ends lie in those cells' lines.
  const QPointF from = in(5000, 4), to = in(5011, 12);
  drag(from, to);
  EXPECT_EQ(sel().base, positionIn(cellText(5000)->docOffset(), from));
  EXPECT_TRUE(f.controller->selCells || sel().extent == positionIn(cellText(5011)->docOffset(), to))
      << sel().extent;
  // From the line above into the second row's first cell.
  const QPointF above = pointIn(0, 30), cell = in(5010, 8);
  drag(above, cell);
  EXPECT_EQ(sel().base, positionIn(lineAt(0)->docOffset(), above));
  EXPECT_EQ(sel().extent, positionIn(cellText(5010)->docOffset(), cell));
}
