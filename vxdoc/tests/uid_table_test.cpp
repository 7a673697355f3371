// The uid table against a node map under random adds, erases and regrowth.
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <map>
#include <random>

#include "vxdoc/core/uid_table.h"
#include "vxdoc/stored/json_depth.h"

namespace {

// The table reads a held line's uid through the line: a line here is its uid alone.
struct FakeLine {
  qint64 uid;
};
using Table = UidTableOf<FakeLine>;

// Lines made as the test goes, never moved, so that the pointers held stay valid.
struct Lines {
  std::deque<FakeLine> made;
  FakeLine *make(qint64 uid) { return &made.emplace_back(FakeLine{uid}); }
};

// One step of the model: erase or add `u`, then look a uid up, each checked against the map.
void step(Table &table, std::map<qint64, FakeLine *> &plain, Lines &lines, qint64 u, bool erase,
          qint64 probe) {
  if (erase) {
    auto it = plain.find(u);
    // Another line of the same uid is not the one held, and is not taken out.
    FakeLine *other = lines.make(u);
    ASSERT_FALSE(table.erase(u, other)) << u;
    ASSERT_EQ(table.erase(u, it == plain.end() ? other : it->second), it != plain.end()) << u;
    if (it != plain.end()) plain.erase(it);
  } else {
    FakeLine *line = lines.make(u);
    auto [held, added] = table.emplace(u, line);
    auto [it, plainAdded] = plain.emplace(u, line);
    ASSERT_EQ(added, plainAdded) << u;
    ASSERT_EQ(held, it->second) << u;
  }
  ASSERT_EQ(table.size(), plain.size());
  auto it = plain.find(probe);
  ASSERT_EQ(table.find(probe), it == plain.end() ? nullptr : it->second) << probe;
}

void expectListed(const Table &table, const std::map<qint64, FakeLine *> &plain) {
  std::map<qint64, FakeLine *> listed;
  table.forEach([&](qint64 u, FakeLine *l) { listed.emplace(u, l); });
  EXPECT_EQ(listed, plain);
}

TEST(UidTable, FollowsANodeMapUnderAddsAndErases) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Uids close together (as handed out), a few far apart and negative, at the reader's ends.
    auto uid = [&]() -> qint64 {
      switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
          return std::uniform_int_distribution<qint64>(-kMaxId, kMaxId)(rng);
        case 1:
          return std::uniform_int_distribution<int>(0, 1)(rng) ? kMaxId : -kMaxId;
        default:
          return std::uniform_int_distribution<qint64>(0, 3000)(rng);
      }
    };
    Table table;
    Lines lines;
    std::map<qint64, FakeLine *> plain;
    for (int n = 0; n < 20000; ++n) {
      qint64 u = uid();
      bool erase = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
      ASSERT_NO_FATAL_FAILURE(step(table, plain, lines, u, erase, uid()));
    }
    expectListed(table, plain);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(plain.empty() ? 1 : plain.begin()->first), nullptr);
  }
}

// Uids whose hashes share their top `bits` bits (`top` of them): at every table size up to
// 2^bits groups they have one home group and, below that, often one tag.
std::vector<qint64> sameHome(int bits, quint64 top, size_t count) {
  std::vector<qint64> out;
  for (qint64 u = 1; out.size() < count; ++u)
    if ((quint64(u) * 0x9E3779B97F4A7C15ull) >> (64 - bits) == top) out.push_back(u);
  return out;
}

// What the groups make risky: many entries of one home (probes past full groups, a count of
// them past its byte), equal tags told apart through the line, a home at the table's end (the
// probe wraps), erases in the middle of a run, regrowth while full, and uids at qint64's ends.
TEST(UidTable, CrowdedHomesEqualTagsAndExtremeUids) {
  struct Case {
    const char *name;
    std::vector<qint64> uids;
    bool reserved;
  };
  const std::vector<Case> cases = {
      {"one home, past a count's byte", sameHome(12, 0, 600), false},
      {"one home at the end: probes wrap", sameHome(12, 0xFFF, 300), false},
      {"equal tags in a small table", sameHome(16, 0x1234, 40), false},
      {"one home, room reserved first", sameHome(12, 5, 300), true},
      {"qint64's ends and their neighbours",
       {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1, -1, 0, 1,
        std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 1, -kMaxId, kMaxId},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(9);
    Table table;
    if (c.reserved) table.reserve(c.uids.size());
    Lines lines;
    std::map<qint64, FakeLine *> plain;
    auto any = [&] { return c.uids[std::uniform_int_distribution<size_t>(0, c.uids.size() - 1)(rng)]; };
    // All in, then random erases and adds, then all out: every lookup checked on the way.
    for (qint64 u : c.uids) ASSERT_NO_FATAL_FAILURE(step(table, plain, lines, u, false, any()));
    expectListed(table, plain);
    for (int n = 0; n < 4000; ++n) {
      bool erase = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
      ASSERT_NO_FATAL_FAILURE(step(table, plain, lines, any(), erase, any()));
    }
    expectListed(table, plain);
    for (qint64 u : c.uids) ASSERT_NO_FATAL_FAILURE(step(table, plain, lines, u, true, any()));
    EXPECT_EQ(table.size(), 0u);
    for (qint64 u : c.uids) EXPECT_EQ(table.find(u), nullptr) << u;
  }
}

// A uid that leaves the table under its old uid is found under its new one once put back.
TEST(UidTable, ALineErasedUnderItsOldUidAfterARenameIsFoundByTheNewOne) {
  Table table;
  Lines lines;
  std::vector<FakeLine *> held;
  for (qint64 u = 1; u <= 1000; ++u) held.push_back(lines.make(u));
  for (FakeLine *l : held) table.emplace(l->uid, l);
  FakeLine *renamed = held[499];
  renamed->uid = 5000;
  ASSERT_TRUE(table.erase(500, renamed));
  table.emplace(5000, renamed);
  EXPECT_EQ(table.find(500), nullptr);
  EXPECT_EQ(table.find(5000), renamed);
  EXPECT_EQ(table.size(), 1000u);
}

}  // namespace
