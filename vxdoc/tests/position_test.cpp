// Walk order, neighbours, levels and document positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

VxeLine *add(VxeLine *parent, const char *text, bool para = true) {
  VxeLine *l = parent->lineAdd(para);
  l->contentReplace(Content{CNode(QString::fromUtf8(text))});
  l->charIdListAutoFill(l->length());
  return l;
}

VxeLine *structural(VxeLine *parent) {
  VxeLine *l = parent->lineAdd(true);
  l->contentReplace(Content{CNode(QString("r"))});
  l->setTextCounted(false);
  return l;
}

void expectPos(const VxeDoc &doc, int pos, const VxeLine *line, qint64 idx, qint64 offset) {
  std::optional<LinePos> p = doc.lineByPos(pos);
  ASSERT_TRUE(p) << pos;
  EXPECT_EQ(p->line, line) << pos;
  EXPECT_EQ(p->lineIdx, idx) << pos;
  EXPECT_EQ(p->offset, offset) << pos;
}

TEST(Positions, TwoEmptyLines) {
  VxeDoc doc;
  VxeLine *a = add(doc.root(), ""), *b = add(doc.root(), "");
  EXPECT_EQ(doc.totalLength(), 1);
  EXPECT_EQ(a->docOffset(), 0);
  EXPECT_EQ(b->docOffset(), 1);
  expectPos(doc, 0, a, 0, 0);
  expectPos(doc, 1, b, 1, 0);
  EXPECT_FALSE(doc.lineByPos(2));
  EXPECT_EQ(VxeDoc().totalLength(), -1);
}

TEST(Positions, ChildrenAndFolding) {
  VxeDoc doc;
  VxeLine *line = add(doc.root(), "abc");
  VxeLine *child = add(line, "de");
  VxeLine *next = add(doc.root(), "z");
  EXPECT_EQ(line->totalLength(), 6);
  EXPECT_EQ(child->docOffset(), 4);
  expectPos(doc, 3, line, 0, 3);
  expectPos(doc, 4, child, 1, 0);
  line->attrSetInt(LineAttr::f, 1);
  EXPECT_EQ(line->totalLength(), 3);
  expectPos(doc, 4, next, 1, 0);
  EXPECT_EQ(next->docOffset(), 4);
}

TEST(Positions, StructuralLinesOfABlock) {
  VxeDoc doc;
  VxeLine *before = add(doc.root(), "ab");
  VxeLine *table = structural(doc.root());
  VxeLine *row = structural(table);
  VxeLine *x1 = add(structural(row), "x");
  VxeLine *x2 = add(structural(row), "x");
  EXPECT_EQ(table->totalLength(), 3);
  EXPECT_EQ(x1->docOffset(), 3);
  EXPECT_EQ(x2->docOffset(), 5);
  expectPos(doc, 3, x1, 4, 0);
  expectPos(doc, 5, x2, 6, 0);
  expectPos(doc, 2, before, 0, 2);
  EXPECT_FALSE(doc.lineByPos(7));
}

// A folded line without text of its own used to keep a break that no walk reaches, so the
// lines after it were found one position later than their offsets said.
TEST(Positions, FoldedBlockTakesNoPositions) {
  VxeDoc doc;
  add(doc.root(), "ab");
  VxeLine *table = structural(doc.root());
  add(structural(structural(table)), "x");
  VxeLine *after = add(doc.root(), "z");
  table->attrSetInt(LineAttr::f, 1);
  EXPECT_EQ(table->totalLength(), -1);
  EXPECT_EQ(after->docOffset(), 3);
  expectPos(doc, 3, after, 2, 0);
  EXPECT_EQ(doc.totalLength(), 4);
}

TEST(Positions, SurrogatePairsCountTwo) {
  VxeDoc doc;
  VxeLine *a = add(doc.root(), "a\xF0\x9F\x98\x80");
  VxeLine *b = add(doc.root(), "b");
  EXPECT_EQ(a->length(), 3);
  EXPECT_EQ(a->ids().size(), 3u);
  EXPECT_EQ(b->docOffset(), 4);
  expectPos(doc, 4, b, 1, 0);
}

