#pragma once
// Grid and table blocks in the document view: a note with one block between two lines in a
// 900 x 800 view, pointer drags as the user makes them, and the boxes of the block's lines.
#include <gtest/gtest.h>

#include <functional>

#include "cobase/clock.h"
#include "vxdoc/blocks/grid1_edit.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/blocks/grid/grid1_view.h"
#include "vxedit/blocks/grid/grid2_block.h"
#include "vxedit/tests/view_fixture.h"
#include "vxedit/tests/view_test_util.h"

/// A version-2 table block of `rows` x `widths.size()`, cell (r, c) with the text "r,c" and the
/// attributes `cellAttr` gives; uids: the block 10, row r 100 + r * 10, cell (r, c) 1000 + r * 10 + c.
using CellAttr = std::function<Json(int r, int c)>;
inline Json table2(int rows, const std::vector<int> &widths, Json blockAttr, const CellAttr &cellAttr = {}) {
  Json block{{"u", 10}, {"a", std::move(blockAttr)}, {"c", Json::array({""})}, {"l", Json::array()}};
  block["a"]["blk"] = "grid2";
  block["a"]["gridTy"] = "t";
  for (int r = 0; r < rows; ++r) {
    Json row{{"u", 100 + r * 10}, {"a", {{"gridTy", "r"}}}, {"c", Json::array({"r"})}, {"l", Json::array()}};
    for (int c = 0; c < int(widths.size()); ++c) {
      Json a = cellAttr ? cellAttr(r, c) : Json::object();
      if (a.is_null()) a = Json::object();
      a["gridTy"] = "c";
      if (r == 0) a["cellW"] = widths[size_t(c)];
      const std::string text = std::to_string(r) + "," + std::to_string(c);
      row["l"].push_back(
          Json{{"u", 1000 + r * 10 + c},
               {"a", a},
               {"c", Json::array({"c"})},
               {"l", Json::array({Json{{"u", 5000 + r * 10 + c}, {"c", Json::array({text})}}})}});
    }
    block["l"].push_back(std::move(row));
  }
  return block;
}

/// A version-2 block 400 wide, divided side by side into two flexible parts of weight 100:
/// cells 20 ("left") and 30 ("right"), with the divider line shown when `separator`.
inline Json divided(bool separator) {
  auto cell = [](int uid, const char *text) {
    return Json{{"u", uid},
                {"a", {{"gridTy", "c"}, {"cellW", -100}}},
                {"c", Json::array({"c"})},
                {"l", Json::array({Json{{"u", uid + 1}, {"c", Json::array({text})}}})}};
  };
  Json attr{{"blk", "grid2"}, {"gridTy", "v"}, {"cellW", 400}, {"cellH", 100}};
  if (separator) attr["gridSepV"] = true;
  return Json{{"u", 10},
              {"a", attr},
              {"c", Json::array({""})},
              {"l", Json::array({cell(20, "left"), cell(30, "right")})}};
}

/// Event stamps stay unique across the tests: a press stamp once taken stays taken.
inline qint64 gStamp = 1'000'000;

struct GridView : ::testing::Test {
  ViewFixture f;
  int pointer = 0;
  void SetUp() override { CoClock::setManual(1'000'000); }
  void TearDown() override {
    f.close();
    CoClock::setReal();
  }
  /// A note of a first line, the block, a last line; the view 900 x 800.
  void open(Json block) {
    f.load(Json{{"u", 1},
                {"c", Json::array({""})},
                {"l", Json::array({Json{{"u", 2}, {"c", Json::array({"before"})}}, std::move(block),
                                   Json{{"u", 3}, {"c", Json::array({"after"})}}})}});
    f.open(vxeDocumentColumn(), {900, 800});
    pump();
  }
  void pump() {
    for (int i = 0; i < 3; ++i) f.view->host()->pump();
  }
  VxeLineUi *line(qint64 uid) { return static_cast<VxeLineUi *>(f.doc->lineByUid(uid)); }
  VxeGrid2 *grid2() { return findBox<VxeGrid2>(f.view->host()->root()); }
  VxeGrid *grid1() { return findBox<VxeGrid>(f.view->host()->root()); }
  QRectF boxOf(qint64 uid) {
    const RenderBox *b = line(uid)->blockBox();
    if (!b) return {};
    return {b->localToHost({}), b->size()};
  }
  /// The separator whose line runs through `at` (host coordinates).
  ExpandResizer *separatorAt(bool horizontal, QPointF at) {
    for (ExpandResizer *r : findAll<ExpandResizer>(f.view->host()->root())) {
      if (r->horizontal != horizontal) continue;
      const QRectF box(r->localToHost({}), r->size());
      if (box.adjusted(-6, -6, 6, 6).contains(at)) return r;
    }
    return nullptr;
  }
  void send(PointerKind kind, QPointF at) {
    PointerEvent e;
    e.kind = kind;
    e.pointer = pointer;
    e.position = at;
    e.buttons = kind == PointerKind::up ? Qt::NoButton : Qt::LeftButton;
    e.timeStampUs = gStamp += 1000;
    f.view->host()->dispatchPointer(e);
    f.view->host()->pump();
  }
  /// A primary-button drag from `from` by `by` in `steps` moves, as the user does it.
  void drag(QPointF from, QPointF by, int steps = 4) {
    ++pointer;
    send(PointerKind::down, from);
    for (int i = 1; i <= steps; ++i) send(PointerKind::move, from + by * (qreal(i) / steps));
    send(PointerKind::up, from + by);
    pump();
  }
  QColor pixel(const QImage &img, QPointF at) { return QColor::fromRgba(img.pixel(at.toPoint())); }
  /// Nothing painted there (the rendered image's background is transparent) or white.
  bool blank(const QImage &img, QPointF at) {
    const QColor c = pixel(img, at);
    return c.alpha() == 0 || c.rgb() == QColor(Qt::white).rgb();
  }
};

struct Grid1View : GridView {
  /// A 2 x 2 version-1 table made by the editor's command (a load turns version 1 into 2).
  VxeLineUi *openGrid1(bool fill) {
    open(Json{{"u", 10}, {"c", Json::array({"cells"})}});
    VxeLineUi *block = static_cast<VxeLineUi *>(gridNewTable(line(10), 0));
    if (fill) {
      const qint64 undo = f.doc->genUndoUid();
      block->opAttrSet(LineAttr::fillH, Json(true), undo);
      for (VxeLine *h : block->children().front()->children()) flexSet(h, 100, undo);
    }
    pump();
    if (grid1()) grid1()->uiRefresh();
    pump();
    return block;
  }
  /// "cellFlex" is no attribute a record names one by one: the whole map goes.
  void flexSet(VxeLine *cell, int flex, qint64 undo) {
    Json a = cell->attr();
    a["cellFlex"] = flex;
    cell->opAttrSetFull(a, {}, undo);
  }
  VxeLine *header(VxeLine *block, int c) { return block->children().front()->children()[size_t(c)]; }
  QRectF cellRect(VxeLine *cell) {
    const RenderBox *b = static_cast<VxeLineUi *>(cell)->blockBox();
    return b ? QRectF(b->localToHost({}), b->size()) : QRectF();
  }
};
