#pragma once
// Helpers of the version-2 grid tests: tables written as line maps, and the check that a step
// is one undo step that a peer replays to the same document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vxdoc/doc.h"
#include "vxdoc/grid2.h"
#include "vxdoc/line.h"
#include "vxdoc/sub_doc.h"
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
  Json table(int rows, int cols, const std::function<Json(int, int)> &cellAttr = {}, Json attr = Json::object()) {
    Json rs = Json::array();
    for (int r = 0; r < rows; ++r) {
      Json cs = Json::array();
      for (int c = 0; c < cols; ++c)
        cs.push_back(cell(std::to_string(r) + "." + std::to_string(c), cellAttr ? cellAttr(r, c) : Json::object()));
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
inline nlohmann::json canon(VxeDoc &doc) { return nlohmann::json::parse(stored(doc).dump()); }

/// The counted flag of every line, in visiting order.
inline std::vector<std::pair<qint64, bool>> countedFlags(const VxeDoc &doc) {
  std::vector<std::pair<qint64, bool>> out;
  doc.root()->lineVisit([&](VxeLine *l) {
    out.emplace_back(l->uid, l->textCounted());
    return true;
  });
  return out;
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
inline VxeLine *block(VxeDoc &doc) { return doc.root()->children()[1]; }
inline VxeLine *cellAt(VxeLine *table, int r, int c) { return grid2TableCellAt(table, r, c); }
