// Character ids held as runs, checked against a plain list of ids under the edits lines make.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "vxdoc/core/char_ids.h"

namespace {

// Runs a plain list has: one, plus one wherever an id does not continue the one before it.
int runsExpected(const std::vector<qint64> &ids) {
  int n = ids.empty() ? 0 : 1;
  for (size_t i = 1; i < ids.size(); ++i) n += ids[i] != ids[i - 1] + 1;
  return n;
}

void expectSame(const CharIds &runs, const std::vector<qint64> &plain) {
  ASSERT_EQ(runs.size(), plain.size());
  EXPECT_EQ(runs.toVector(), plain);
  EXPECT_EQ(std::vector<qint64>(runs.begin(), runs.end()), plain);
  EXPECT_EQ(runs.runCount(), runsExpected(plain));
  EXPECT_TRUE(runs == CharIds(plain));
  for (size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(runs[i], plain[i]) << i;
    ASSERT_EQ(runs.indexOf(plain[i]), int(i)) << plain[i];
  }
  EXPECT_EQ(runs.indexOf(-12345), -1);
}

struct Line {
  CharIds runs;
  std::vector<qint64> plain;
};

TEST(CharIds, RunsFollowAPlainListUnderInsertsDeletesJoinsAndSplits) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto below = [&](int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); };
    qint64 counter = 0;  // fresh ids count up, as a document hands them out
    std::vector<Line> lines(3);
    for (int step = 0; step < 2000; ++step) {
      Line &a = lines[size_t(below(3))];
      Line &b = lines[size_t(below(3))];
      int size = int(a.plain.size());
      int pos = below(size + 1);
      switch (below(6)) {
        case 0:
        case 1: {  // typing: fresh ids, mostly at the end of the line
          if (below(2)) pos = size;
          int n = 1 + below(3);
          a.runs.insertRun(pos, counter + 1, n);
          for (int k = 0; k < n; ++k) a.plain.insert(a.plain.begin() + pos + k, counter + 1 + k);
          counter += n;
          break;
        }
        case 2: {  // a record's ids: fresh ones in an order of their own
          std::vector<qint64> ids;
          for (int n = 1 + below(4); n > 0; --n) ids.push_back(counter + 1 + below(3) * 100);
          counter += 400;
          std::sort(ids.begin(), ids.end());
          ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
          a.runs.insert(pos, CharIds(ids));
          a.plain.insert(a.plain.begin() + pos, ids.begin(), ids.end());
          break;
        }
        case 3: {  // delete
          int n = below(size - pos + 1);
          a.runs.erase(pos, n);
          a.plain.erase(a.plain.begin() + pos, a.plain.begin() + pos + n);
          break;
        }
        case 4:  // join b into a
          if (&a == &b) break;
          a.runs.insert(size, b.runs);
          a.plain.insert(a.plain.end(), b.plain.begin(), b.plain.end());
          b.runs.clear();
          b.plain.clear();
          break;
        case 5:  // split a at pos: the tail goes to b
          if (&a == &b) break;
          b.runs = a.runs.slice(pos, size);
          b.plain.assign(a.plain.begin() + pos, a.plain.end());
          a.runs.truncate(pos);
          a.plain.resize(size_t(pos));
          break;
      }
      for (const Line &l : lines) {
        expectSame(l.runs, l.plain);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(CharIds, ALineTypedInOrderIsOneRun) {
  CharIds ids;
  for (qint64 id = 40; id < 1040; ++id) ids.insertRun(int(ids.size()), id, 1);
  EXPECT_EQ(ids.runCount(), 1);
  EXPECT_EQ(ids.size(), 1000u);
  ids.insertRun(500, 5000, 1);  // typed in the middle: the run splits around the new id
  EXPECT_EQ(ids.runCount(), 3);
  ids.erase(500, 1);  // and joins again when it goes
  EXPECT_EQ(ids.runCount(), 1);
  EXPECT_EQ(ids, CharIds::sequence(40, 1000));
}

TEST(CharIds, MovedFromIsEmpty) {
  CharIds a = CharIds::sequence(7, 3);
  CharIds b = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the state after a move is the point
  EXPECT_EQ(b, (std::vector<qint64>{7, 8, 9}));
}

// The object holds either its one run or a list of runs; every copy and move between the two
// forms (and onto itself) must leave both sides holding what they should, and free what they
// drop (the sanitizer build checks the frees).
TEST(CharIds, CopiesAndMovesBetweenOneRunAndManyRuns) {
  const std::vector<std::vector<qint64>> forms = {{}, {7, 8, 9}, {7, 8, 20, 21, 40}};
  for (const auto &from : forms) {
    for (const auto &onto : forms) {
      SCOPED_TRACE(testing::PrintToString(from) + " onto " + testing::PrintToString(onto));
      CharIds source(from), copied(onto), moved(onto);
      copied = source;
      expectSame(copied, from);
      expectSame(source, from);
      moved = std::move(source);
      expectSame(moved, from);
      EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
      CharIds constructed(copied), taken(std::move(copied));
      expectSame(constructed, from);
      expectSame(taken, from);
      CharIds &self = taken;
      taken = self;
      expectSame(taken, from);
      taken = std::move(self);
      expectSame(taken, from);
    }
  }
}

}  // namespace
