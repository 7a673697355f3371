// Boxes, code and icon boxes, multi-stage blocks, mind maps and the legacy box and multi-stage
// lines: each change is one undo step that a peer replays.
#include <gtest/gtest.h>

#include "vxdoc/blocks/block_setup.h"
#include "vxdoc/blocks/grid2.h"
#include "vxdoc/tests/grid1_test_util.h"

namespace {

std::unique_ptr<VxeDoc> lineDoc(GridMaker &m, const char *text = "x") {
  return docOf(m.root({m.line(text)}));
}

// The attributes of `line` named in `expected` have those values.
void expectAttrs(const VxeLine *line, const Json &expected) {
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    const LineAttr &a = LineAttr::fromStr(it.key());
    Json v = line->attr().contains(it.key()) ? line->attr()[it.key()] : *a.defaultValue;
    EXPECT_EQ(v, it.value()) << it.key();
  }
}

const Json kFrame = {{"blockBdTy", 1},     {"blockFillTy", 1}, {"blockBdTyDark", 1}, {"blockFillTyDark", 1},
                     {"blockBdRadius", 5}, {"cellH", 10},      {"cellPadT", 10},     {"cellPadB", 10},
                     {"cellPadL", 10},     {"cellPadR", 10},   {"pshow", false}};

TEST(BlockSetup, BoxAndCodeBoxWrapTheLine) {
  struct Case {
    const char *name;
    std::function<VxeLine *(VxeLine *)> make;
    bool answersBlock;
    Json attrs;
  } cases[] = {
      {"box", [](VxeLine *x) { return boxSet(x, 1); }, true, {{"cellW", 300}}},
      {"code box", [](VxeLine *x) { return codeBoxSet(x, 1); }, false, {{"cellW", 700}, {"code", "_auto"}}},
      {"code box in a language",
       [](VxeLine *x) { return codeBoxSet(x, 1, "cpp"); },
       false,
       {{"code", "cpp"}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    GridMaker m;
    auto doc = lineDoc(m);
    VxeLine *x = doc->root()->children()[1];
    VxeLine *answer = nullptr;
    expectOneStep(*doc, [&] { answer = k.make(x); });
    VxeLine *b = block(*doc);
    EXPECT_EQ(answer, k.answersBlock ? b : x);
    EXPECT_EQ(b->attrGetStr(LineAttr::blk), "grid2");
    EXPECT_EQ(x->parent(), b);
    expectAttrs(b, kFrame);
    expectAttrs(b, k.attrs);
  }
}

TEST(BlockSetup, IconBoxPutsTheIconLeftOfTheLine) {
  GridMaker m;
  auto doc = lineDoc(m, "t");
  VxeLine *t = doc->root()->children()[1];
  VxeLine *icon = nullptr;
  expectOneStep(*doc, [&] { icon = iconBoxSet(t, 1); });
  VxeLine *b = block(*doc);
  EXPECT_EQ(grid2Type(b), GridCellType::v);
  expectAttrs(b, {{"cellW", 600}, {"cellH", 50}, {"blockBdTy", 1}, {"blockFillTy", 1}});
  ASSERT_EQ(b->childrenCount(), 2);
  VxeLine *left = b->first(), *right = b->last();
  ASSERT_EQ(left->childrenCount(), 1);
  EXPECT_EQ(left->first(), icon);
  ASSERT_EQ(right->childrenCount(), 1);
  EXPECT_EQ(right->first(), t);
  EXPECT_EQ(left->attrGetStr(LineAttr::va), "c");
  EXPECT_EQ(right->attrGetStr(LineAttr::va), "c");
  EXPECT_EQ(icon->attrGetStr(LineAttr::ha), "c");
  ASSERT_EQ(icon->length(), 1);
  EXPECT_EQ(icon->content().front().map().value("id", ""), "f.report");
}

TEST(BlockSetup, MultiStageIsATableOfTwoColumns) {
  GridMaker m;
  auto doc = lineDoc(m);
  VxeLine *x = doc->root()->children()[1];
  VxeLine *answer = nullptr;
  expectOneStep(*doc, [&] { answer = msSet(x, 1); });
  VxeLine *b = block(*doc);
  EXPECT_EQ(answer, x);
  EXPECT_EQ(grid2Type(b), GridCellType::table);
  expectAttrs(b, {{"cellW", 800}, {"blockBdTy", 0}, {"gridSepV", true}, {"gridSepLastH", false}});
  ASSERT_EQ(b->childrenCount(), 1);
  EXPECT_EQ(b->first()->childrenCount(), 2);
  EXPECT_EQ(b->first()->first()->first(), x);
}

TEST(BlockSetup, FillTypeGivesACustomFillItsDefaultColour) {
  struct Case {
    int type;
    bool dark;
    Json before;
    Json expected;
  } cases[] = {
      {2, false, Json::object(), {{"blockFillTy", 2}, {"blockFillCr", "#FFE3F2FD"}}},
      {2, true, Json::object(), {{"blockFillTyDark", 2}, {"blockFillCrDark", "#FF4C4A88"}}},
      {2, false, {{"blockFillCr", "#FF112233"}}, {{"blockFillTy", 2}, {"blockFillCr", "#FF112233"}}},
      {1, false, Json::object(), {{"blockFillTy", 1}, {"blockFillCr", ""}}},
  };
  for (const Case &k : cases) {
    GridMaker m;
    Json a = k.before;
    a["blk"] = "grid2";
    a["gridTy"] = "c";
    auto doc = docOf(m.root({m.line("", a, Json::array({m.line("x")}))}));
    expectOneStep(*doc, [&] { opGridFillType(block(*doc), k.type, k.dark); });
    expectAttrs(block(*doc), k.expected);
  }
}

// Three nested legacy boxes around a line.
std::unique_ptr<VxeDoc> nestedBoxes(GridMaker &m) {
  Json box = {{"doc", "num"}, {"cellW", 300}};
  Json inner = m.line("", box, Json::array({m.line("x")}));
  Json mid = m.line("", box, Json::array({inner}));
  auto doc = docOf(m.root({m.line("", box, Json::array({mid}))}));
  for (VxeLine *b = block(*doc); b->first(); b = b->first()) legacyKindSet(b, "box");
  return doc;
}

TEST(BlockSetup, LegacyBoxLookups) {
  GridMaker m;
  auto doc = nestedBoxes(m);
  VxeLine *outer = block(*doc);
  VxeLine *inner = outer->first()->first();
  VxeLine *x = inner->first();
  EXPECT_EQ(boxLevel(x), 4);
  EXPECT_EQ(boxLevel(inner), 3);
  EXPECT_EQ(boxLevel(doc->root()->first()), 1);
  EXPECT_EQ(boxGetRoot(x), inner);
  EXPECT_EQ(boxGetRoot(doc->root()->first()), nullptr);
}

TEST(BlockSetup, LegacyBoxOnAndOffAreRecordedSteps) {
  ReplayDiffCatcher twinDiffs;
  GridMaker m;
  Json root = m.root({m.line("x"), m.line("y")});
  auto doc = docOf(root);
  LegacyPeer peer(*doc, docOf(root));
  VxeLine *x = doc->root()->children()[1];
  VxeLine *box = nullptr;
  peer.expectOneStep([&] { box = boxSetLegacy(x, 1, true); });
  EXPECT_EQ(block(*doc), box);
  EXPECT_EQ(box->attrGetStr(LineAttr::blk), "box");
  EXPECT_EQ(box->attrGetStr(LineAttr::doc), "num");
  EXPECT_EQ(box->attrGetInt(LineAttr::cellW), 300);
  EXPECT_EQ(x->parent(), box);
  // Off, on a box of two lines, within the caller's step.
  box->opAddLine(true, 1, doc->genUndoUid());
  qint64 step = doc->genUndoUid();
  peer.expectOneStep([&] { EXPECT_EQ(boxSetLegacy(box, 1, false, true, step), box); });
  EXPECT_EQ(doc->root()->children()[1], x);
  EXPECT_FALSE(box->inTree());
  EXPECT_EQ(doc->root()->childrenCount(), 5);
}

TEST(BlockSetup, LegacyBoxWrapsDirectlyForTheLoadRepair) {
  GridMaker m;
  auto doc = lineDoc(m);
  VxeLine *x = doc->root()->children()[1];
  VxeLine *box = boxSetLegacy(x, {}, true, false);
  EXPECT_TRUE(doc->undoList.empty());
  EXPECT_EQ(block(*doc), box);
  EXPECT_EQ(x->parent(), box);
  EXPECT_EQ(box->attrGetStr(LineAttr::blk), "box");
  EXPECT_EQ(doc->derivedCheck(), QString());
}

TEST(BlockSetup, LegacyMultiStageColumns) {
  ReplayDiffCatcher twinDiffs;
  GridMaker m;
  Json col = {{"doc", "num"}, {"cellW", 300}, {"t", "list"}};
  Json ms = m.line("", Json::object(),
                   Json::array({m.line("col", col, Json::array({m.line("a")})),
                                m.line("col", col, Json::array({m.line("b"), m.line("c")}))}));
  Json root = m.root({ms});
  auto legacyDoc = [&] {
    auto d = docOf(root);
    legacyKindSet(block(*d), "ms");
    msPrepare(block(*d));
    return d;
  };
  auto doc = legacyDoc();
  LegacyPeer peer(*doc, legacyDoc());
  VxeLine *b = block(*doc);
  VxeLine *c0 = b->first(), *c1 = b->last();
  EXPECT_EQ(msGetCol(c0->first()), c0);
  EXPECT_EQ(msGetCol(c0), nullptr);
  EXPECT_FALSE(c0->textCounted());
  EXPECT_TRUE(c0->first()->textCounted());

  // A column added by the legacy command.
  VxeLine *added = nullptr;
  peer.expectOneStep([&] {
    qint64 u = doc->genUndoUid();
    added = b->opAddLine(true, 1, u, LineType::normal, std::nullopt, 1);
    msInit(added, u);
  });
  EXPECT_EQ(added->text(), "col");
  EXPECT_FALSE(added->textCounted());
  EXPECT_EQ(added->attrGetInt(LineAttr::cellW), 300);

  peer.expectOneStep([&] { msSetLegacy(b, 1); });
  EXPECT_FALSE(b->inTree());
  const auto &top = doc->root()->children();
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[1], c0);
  EXPECT_EQ(top[2], added);
  EXPECT_EQ(top[3], c1);
  for (VxeLine *c : {c0, c1}) {
    EXPECT_TRUE(c->textCounted());
    EXPECT_EQ(c->attrGetStr(LineAttr::t), "");
    EXPECT_EQ(c->text(), "col");
  }
  EXPECT_THROW(msSetLegacy(doc->root()->first(), 1), std::runtime_error);
}

TEST(BlockSetup, MindMapToggle) {
  GridMaker m;
  auto doc = lineDoc(m);
  VxeLine *x = doc->root()->children()[1];
  VxeLine *map = nullptr;
  expectOneStep(*doc, [&] { map = mindmapToggle(x, 1); });
  EXPECT_EQ(block(*doc), map);
  EXPECT_EQ(map->attrGetStr(LineAttr::blk), "mindmap");
  EXPECT_EQ(mindmapGetRoot(x), map);
  map->opAddLine(true, 1, doc->genUndoUid());
  VxeLine *answer = nullptr;
  expectOneStep(*doc, [&] { answer = mindmapToggle(x, 1); });
  EXPECT_EQ(answer, doc->root());
  EXPECT_FALSE(map->inTree());
  EXPECT_EQ(doc->root()->children()[1], x);
  EXPECT_EQ(doc->root()->childrenCount(), 4);
  EXPECT_THROW(mindmapSet(x, 1, false), std::runtime_error);
}

}  // namespace
