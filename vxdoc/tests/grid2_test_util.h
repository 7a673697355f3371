#pragma once
// Helpers of the version-2 grid tests: tables written as line maps, and the check that a step
// is one undo step that a peer replays to the same document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vxdoc/blocks/grid2.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/tests/op_test_util.h"

/// Builds line maps with fresh uids.
class GridMaker {
 public:
  Json line(const std::string &text, Json attr = Json::object(), Json children = Json()) {
    Json m{{"u", ++uid_}, {"a", std::move(attr)}, {"c", {text}}};
    if (!children.is_null()) m["l"] = std::move(children);
    return m;
  }
  /// A cell holding one line with `text`.
  Json cell(const std::string &text, Json attr = Json::object()) {
    attr["gridTy"] = "c";
    attr["doc"] = "num";
    return line("c", std::move(attr), Json::array({line(text)}));
  }
  /// A table of rows x cols cells named "r.c"; `cellAttr(r, c)` adds attributes to a cell.
  Json table(int rows, int cols, const std::function<Json(int, int)> &cellAttr = {},
             Json attr = Json::object()) {
    Json rs = Json::array();
    for (int r = 0; r < rows; ++r) {
      Json cs = Json::array();
      for (int c = 0; c < cols; ++c)
        cs.push_back(
            cell(std::to_string(r) + "." + std::to_string(c), cellAttr ? cellAttr(r, c) : Json::object()));
      rs.push_back(line("r", {{"gridTy", "r"}}, cs));
    }
    attr["gridTy"] = "t";
    return line("", std::move(attr), rs);
  }
  /// A table that is a block line.
  Json blockTable(int rows, int cols, const std::function<Json(int, int)> &cellAttr = {},
                  Json attr = Json::object()) {
    attr["blk"] = "grid2";
    if (!attr.contains("cellW")) attr["cellW"] = 300;
    return table(rows, cols, cellAttr, std::move(attr));
  }
  /// A root holding "before", the given lines and "after".
  Json root(std::vector<Json> lines) {
    Json l = Json::array({line("before")});
    for (Json &x : lines) l.push_back(std::move(x));
    l.push_back(line("after"));
    return Json{{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", l}};
  }

 private:
  qint64 uid_ = 1;
};

inline std::unique_ptr<VxeDoc> docOf(const Json &root) {
  auto doc = std::make_unique<VxeDoc>();
  doc->initRoot(root, false);
  return doc;
}

/// The stored form with the attributes in key order: undo may put an attribute back at the end
/// of the map, and the order means nothing.
inline nlohmann::json canon(VxeDoc &doc) {
  return nlohmann::json::parse(stored(doc).dump());
}

/// The counted flag of every line, in visiting order.
inline std::vector<std::pair<qint64, bool>> countedFlags(const VxeDoc &doc) {
  std::vector<std::pair<qint64, bool>> out;
  doc.root()->lineVisit([&](VxeLine *l) {
    out.emplace_back(l->uid, l->textCounted());
    return true;
  });
  return out;
}

/// A table nested `depth` deep, each table of two rows and one column whose top cell covers
/// the one below it (a vertical merge of 2); the next table sits in the covered cell at the
/// odd levels and in the top cell at the even ones, so that tables lie in covered cells of
/// tables that lie in shown cells, down the whole chain.
inline Json coveredChain(GridMaker &m, int depth) {
  Json inner = m.line("end");
  for (int level = depth; level >= 1; --level) {
    bool inCovered = level % 2 == 1;
    Json rows = Json::array();
    for (int r = 0; r < 2; ++r) {
      Json cellAttr{{"gridTy", "c"}, {"doc", "num"}};
      if (r == 0) cellAttr["mergeV"] = 2;
      Json content =
          (r == 1) == inCovered ? std::move(inner) : m.line(std::to_string(level) + "." + std::to_string(r));
      rows.push_back(
          m.line("r", {{"gridTy", "r"}}, Json::array({m.line("c", cellAttr, Json::array({content}))})));
    }
    inner = m.line("", {{"gridTy", "t"}, {"blk", "grid2"}, {"cellW", 300}}, rows);
  }
  return inner;
}

/// The lines whose counted flag differs from the rule, worked out apart from the preparation:
/// no node of a structure below a block takes positions, nor anything inside a cell that a
/// vertical merge of a cell above it covers. Empty when none.
inline std::vector<qint64> countedAgainstRule(const VxeDoc &doc) {
  auto ty = [](const VxeLine *l) {
    const Json *t = l ? l->attrFind("gridTy") : nullptr;
    return t && t->is_string() ? t->get<std::string>() : std::string();
  };
  auto covered = [&](const VxeLine *cell) {
    const VxeLine *row = cell->parent(), *table = row ? row->parent() : nullptr;
    if (ty(cell) != "c" || ty(row) != "r" || ty(table) != "t") return false;
    int r = row->parentIndex(), c = cell->parentIndex();
    for (int i = 0; i < r; ++i) {
      const VxeLine *above = table->children()[i];
      if (c >= above->childrenCount()) continue;
      qint64 v = above->children()[c]->attrGetInt(LineAttr::mergeV);
      if (v > 1 && i + v > r && i + v <= table->childrenCount()) return true;
    }
    return false;
  };
  std::vector<qint64> wrong;
  doc.root()->lineVisit([&](VxeLine *l) {
    bool structure = !ty(l).empty() && !l->attrFind("blk") && !ty(l->parent()).empty();
    bool inCovered = false;
    for (const VxeLine *x = l; x && !inCovered; x = x->parent()) inCovered = covered(x);
    if (l != doc.root() && l->textCounted() != (!structure && !inCovered)) wrong.push_back(l->uid);
    return true;
  });
  return wrong;
}

/// The peer (the replay twin) and a fresh load of the saved note agree with the document, and
/// the position index with a fresh computation.
inline void expectPeerSame(VxeDoc &doc) {
  ASSERT_TRUE(doc.replayTwin()) << "no replay twin";
  EXPECT_FALSE(doc.testCheck());
  EXPECT_EQ(canon(doc), canon(*doc.replayTwin()));
  EXPECT_EQ(countedFlags(doc), countedFlags(*doc.replayTwin()));
  VxeDoc reloaded;
  reloaded.initRoot(doc.jsonGetRoot(true), false);
  EXPECT_EQ(countedFlags(doc), countedFlags(reloaded)) << "counted flags differ from a reload";
  EXPECT_EQ(doc.derivedCheck(), QString());
}

/// Runs a step, checks it with a peer, undoes it in one step and redoes it.
inline void expectOneStep(VxeDoc &doc, const std::function<void()> &step) {
  if (!doc.replayTwin()) doc.testInit();
  nlohmann::json before = canon(doc);
  auto flagsBefore = countedFlags(doc);
  step();
  expectPeerSame(doc);
  nlohmann::json after = canon(doc);
  auto flagsAfter = countedFlags(doc);
  ASSERT_TRUE(doc.actUndoCont({}));
  EXPECT_EQ(canon(doc), before) << "one undo does not restore the document";
  EXPECT_EQ(countedFlags(doc), flagsBefore);
  expectPeerSame(doc);
  ASSERT_TRUE(doc.actRedoCont({}));
  EXPECT_EQ(canon(doc), after) << "redo does not give the step back";
  EXPECT_EQ(countedFlags(doc), flagsAfter);
  expectPeerSame(doc);
}

/// The block line of a root made by GridMaker::root with one block (the line after "before").
inline VxeLine *block(VxeDoc &doc) {
  return doc.root()->children()[1];
}
inline VxeLine *cellAt(VxeLine *table, int r, int c) {
  return grid2TableCellAt(table, r, c);
}
