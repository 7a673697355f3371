// The line store: lines of each class share blocks, every freed line is destroyed once, a slot
// is handed out again only after its line was freed, and a mark's rollback frees just the lines
// made since.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_arena.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/read_error.h"

namespace {

int live = 0;

struct CountedLine : VxeLine {
  explicit CountedLine(int tag) : VxeLine(nullptr), tag(tag) { ++live; }
  ~CountedLine() override { --live; }
  int tag;
};

// Larger than a line, so it takes slots of another size.
struct WideLine : CountedLine {
  explicit WideLine(int tag) : CountedLine(tag) {}
  std::string text = std::string(100, 'w');
};

struct Throwing : VxeLine {
  Throwing() : VxeLine(nullptr) { throw std::runtime_error("no line"); }
};

TEST(LineArena, FreesEachLineOnceAndReusesOnlyFreedSlots) {
  {
    LineArena arena;
    std::vector<CountedLine *> made;
    for (int i = 0; i < 40; ++i)
      made.push_back(i % 3 == 0 ? arena.make<WideLine>(i) : arena.make<CountedLine>(i));
    EXPECT_EQ(live, 40);
    EXPECT_EQ(arena.size(), 40u);
    EXPECT_EQ(std::set<CountedLine *>(made.begin(), made.end()).size(), 40u) << "every line its own slot";
    EXPECT_EQ(static_cast<WideLine *>(made[39])->text, std::string(100, 'w'));

    // The even ones go; the odd ones keep their order.
    std::set<const VxeLine *> freed(made.begin(), made.end());
    arena.freeIf([](const VxeLine *l) { return static_cast<const CountedLine *>(l)->tag % 2 == 0; });
    EXPECT_EQ(live, 20);
    EXPECT_EQ(arena.size(), 20u);

    // New lines take freed slots of their own class only, never a slot still in use.
    std::vector<CountedLine *> again;
    for (int i = 100; i < 130; ++i)
      again.push_back(i % 2 ? arena.make<WideLine>(i) : arena.make<CountedLine>(i));
    for (int i = 1; i < 40; i += 2)
      for (CountedLine *n : again) ASSERT_NE(static_cast<VxeLine *>(n), made[size_t(i)]) << i;
    int reused = 0;
    for (CountedLine *n : again) reused += freed.count(n) > 0;
    EXPECT_EQ(reused, 20) << "the 7 wide and 13 plain freed slots are all taken again";
    EXPECT_EQ(live, 50);

    // A failed construction leaves nothing behind.
    EXPECT_THROW(arena.make<Throwing>(), std::runtime_error);
    EXPECT_EQ(arena.size(), 50u);

    // The lines made under a mark go together on its rollback, under nested marks too, also when
    // one of them went already and a new line took its slot; the lines made before stay.
    {
      LineArena::Mark outer(arena);
      for (int i = 0; i < 10; ++i) arena.make<CountedLine>(200 + i);
      {
        LineArena::Mark inner(arena);
        for (int i = 0; i < 10; ++i) arena.make<WideLine>(300 + i);
        EXPECT_THROW(arena.make<Throwing>(), std::runtime_error);
        inner.rollback();
      }
      EXPECT_EQ(live, 60);
      arena.make<WideLine>(400);
      arena.freeIf([](const VxeLine *l) { return static_cast<const CountedLine *>(l)->tag == 205; });
      EXPECT_EQ(live, 60);
      arena.make<CountedLine>(401);
      outer.rollback();
    }
    EXPECT_EQ(live, 50);
    EXPECT_EQ(arena.size(), 50u);
    for (int i = 1; i < 40; i += 2) EXPECT_EQ(made[size_t(i)]->tag, i) << "made before the mark";
    arena.make<CountedLine>(7);
    EXPECT_EQ(live, 51);
  }
  EXPECT_EQ(live, 0) << "the arena frees the rest when it goes";
}

// A document made of lines of its own class frees each of them once, also after a replaced
// note and a failed read.
struct CountingDoc : VxeDoc {
  VxeLine *lineAlloc(VxeSubDoc *sd) override {
    auto *l = lineArena().make<CountedLine>(0);
    l->subDoc = sd;
    return l;
  }
};

TEST(LineArena, ADocumentFreesItsLinesOnce) {
  {
    CountingDoc doc;
    const char *note =
        R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "c": ["a"]}, {"u": 3, "c": ["b"]}]})";
    doc.initRoot(Json::parse(note));
    int afterOne = live;
    EXPECT_EQ(size_t(afterOne), doc.lineArenaSize());
    doc.initRoot(Json::parse(note));
    EXPECT_EQ(live, afterOne) << "the replaced note's lines went";
    EXPECT_THROW(doc.initRoot(Json::parse(R"({"u": 1, "c": [""], "l": [{"u": 2, "c": 5}]})")), DocReadError);
    EXPECT_EQ(live, afterOne) << "the failed read's lines went";
    EXPECT_EQ(doc.lineByUid(3)->text(), "b");
  }
  EXPECT_EQ(live, 0);
}

}  // namespace