TEST(Walk, VisitorRefusal) {
  VxeDoc doc;
  VxeLine *a = add(doc.root(), "a");
  add(a, "a1");
  add(doc.root(), "b");
  for (bool visitAll : {false, true}) {
    QStringList seen;
    doc.root()->lineVisit(
        [&](VxeLine *l) {
          seen << l->text();
          return l != a;
        },
        {.visitAll = visitAll});
    EXPECT_EQ(seen, visitAll ? QStringList({"a", "b"}) : QStringList({"a"}));
  }
}

// The order of the walk: children before a description line (which a line without children
// does not lead to), an extra sub-document's root skipped but its lines visited, folded lines
// entered unless skipped, a refused line's subtree skipped or the walk ended, and children a
// visitor adds to the line it visits walked too.
TEST(Walk, Order) {
  VxeDoc doc;
  VxeLine *a = add(doc.root(), "a");
  add(add(a, "a1"), "a11");
  add(a, "a2");
  auto caption = [](VxeLine *l, const char *text) {
    l->lineAdd(true, {}, LineType::desc)->contentReplace(Content{CNode(text)});
  };
  caption(a, "ad");
  VxeLine *b = add(doc.root(), "b");
  caption(b, "bd");
  VxeLine *c = add(doc.root(), "c");
  add(c, "c1");
  c->attrSetInt(LineAttr::f, 1);
  doc.subDocAdd(doc.root(),
                Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "c": ["s1"]}]})"), false);
  auto walk = [&](const VisitOpt &opt, const std::function<bool(VxeLine *)> &also = {}) {
    QStringList seen;
    doc.root()->lineVisit(
        [&](VxeLine *l) {
          seen << l->text();
          return also ? also(l) : true;
        },
        opt);
    return seen.join(' ');
  };
  EXPECT_EQ(walk({}), "a a1 a11 a2 ad b c c1 s1");
  EXPECT_EQ(walk({.foldingSkip = true}), "a a1 a11 a2 ad b c s1");
  auto refuseA = [&](VxeLine *l) { return l != a; };
  EXPECT_EQ(walk({}, refuseA), "a");
  EXPECT_EQ(walk({.visitAll = true}, refuseA), "a b c c1 s1");
  auto grow = [&](VxeLine *l) {
    if (l == b && b->children().empty()) add(b, "new");
    return true;
  };
  EXPECT_EQ(walk({}, grow), "a a1 a11 a2 ad b new bd c c1 s1");
}

// A description line with children of its own used to start as far on as those children took.
TEST(Positions, DescriptionLineWithChildren) {
  VxeDoc doc;
  VxeLine *table = add(doc.root(), "t");
  add(table, "row");
  VxeLine *caption = table->lineAdd(true, {}, LineType::desc);
  caption->contentReplace(Content{CNode("cap")});
  caption->charIdListAutoFill(3);
  VxeLine *under = add(caption, "e");
  VxeLine *after = add(doc.root(), "z");
  EXPECT_EQ(caption->docOffset(), 6);
  EXPECT_EQ(under->docOffset(), 10);
  EXPECT_EQ(after->docOffset(), 12);
  expectPos(doc, 6, caption, 2, 0);
  expectPos(doc, 10, under, 3, 0);
  expectPos(doc, 12, after, 4, 0);
}

// A description line of a line without children is not walked, so it used to hold positions
// that no walk reached and push the lines after it out of reach.
TEST(Positions, DescriptionLineOfALineWithoutChildrenTakesNoPositions) {
  VxeDoc doc;
  VxeLine *lone = add(doc.root(), "a");
  lone->lineAdd(true, {}, LineType::desc)->contentReplace(Content{CNode("cap")});
  VxeLine *after = add(doc.root(), "b");
  EXPECT_EQ(lone->totalLength(), 1);
  EXPECT_EQ(after->docOffset(), 2);
  expectPos(doc, 2, after, 1, 0);
  EXPECT_FALSE(doc.lineByPos(4));
}

