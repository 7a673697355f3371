#pragma once
// Version-1 grids and legacy tables written as line maps, for the block tests.
#include <functional>
#include <string>
#include <vector>

#include "vxdoc/tests/grid2_test_util.h"

/// A version-1 cell: placeholder "c", a group parent, holding one line per text.
inline Json grid1Cell(GridMaker &m, const std::vector<std::string> &texts, Json attr = Json::object()) {
  attr["doc"] = "num";
  attr["p"] = 1;
  Json lines = Json::array();
  for (const std::string &t : texts) lines.push_back(m.line(t));
  return m.line("c", std::move(attr), lines);
}

/// A version-1 grid block of rows x cols cells named "r.c" (`cellAttr` adds attributes), with an
/// optional caption "cap".
inline Json grid1Block(GridMaker &m, int rows, int cols, const std::function<Json(int, int)> &cellAttr = {},
                       bool caption = false, Json attr = Json::object()) {
  Json rs = Json::array();
  for (int r = 0; r < rows; ++r) {
    Json cs = Json::array();
    for (int c = 0; c < cols; ++c)
      cs.push_back(grid1Cell(m, {std::to_string(r) + "." + std::to_string(c)},
                             cellAttr ? cellAttr(r, c) : Json::object()));
    rs.push_back(m.line("r", {{"p", 1}}, cs));
  }
  if (caption) rs.push_back(m.line("cap", {{"p", 1}}));
  attr["blk"] = "grid";
  if (!attr.contains("cellW")) attr["cellW"] = 300;
  return m.line("", std::move(attr), rs);
}

/// The texts of a line's children joined by "|".
inline std::string linesText(const VxeLine *cell) {
  std::string out;
  for (const VxeLine *l : cell->children()) out += (out.empty() ? "" : "|") + l->text().toStdString();
  return out;
}

/// Per row, the texts of its cells.
inline std::vector<std::vector<std::string>> gridTexts(const VxeLine *block) {
  std::vector<std::vector<std::string>> out;
  for (const VxeLine *row : block->children()) {
    if (row->childrenCount() == 0) continue;
    std::vector<std::string> cells;
    for (const VxeLine *c : row->children()) cells.push_back(linesText(c));
    out.push_back(cells);
  }
  return out;
}

/// Gives a loaded line a block kind of older notes directly: loading such a line would convert
/// it, and the tests look at the older form itself.
inline void legacyKindSet(VxeLine *line, const char *kind) {
  line->attrSetValue(LineAttr::blk, kind);
}

/// A peer of a document that holds legacy block kinds. The self-check twin cannot stand in for
/// it, since it loads those kinds converted (hold a `ReplayDiffCatcher` for its differences,
/// declared before the documents): this peer is built the same way as the document and replays
/// every record the document applies.
class LegacyPeer {
 public:
  LegacyPeer(VxeDoc &doc, std::unique_ptr<VxeDoc> peer) : doc_(doc), peer_(std::move(peer)) {
    auto recorder = std::make_unique<Recorder>();
    recorder_ = recorder.get();
    doc.observerAdd(std::move(recorder));
  }
  /// The records applied since the last call, replayed: the peer equals the document.
  void expectSame() {
    for (CharOp &op : recorder_->ops) peer_->charOpDo(OpFrom::peer(1), op, 1, {});
    recorder_->ops.clear();
    EXPECT_EQ(canon(doc_), canon(*peer_));
    EXPECT_EQ(countedFlags(doc_), countedFlags(*peer_));
    EXPECT_EQ(doc_.derivedCheck(), QString());
  }
  /// As `expectOneStep`, with this peer in place of the twin and the reload.
  void expectOneStep(const std::function<void()> &step) {
    expectSame();
    nlohmann::json before = canon(doc_);
    auto flagsBefore = countedFlags(doc_);
    step();
    expectSame();
    nlohmann::json after = canon(doc_);
    auto flagsAfter = countedFlags(doc_);
    ASSERT_TRUE(doc_.actUndoCont({}));
    EXPECT_EQ(canon(doc_), before) << "one undo does not restore the document";
    EXPECT_EQ(countedFlags(doc_), flagsBefore);
    expectSame();
    ASSERT_TRUE(doc_.actRedoCont({}));
    EXPECT_EQ(canon(doc_), after) << "redo does not give the step back";
    EXPECT_EQ(countedFlags(doc_), flagsAfter);
    expectSame();
  }

 private:
  struct Recorder : DocObserver {
    std::vector<CharOp> ops;
    void recordApplied(const CharOp &op, bool) override { ops.push_back(op); }
  };
  VxeDoc &doc_;
  std::unique_ptr<VxeDoc> peer_;
  Recorder *recorder_ = nullptr;
};
