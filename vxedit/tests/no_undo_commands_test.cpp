// The commands whose change undo leaves alone: folding, a check box's tick, the table and paper
// conversions, the fixed table header, the paper cell nudges, a legacy table's column move and
// the multi-stage columns. A peer and the saved note get the change, the undo and redo lists
// stay as they were, and the note is marked changed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/tests/grid1_test_util.h"
#include "vxdoc/tests/op_test_util.h"
#include "vxedit/tests/commands_fixture.h"

namespace {

using A = VxeAction;

// Line 2 takes the recorded steps the undo and redo lists start with; the others are the lines
// the commands switch.
const char *const kNote = R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
  {"u": 2, "a": {"p": 1}, "c": ["typed"]},
  {"u": 3, "a": {"p": 1, "lc": 0}, "c": ["task"]},
  {"u": 4, "a": {"p": 1}, "c": ["parent"], "l": [{"u": 5, "a": {"p": 1}, "c": ["child"]}]},
  {"u": 6, "a": {"p": 1, "f": 1}, "c": ["folded"], "l": [{"u": 7, "a": {"p": 1}, "c": ["hidden"]}]},
  {"u": 8, "a": {"p": 1}, "c": ["plain"]},
  {"u": 9, "a": {"p": 1, "blk": "paper", "cellW": 300, "cellH": 300}, "c": [""], "l": [
    {"u": 10, "a": {"p": 1, "paperTy": "c", "doc": "num"}, "c": ["c"], "l": [
      {"u": 11, "a": {"p": 1}, "c": ["in"]}]}]}]})";

struct SwitchCase {
  const char *name;
  qint64 caretUid;
  std::vector<VxeAction> commands;  // run in order with the caret at the start of caretUid
  qint64 changedUid;
  const LineAttr *attr;
  Json value;  // what the changed line holds afterwards, in the document and in its stored form
};

// The line's value of the attribute, its default when the map holds none.
Json valueOf(const VxeLine *line, const LineAttr &a) {
  const Json *v = line->attrFind(a.key);
  return v ? *v : a.defaultValue.value_or(Json());
}

// The attribute of the line `uid` in a stored root map; null when the line or the key is absent.
Json storedAttr(const Json &map, qint64 uid, const std::string &key) {
  if (map.value("u", Json()) == uid) return map.contains("a") ? map["a"].value(key, Json()) : Json();
  if (map.contains("l"))
    for (const Json &child : map["l"])
      if (Json v = storedAttr(child, uid, key); !v.is_null()) return v;
  return Json();
}

TEST_F(CommandTest, SwitchesUndoLeavesAloneAreSavedAndSharedWithoutAnUndoEntry) {
  const SwitchCase cases[] = {
      {"checkChange", 3, {A::checkChange}, 3, &LineAttr::lc, 1},
      {"foldable", 4, {A::foldable}, 4, &LineAttr::f, 1},
      {"fold of a folded line", 6, {A::fold}, 6, &LineAttr::f, 0},
      {"fold of a line that cannot fold", 4, {A::fold}, 4, &LineAttr::f, 1},
      {"tableConv", 8, {A::tableConv}, 8, &LineAttr::blk, "tbl"},
      {"tableConv back", 8, {A::tableConv, A::tableConv}, 8, &LineAttr::blk, Json()},
      {"tableFixedHeader", 8, {A::tableConv, A::tableFixedHeader}, 8, &LineAttr::tblFixedHeader, true},
      {"paperConv", 8, {A::paperConv}, 8, &LineAttr::blk, "paper"},
      {"paperConv back", 11, {A::paperConv}, 9, &LineAttr::blk, Json()},
      {"cellRight in a paper cell", 11, {A::cellRight}, 10, &LineAttr::cellPadL, 5},
      {"cellDown in a paper cell", 11, {A::cellDown}, 10, &LineAttr::cellPadT, 5},
  };
  for (const SwitchCase &k : cases) {
    SCOPED_TRACE(k.name);
    make(Json::parse(kNote));
    // One step to undo and one undone step to redo.
    line(2)->opAddObjs(0, Content{CNode("x")}, 0, doc->genUndoUid());
    line(2)->opAddObjs(0, Content{CNode("y")}, 0, doc->genUndoUid());
    ASSERT_TRUE(doc->actUndoCont({}));
    ASSERT_EQ(line(2)->text(), "xtyped");
    const OptInt undoId = doc->undoList.back().uid, redoId = doc->redoList.back().uid;
    const size_t undoCount = doc->undoList.size(), redoCount = doc->redoList.size();
    doc->rootSubDoc()->changeClear();

    caretIn(line(k.caretUid), 0);
    for (VxeAction a : k.commands) EXPECT_TRUE(run(a)) << vxeActionName(a);

    const Json expected = k.value.is_null() ? k.attr->defaultValue.value_or(Json()) : k.value;
    EXPECT_EQ(valueOf(line(k.changedUid), *k.attr), expected);
    EXPECT_EQ(storedAttr(doc->jsonGetRoot(), k.changedUid, std::string(k.attr->key)), k.value)
        << "the saved form";
    EXPECT_TRUE(doc->rootSubDoc()->changeTime.has_value()) << "the note is marked changed";
    expectPeerSame(*doc);
    EXPECT_EQ(doc->undoList.size(), undoCount);
    EXPECT_EQ(doc->redoList.size(), redoCount);
    EXPECT_EQ(doc->undoList.back().uid, undoId);
    EXPECT_EQ(doc->redoList.back().uid, redoId);
    // Undo reaches past the switch to the step before it, and the switch stays.
    ASSERT_TRUE(doc->actUndoCont({}));
    EXPECT_EQ(line(2)->text(), "typed");
    EXPECT_EQ(valueOf(line(k.changedUid), *k.attr), expected);
    expectPeerSame(*doc);
  }
}