TEST(Walk, DescriptionLines) {
  VxeDoc doc;
  VxeLine *table = add(doc.root(), "t");
  VxeLine *row = add(table, "row");
  VxeLine *caption = table->lineAdd(true, {}, LineType::desc);
  VxeLine *after = add(doc.root(), "after");
  EXPECT_EQ(row->lineNext(), caption);
  EXPECT_EQ(caption->lineNext(), after);
  QStringList seen;
  doc.root()->lineVisit([&](VxeLine *l) {
    seen << l->text();
    return true;
  });
  EXPECT_EQ(seen, QStringList({"t", "row", "", "after"}));

  VxeLine *lone = add(doc.root(), "lone");
  lone->lineAdd(true, {}, LineType::desc);
  seen.clear();
  lone->lineVisit([&](VxeLine *l) {
    seen << l->text();
    return true;
  });
  EXPECT_EQ(seen, QStringList({"lone"}));
}

TEST(Walk, NeighboursAndLevels) {
  VxeDoc doc;
  VxeLine *plain = add(doc.root(), "p", false);
  VxeLine *underPlain = add(plain, "c");
  VxeLine *para = add(doc.root(), "q");
  VxeLine *underPara = add(para, "d");
  VxeLine *deeper = add(underPara, "e");
  EXPECT_EQ(underPlain->levelIndent(), 0);
  EXPECT_EQ(underPara->levelIndent(), 1);
  EXPECT_EQ(deeper->levelRaw(), 2);
  EXPECT_EQ(doc.root()->levelIndent(), -1);
  EXPECT_EQ(VxeDoc::topLine(underPara, plain), plain);

  EXPECT_EQ(underPlain->lineNext(), para);
  EXPECT_EQ(deeper->lineNext(), nullptr);
  EXPECT_EQ(para->linePrevious(), underPlain);
  EXPECT_EQ(plain->linePrevious(), nullptr);
  EXPECT_EQ(underPara->linePrevious(), para);
  plain->attrSetInt(LineAttr::f, 1);
  EXPECT_EQ(plain->lineNext(true), para);
  EXPECT_EQ(para->linePrevious(true), plain);
  EXPECT_EQ(doc.lineLast(), deeper);
  EXPECT_TRUE(para->checkDescendant(deeper));
  EXPECT_FALSE(underPara->checkDescendant(para));
  EXPECT_EQ(para->siblingPrev(), plain);
  EXPECT_EQ(plain->siblingNext(), para);
  EXPECT_EQ(para->siblingPrevSpList({plain}), nullptr);
  EXPECT_EQ(doc.root()->lineCount(), 5);
  EXPECT_EQ(deeper->lineNum(), 4);
  std::vector<VxeLine *> lines{deeper, plain, underPara};
  VxeDoc::linesSort(lines);
  EXPECT_EQ(lines, (std::vector<VxeLine *>{plain, underPara, deeper}));
  EXPECT_EQ(doc.lineByUid(deeper->uid), deeper);
  EXPECT_EQ(doc.lineByUid(99), nullptr);
}

TEST(Walk, SkippingLinesWithoutText) {
  VxeDoc doc;
  VxeLine *a = add(doc.root(), "a");
  VxeLine *block = structural(doc.root());
  VxeLine *cell = add(block, "x");
  EXPECT_EQ(a->lineNext(false, true), cell);
  EXPECT_EQ(cell->linePrevious(false, true), a);
}

TEST(Walk, EndAndLastLines) {
  VxeDoc doc;
  VxeLine *a = add(doc.root(), "a");
  VxeLine *end = add(doc.root(), "");
  EXPECT_TRUE(end->isEndLine());
  EXPECT_TRUE(a->isLastLine());
  EXPECT_FALSE(end->isLastLine());
  EXPECT_EQ(doc.rootSubDoc()->endLineGet(), end);
  doc.rootSubDoc()->useEndLine = false;
  EXPECT_TRUE(end->isLastLine());
  EXPECT_FALSE(a->isLastLine());
  EXPECT_EQ(doc.rootSubDoc()->lineCountEmpty(), 2);
  a->contentReplace(Content{CNode(QString("  "))});
  EXPECT_EQ(doc.rootSubDoc()->lineCountEmpty(), 0);
}

