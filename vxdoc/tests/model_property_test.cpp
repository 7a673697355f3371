// Random edits, undos and redos on a generated note: what the document keeps alongside its tree
// (position index, uid maps, heading, comment and tag lists) always equals a fresh computation,
// the replay twin loaded from the issued records equals the document, and undo and redo cycles
// make no new line objects.
#include <gtest/gtest.h>

#include <random>

#include "vxdoc/tests/op_test_util.h"

namespace {

struct Rng {
  std::mt19937 gen;
  int below(int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(gen); }
};

// A note of nested paragraphs and lists with bold runs, inline items, headings, comments and
// floating objects.
Json generatedNote(Rng &rng, int lines) {
  qint64 uid = 1;
  int made = 0;
  std::function<Json(int)> line = [&](int depth) {
    Json c = Json::array({"word " + std::to_string(made)});
    if (rng.below(3) == 0)
      c.push_back({{"ty", "fb"}, {"v", "b"}}), c.push_back("bold"), c.push_back({{"ty", "fb"}, {"v", ""}});
    if (rng.below(5) == 0) c.push_back({{"ty", "im"}, {"itype", "chk"}, {"vv", 0}});
    Json a = {{"p", rng.below(4) ? 1 : 0}};
    if (rng.below(8) == 0) a["toc"] = 1 + rng.below(3);
    if (rng.below(10) == 0) a["cls"] = Json::array({"tag"});
    if (rng.below(6) == 0) a["t"] = "num";
    Json j = {{"u", ++uid}, {"a", a}, {"c", c}};
    if (rng.below(12) == 0) j["cmts"] = Json::array({{{"u", ++uid}, {"c", {"note"}}}});
    if (rng.below(15) == 0)
      j["widgets"] =
          Json::array({{{"u", ++uid}, {"a", {{"p", 1}, {"widgetType", "rect"}}}, {"c", Json::array()}}});
    ++made;
    if (depth < 3 && made < lines && rng.below(3) == 0) {
      Json kids = Json::array();
      for (int n = 1 + rng.below(3); n > 0 && made < lines; --n) kids.push_back(line(depth + 1));
      j["l"] = kids;
    }
    return j;
  };
  Json kids = Json::array();
  while (made < lines) kids.push_back(line(0));
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", kids}};
}

// One random user step made of records, at a random place found as a click finds it.
void randomStep(VxeDoc &doc, Rng &rng) {
  int total = doc.totalLength();
  std::optional<LinePos> at = doc.lineByPos(rng.below(total + 1));
  ASSERT_TRUE(at);
  VxeLine *l = at->line;
  const std::vector<qint64> &ids = l->ids();
  qint64 cid = at->offset < qint64(ids.size()) ? ids[at->offset] : -1;
  qint64 step = doc.genUndoUid();
  CharOp op;
  switch (rng.below(8)) {
    case 0:
    case 1:
      op = CharOp::add(0, l->uid, cid, Content{CNode("x")}, std::nullopt, true);
      break;
    case 2:
      if (at->offset == 0) return;
      op = CharOp::del(0, l->uid, cid, 1);
      break;
    case 3:
      op = CharOp::sepLine(0, {}, cid, l->uid);
      break;
    case 4:
      if (l->parentIndex() < 0) return;
      op = CharOp::upLine(0, l->uid, -1, {});
      break;
    case 5:
      if (l->parentIndex() < 0 || doc.root()->childrenCount() < 3) return;
      op = CharOp::delLine(0, l->uid, rng.below(2) == 0);
      break;
    case 6:
      // A floating object comes or goes (records of their own, and a snapshot entry).
      if (l->parentIndex() < 0) return;
      if (l->side().widgets && !l->side().widgets->empty() && rng.below(2))
        l->widgetRemove(at->offset, l->side().widgets->front());
      else
        l->widgetGen(at->offset, step);
      doc.redoList.clear();
      return;
    default:
      op = CharOp::attrSet(0, l->uid, -1, rng.below(2) ? LineAttr::toc : LineAttr::f, rng.below(2) ? 1 : -1);
      break;
  }
  try {
    doc.charOpDo(OpFrom::local(), op, at->offset, step);
    doc.redoList.clear();  // as the editor does after a new step
  } catch (const std::runtime_error &) {
    // A step the record refuses (nothing before the line to join into, say) changes nothing.
  }
}

TEST(ModelProperty, RandomEditsUndosAndRedosKeepEverythingDerivedTrue) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Rng rng{std::mt19937(seed)};
    VxeDoc doc;
    doc.initRoot(generatedNote(rng, 60 + int(seed) * 10), false);
    for (int i = 0; i < 120; ++i) {
      int what = rng.below(10);
      if (what < 6)
        randomStep(doc, rng);
      else if (what < 8)
        doc.actUndoCont(0);
      else
        doc.actRedoCont(0);
      ASSERT_EQ(doc.derivedCheck(), QString()) << "seed " << seed << " step " << i;
    }
    EXPECT_FALSE(doc.testCheck()) << "seed " << seed;
  }
}

TEST(ModelProperty, UndoAndRedoCyclesMakeNoNewLineObjects) {
  Rng rng{std::mt19937(5)};
  VxeDoc doc;
  doc.initRoot(generatedNote(rng, 80), false);
  for (int i = 0; i < 60; ++i) randomStep(doc, rng);
  while (doc.actUndoCont(0)) {
  }
  size_t arena = doc.lineArenaSize();
  for (int cycle = 0; cycle < 3; ++cycle) {
    while (doc.actRedoCont(0)) {
    }
    while (doc.actUndoCont(0)) {
    }
    EXPECT_EQ(doc.lineArenaSize(), arena) << "cycle " << cycle;
  }
  EXPECT_EQ(doc.derivedCheck(), QString());
}

}  // namespace