// The structure a column change leaves: each child of the block with its children's texts.
std::vector<std::vector<std::string>> columnsOf(const VxeLine *block) {
  std::vector<std::vector<std::string>> out;
  for (const VxeLine *child : block->children()) {
    std::vector<std::string> texts;
    for (const VxeLine *l : child->children())
      texts.push_back(l->children().empty() ? l->text().toStdString() : l->first()->text().toStdString());
    out.push_back(texts);
  }
  return out;
}

// `columnsOf` over the stored form of the block.
std::vector<std::vector<std::string>> storedColumnsOf(const Json &block) {
  std::vector<std::vector<std::string>> out;
  for (const Json &child : block.value("l", Json::array())) {
    std::vector<std::string> texts;
    for (const Json &l : child.value("l", Json::array())) {
      const Json &line = l.contains("l") ? l["l"][0] : l;
      std::string text;
      for (const Json &c : line["c"])
        if (c.is_string()) text += c.get<std::string>();
      texts.push_back(text);
    }
    out.push_back(texts);
  }
  return out;
}

struct ColumnCase {
  const char *name;
  const char *olderKind;  // the block's kind given after the load (a load converts it), or null
  VxeAction command;
  std::function<VxeLine *(VxeLine *block)> caretLine;
  std::vector<std::vector<std::string>> after;  // `columnsOf` the block afterwards
};