TEST(Walk, TrailingPositions) {
  VxeDoc doc;
  VxeLine *q = add(doc.root(), "q");
  q->attrSetValue(LineAttr::cls, Json::array({"a", "b"}));
  q->attrSetInt(LineAttr::f, 1);
  q->attrSetBool(LineAttr::qna, true);
  EXPECT_EQ(q->trailingCnt(), 4);
  VxeLine *answer = add(q, "a");
  EXPECT_EQ(answer->trailingCnt(), 0);
  q->sideEdit().qna.emplace().showA = true;
  EXPECT_EQ(answer->trailingCnt(), 1);
  // A null fold state reads as its default: no fold control.
  answer->attrSetValue(LineAttr::f, nullptr);
  EXPECT_EQ(answer->trailingCnt(), 1);
}

// A club document used to fall back on the line's own state when it had none for the club.
TEST(Walk, TrailingPositionsOfAClubDocumentUseTheClubState) {
  VxeDoc doc(QString("u7"));
  VxeLine *q = add(doc.root(), "q");
  q->attrSetBool(LineAttr::qna, true);
  VxeLine *answer = add(q, "a");
  q->sideEdit().qna.emplace().showA = true;
  EXPECT_EQ(answer->trailingCnt(), 0);
  q->sideEdit().clubQna.emplace();
  q->sideEdit().clubQna->emplace_back("u8", VxeQnaSt{.showA = true});
  EXPECT_EQ(answer->trailingCnt(), 0);
  q->sideEdit().clubQna->emplace_back("u7", VxeQnaSt{.showA = true});
  EXPECT_EQ(answer->trailingCnt(), 1);
}

// Random trees: the position of every line that positions reach resolves back to that line.
struct TreeGen {
  std::mt19937 rng;
  VxeDoc &doc;
  int chance(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  void grow(VxeLine *parent, int depth) {
    int n = chance(depth > 3 ? 2 : 5);
    for (int i = 0; i < n; ++i) {
      VxeLine *l = parent->lineAdd(chance(3) != 0);
      static const char *texts[] = {"", "a", "hello", "\xF0\x9F\x98\x80x", "tab\tle"};
      Content c{CNode(QString::fromUtf8(texts[chance(5)]))};
      if (chance(4) == 0) c.emplace_back(Json::parse(R"({"ty": "im", "itype": "chk", "vv": 0})"));
      if (chance(4) == 0) c.insert(c.begin(), CNode(Json::parse(R"({"ty": "fb", "v": "b"})")));
      l->contentReplace(std::move(c));
      if (chance(6) == 0) l->setTextCounted(false);
      if (chance(7) == 0) l->attrSetInt(LineAttr::f, 1);
      grow(l, depth + 1);
      if (!l->children().empty() && chance(5) == 0)
        l->lineAdd(true, {}, LineType::desc)->contentReplace(Content{CNode("cap")});
    }
  }
};

TEST(Positions, RandomTreesResolveEveryLine) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    VxeDoc doc;
    TreeGen gen{std::mt19937(seed), doc};
    gen.grow(doc.root(), 0);
    int counted = 0;
    doc.root()->lineVisit(
        [&](VxeLine *l) {
          if (!l->textCounted()) return true;
          ++counted;
          int at = l->docOffset();
          std::optional<LinePos> p = doc.lineByPos(at);
          EXPECT_TRUE(p && p->line == l && p->offset == 0) << "seed " << seed << " uid " << l->uid;
          std::optional<LinePos> end = doc.lineByPos(at + l->length());
          EXPECT_TRUE(end && end->line == l && end->offset == l->length()) << "seed " << seed;
          return true;
        },
        {.foldingSkip = true});
    int positions = doc.totalLength();
    if (counted == 0) continue;
    EXPECT_TRUE(doc.lineByPos(positions)) << "seed " << seed;
    EXPECT_FALSE(doc.lineByPos(positions + 1)) << "seed " << seed;
  }
}

// Line numbers count every line through children in document order, folded or not, and no
// description line, while subtrees move between parents (also under folded lines and
// description lines) and a wide list keeps its child index as a tree.
TEST(Positions, LineNumbersFollowAPlainCountUnderSubtreeMoves) {
  // The lines a plain walk through children reaches, in order: the numbers lineNum must give.
  auto plainOrder = [](VxeLine *root) {
    std::vector<VxeLine *> order, todo{root};
    while (!todo.empty()) {
      VxeLine *l = todo.back();
      todo.pop_back();
      if (l != root) order.push_back(l);
      for (auto it = l->children().rbegin(); it != l->children().rend(); ++it) todo.push_back(*it);
    }
    return order;
  };
  for (unsigned seed = 1; seed <= 60; ++seed) {
    VxeDoc doc;
    TreeGen gen{std::mt19937(seed), doc};
    gen.grow(doc.root(), 0);
    VxeLine *wide = doc.root()->lineAdd(true);
    for (int i = 0; i < 40; ++i) gen.grow(wide->lineAdd(true), 3);
    for (int round = 0; round < 30; ++round) {
      std::vector<VxeLine *> order = plainOrder(doc.root());
      for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i]->lineNum(), int(i)) << "seed " << seed << " round " << round;
      ASSERT_EQ(doc.root()->childrenCountAll(), int(order.size())) << "seed " << seed;
      ASSERT_EQ(doc.root()->indexCheck(), "") << "seed " << seed << " round " << round;
      // A subtree moves under a line outside it, or a description line gets children.
      VxeLine *moved = order[size_t(gen.chance(int(order.size())))];
      VxeLine *to = order[size_t(gen.chance(int(order.size())))];
      if (moved == wide || moved->checkDescendant(to)) continue;
      moved->parent()->childrenRemove(moved);
      if (to->desc() && gen.chance(3) == 0) to = to->desc();
      to->childrenAdd(moved, gen.chance(to->childrenCount() + 1));
    }
  }
}

// A line's children under random inserts, removals (single and in runs, so that the child
// index splits and merges its nodes), moves, whole-list replacements and changes of the
// children's own positions: the child index, parent indices, prefix sums, position lookups and
// offsets equal a plain recomputation over the children list. Thousands of children exercise
// the tree; a handful, growing and shrinking across the length at which a list gets its tree
// (more than 8) and loses it (4 or fewer), exercises the short list and both changes of form.
struct ChildrenCase {
  const char *name;
  int start;       // children made first
  int maxRun;      // a run removal takes up to this many neighbours
  int checkEvery;  // rounds between whole-index checks
};

void PrintTo(const ChildrenCase &c, std::ostream *os) {
  *os << c.name;
}

class ManyChildren : public ::testing::TestWithParam<ChildrenCase> {};