TEST_F(CommandTest, ColumnChangesUndoLeavesAloneAreSavedAndSharedWithoutAnUndoEntry) {
  auto firstCellsLine = [](int col) {
    return [col](VxeLine *block) { return block->first()->children()[size_t(col)]->first(); };
  };
  auto msFirstColumnsLine = [](VxeLine *block) { return block->first()->first(); };
  const ColumnCase cases[] = {
      {"cellLeft in a legacy grid",
       nullptr,
       A::cellLeft,
       firstCellsLine(1),
       {{"0.1", "0.0"}, {"1.1", "1.0"}}},
      {"cellRight in a legacy table",
       "tbl",
       A::cellRight,
       firstCellsLine(0),
       {{"0.1", "0.0"}, {"1.1", "1.0"}}},
      {"msColAdd", "ms", A::msColAdd, msFirstColumnsLine, {{"in first"}, {""}, {"in second"}}},
      {"msColDel", "ms", A::msColDel, msFirstColumnsLine, {{"in second"}}},
  };
  for (const ColumnCase &k : cases) {
    SCOPED_TRACE(k.name);
    ReplayDiffCatcher legacyTwin;  // the self-check twin loads an older kind converted
    GridMaker m;
    const bool ms = k.command == A::msColAdd || k.command == A::msColDel;
    Json block = grid1Block(m, 2, 2);
    if (ms) {
      auto column = [&](const char *text) {
        return m.line("col", {{"doc", "doc"}, {"cellW", 300}}, Json::array({m.line(text)}));
      };
      block = m.line("", {{"p", 1}}, Json::array({column("in first"), column("in second")}));
    }
    const Json root = m.root({block});
    make(root);
    auto peerDoc = std::make_unique<VxeDoc>();
    peerDoc->initRoot(root, false);
    if (k.olderKind) {
      legacyKindSet(doc->root()->children()[1], k.olderKind);
      legacyKindSet(peerDoc->root()->children()[1], k.olderKind);
    }
    LegacyPeer peer(*doc, std::move(peerDoc));
    VxeLine *b = doc->root()->children()[1];
    VxeLine *typed = doc->root()->first();
    // One step to undo and one undone step to redo.
    typed->opAddObjs(0, Content{CNode("x")}, 0, doc->genUndoUid());
    typed->opAddObjs(0, Content{CNode("y")}, 0, doc->genUndoUid());
    ASSERT_TRUE(doc->actUndoCont({}));
    ASSERT_EQ(typed->text(), "xbefore");
    const size_t undoCount = doc->undoList.size(), redoCount = doc->redoList.size();
    const OptInt undoId = doc->undoList.back().uid;
    doc->rootSubDoc()->changeClear();

    caretIn(k.caretLine(b), 0);
    EXPECT_TRUE(run(k.command));

    EXPECT_EQ(columnsOf(b), k.after);
    EXPECT_TRUE(doc->rootSubDoc()->changeTime.has_value()) << "the note is marked changed";
    peer.expectSame();
    EXPECT_EQ(doc->undoList.size(), undoCount);
    EXPECT_EQ(doc->redoList.size(), redoCount);
    EXPECT_EQ(doc->undoList.back().uid, undoId);
    EXPECT_EQ(storedColumnsOf(doc->jsonGetRoot()["l"][1]), k.after) << "the saved form";
    // Undo reaches past the change to the step before it, and the change stays.
    ASSERT_TRUE(doc->actUndoCont({}));
    EXPECT_EQ(typed->text(), "before");
    EXPECT_EQ(columnsOf(b), k.after);
    peer.expectSame();
    TearDown();  // the document goes while its twin's differences are still caught
  }
}

TEST_F(CommandTest, LegacyTableWidthKeysAreSavedAndSharedWithoutAnUndoEntry) {
  ReplayDiffCatcher legacyTwin;  // the self-check twin loads the legacy table converted
  GridMaker m;
  const Json root = m.root({grid1Block(m, 2, 2, [](int r, int) {
    return Json{{"cellW", r == 0 ? 60 : 0}};
  })});
  make(root);
  auto peerDoc = std::make_unique<VxeDoc>();
  peerDoc->initRoot(root, false);
  legacyKindSet(doc->root()->children()[1], "tbl");
  legacyKindSet(peerDoc->root()->children()[1], "tbl");
  LegacyPeer peer(*doc, std::move(peerDoc));
  VxeLine *table = doc->root()->children()[1];
  VxeLine *header = table->first()->children()[1];
  const size_t undoCount = doc->undoList.size();
  doc->rootSubDoc()->changeClear();
  caretIn(table->children()[1]->children()[1]->first(), 0);
  for (bool wider : {true, true, false}) {
    EXPECT_TRUE(controller->handleKey(
        VxeKeyEvent{.key = wider ? VxeKeys::arrowRight : VxeKeys::arrowLeft, .alt = true, .shift = true}));
  }
  EXPECT_EQ(header->attrGetInt(LineAttr::cellW), 80);
  EXPECT_EQ(storedAttr(doc->jsonGetRoot(), header->uid, "cellW"), 80) << "the saved form";
  EXPECT_TRUE(doc->rootSubDoc()->changeTime.has_value()) << "the note is marked changed";
  peer.expectSame();
  EXPECT_EQ(doc->undoList.size(), undoCount);
  TearDown();  // the document goes while its twin's differences are still caught
}

}  // namespace