TEST_P(ManyChildren, FollowAPlainRecomputation) {
  const ChildrenCase &tc = GetParam();
  VxeDoc doc;
  VxeLine *root = doc.root();
  std::mt19937 rng(5);
  auto chance = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto text = [&](VxeLine *l) { l->contentReplace(Content{CNode(QString(chance(4) * 3, QChar('x')))}); };
  // The children as a plain list, against a reference taken once: the list moves when it grows
  // past its room, the reference must not go stale.
  std::vector<VxeLine *> model;
  const ChildList &held = root->children();
  for (int i = 0; i < tc.start; ++i) {
    model.push_back(root->lineAdd(true));
    text(model.back());
  }
  int grownPast = 0, shrunkTo = 0;  // times the count went above 8 and back to 4 or fewer
  bool above = tc.start > 8;
  // The plain sums: each child's length plus its break, its visited lines.
  auto plain = [&](int index) {
    std::pair<int, int> s{0, 0};
    for (int k = 0; k < index; ++k) {
      s.first += root->children()[k]->totalLength() + 1;
      s.second += root->children()[k]->visitCount();
    }
    return s;
  };
  auto compare = [&](int round) {
    ASSERT_TRUE(std::ranges::equal(held, model)) << "round " << round;
    const ChildList &kids = root->children();
    const int n = int(kids.size());
    for (int probe = 0; probe < 8 && n > 0; ++probe) {
      const int i = chance(n);
      const std::pair<int, int> before = plain(i);
      ASSERT_EQ(kids[i]->parentIndex(), i) << "round " << round;
      ASSERT_EQ(root->childrenBefore(i), before) << "round " << round;
      ASSERT_EQ(kids[i]->docOffset(), before.first) << "round " << round;  // the root takes no positions
      // A position inside child i's slots finds child i, unless it takes none.
      if (kids[i]->totalLength() + 1 > 0) {
        const int rel = before.first + chance(kids[i]->totalLength() + 1);
        VxeLine::ChildAt at = root->childAt(rel);
        ASSERT_EQ(at.child, kids[i]) << "round " << round << " rel " << rel;
        ASSERT_EQ(at.before, before.first) << "round " << round;
        ASSERT_EQ(at.linesBefore, before.second) << "round " << round;
      }
    }
    ASSERT_EQ(root->childrenBefore(n), plain(n)) << "round " << round;
    ASSERT_FALSE(root->childAt(root->childrenLength()).child) << "round " << round;
  };
  for (int round = 0; round < 4'000; ++round) {
    const int n = root->childrenCount();
    switch (chance(8)) {
      case 0:
      case 1: {
        const int at = chance(n + 1);
        model.insert(model.begin() + at, root->lineAdd(true, {}, LineType::normal, at));
        text(model[size_t(at)]);
        break;
      }
      case 2:
        if (n > 0) {
          const int at = chance(n);
          root->childrenRemoveAt(at);
          model.erase(model.begin() + at);
        }
        break;
      case 3:  // a run of neighbours goes, as a deleted range takes them
        for (int at = n > 0 ? chance(n) : 0, k = chance(tc.maxRun); k > 0 && at < root->childrenCount();
             --k) {
          root->childrenRemoveAt(at);
          model.erase(model.begin() + at);
        }
        break;
      case 4:
        if (n > 0) {
          VxeLine *l = root->children()[size_t(chance(n))];
          const int to = chance(n);
          root->childrenRemove(l);
          root->childrenAdd(l, to);
          std::erase(model, l);
          model.insert(model.begin() + to, l);
        }
        break;
      case 5:
        if (n > 0) text(root->children()[size_t(chance(n))]);
        break;
      case 6:
        if (n > 0) {  // a grandchild changes the child's positions and visited lines
          VxeLine *l = root->children()[size_t(chance(n))];
          if (chance(3) == 0 && l->childrenCount() > 0)
            l->attrSetInt(LineAttr::f, l->isFolded() ? 0 : 1);
          else
            text(l->lineAdd(true));
        }
        break;
      case 7:
        if (chance(20) == 0) {
          std::vector<VxeLine *> list = root->children().toVector();
          std::shuffle(list.begin(), list.end(), rng);
          list.resize(list.size() / 2 + size_t(chance(int(list.size()) / 2 + 1)));
          root->childrenSet(list);
          model = list;
        }
        break;
    }
    compare(round);
    if (round % tc.checkEvery == 0) {
      ASSERT_EQ(root->indexCheck(), "") << "round " << round;
    }
    if (!above && root->childrenCount() > 8) above = true, ++grownPast;
    if (above && root->childrenCount() <= 4) above = false, ++shrunkTo;
  }
  ASSERT_EQ(root->indexCheck(), "");
  if (tc.start <= 8) {
    EXPECT_GT(grownPast, 10);
    EXPECT_GT(shrunkTo, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, ManyChildren,
                         ::testing::Values(ChildrenCase{"thousands", 3'000, 80, 250},
                                           ChildrenCase{"aroundTheTreeLength", 6, 4, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
