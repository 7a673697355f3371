#include "cobase/coCollect.h"

#include <gtest/gtest.h>

#include <QList>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(Clone, CopyIsIndependentAtEveryDepth) {
  const Json original = {{"l", {1, 2}}, {"m", {{"k", {"x"}}}}};
  Json copy = mapClone(original);
  copy["l"].push_back(3);
  copy["m"]["k"][0] = "changed";
  EXPECT_EQ(original, Json({{"l", {1, 2}}, {"m", {{"k", {"x"}}}}}));

  Json list = listClone(original["l"]);
  list[0] = 9;
  EXPECT_EQ(original["l"], Json({1, 2}));
  EXPECT_EQ(clone(Json("text")), Json("text"));
}

TEST(Clone, RefusesTheWrongKind) {
  EXPECT_THROW(mapClone(Json::array()), std::runtime_error);
  EXPECT_THROW(listClone(Json::object()), std::runtime_error);
}

struct CompareCase {
  const char *name;
  Json a, b;
  bool equal;
  int diffActCalls;  // how often diffAct runs on the way out
};
void PrintTo(const CompareCase &c, std::ostream *os) {
  *os << c.name;
}

void expectCompare(bool (*compare)(const Json &, const Json &, const DiffAct &), const CompareCase &c) {
  int calls = 0;
  EXPECT_EQ(compare(c.a, c.b, [&] { ++calls; }), c.equal);
  EXPECT_EQ(calls, c.diffActCalls);
}

class MapCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(MapCompare, TellsDeepEquality) {
  expectCompare(mapCompare, GetParam());
}

const Json absent;

INSTANTIATE_TEST_SUITE_P(
    Cases, MapCompare,
    ::testing::Values(
        CompareCase{"BothAbsent", absent, absent, true, 0},
        CompareCase{"OneAbsent", Json::object(), absent, false, 0},
        CompareCase{"OtherKey", {{"a", 1}}, {{"b", 1}}, false, 1},
        CompareCase{"OtherKeyBothNull", {{"a", nullptr}}, {{"b", nullptr}}, false, 1},
        CompareCase{"KeyCountOnly", {{"a", 1}}, {{"a", 1}, {"b", 2}}, false, 0},
        CompareCase{"SameList", {{"a", {1, 2}}}, {{"a", {1, 2}}}, true, 0},
        CompareCase{"IntegerEqualsReal", {{"a", 1}}, {{"a", 1.0}}, true, 0},
        CompareCase{"TextAgainstNumber", {{"a", "1"}}, {{"a", 1}}, false, 1},
        CompareCase{"Boolean", {{"f", true}}, {{"f", false}}, false, 1},
        CompareCase{"Real", {{"w", 1.5}}, {{"w", 2.5}}, false, 1},
        CompareCase{"NullAgainstValue", {{"n", nullptr}}, {{"n", 0}}, false, 1},
        CompareCase{"ListAgainstText", {{"a", {1}}}, {{"a", "1"}}, false, 1},
        CompareCase{"KeyOrderIgnored", {{"a", 1}, {"b", 2}}, {{"b", 2}, {"a", 1}}, true, 0},
        CompareCase{"OneCallPerLevel", {{"a", {{"b", {1}}}}}, {{"a", {{"b", {2}}}}}, false, 3},
        CompareCase{"ListLengthCallsToo", {{"a", {1}}}, {{"a", {1, 2}}}, false, 2},
        CompareCase{"NestedKeyCountSkipsOneLevel", {{"a", {{"x", 1}}}}, {{"a", Json::object()}}, false, 1}));

class ListCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ListCompare, TellsDeepEqualityWithStrictKinds) {
  expectCompare(listCompare, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ListCompare,
                         ::testing::Values(CompareCase{"BothAbsent", absent, absent, true, 0},
                                           CompareCase{"OneAbsent", absent, Json::array(), false, 0},
                                           CompareCase{"Length", {1}, {1, 2}, false, 1},
                                           CompareCase{"IntegerAgainstReal", {1}, {1.0}, false, 1},
                                           CompareCase{"Booleans", {true}, {false}, false, 1},
                                           CompareCase{"SameBooleans", {true, false}, {true, false}, true, 0},
                                           CompareCase{"Reals", {1.5}, {2.5}, false, 1},
                                           CompareCase{"SameReals", {1.5}, {1.5}, true, 0},
                                           CompareCase{"Nulls", {nullptr}, {nullptr}, true, 0},
                                           CompareCase{"Texts", {"a"}, {"b"}, false, 1},
                                           CompareCase{"MapInList", Json::array({{{"k", 1}}}),
                                                       Json::array({{{"k", 2}}}), false, 2},
                                           CompareCase{"ListInList", {{1, 2}}, {{1, 2}}, true, 0}));

struct CompareDoCase {
  const char *name;
  Json a, b;
  std::vector<std::pair<int, std::string>> reports;
};
void PrintTo(const CompareDoCase &c, std::ostream *os) {
  *os << c.name;
}

class MapCompareDo : public ::testing::TestWithParam<CompareDoCase> {};

TEST_P(MapCompareDo, ReportsTheFirstDifference) {
  const auto &c = GetParam();
  std::vector<std::pair<int, std::string>> reports;
  EXPECT_EQ(
      mapCompareDo(c.a, c.b, [&](int kind, const std::string &key) { reports.emplace_back(kind, key); }),
      c.reports.empty());
  EXPECT_EQ(reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapCompareDo,
    ::testing::Values(
        CompareDoCase{"Equal", {{"x", {1}}, {"m", {{"k", true}}}}, {{"x", {1}}, {"m", {{"k", true}}}}, {}},
        CompareDoCase{"KeyOnlyInSecond", {{"x", 1}}, {{"x", 1}, {"y", 2}}, {{1, "y"}}},
        CompareDoCase{"KeyOnlyInFirstComesFirst", {{"x", 1}, {"a", 1}}, {{"x", 1}, {"b", 1}}, {{-1, "a"}}},
        CompareDoCase{"NestedListOnce", {{"x", {1}}}, {{"x", {2}}}, {{0, "x"}}},
        CompareDoCase{"CheckBoxFlip", {{"f", true}}, {{"f", false}}, {{0, "f"}}},
        CompareDoCase{"RealChange", {{"a", 1}, {"w", 0.5}}, {{"a", 1}, {"w", 0.75}}, {{0, "w"}}},
        CompareDoCase{"NullToValue", {{"n", nullptr}}, {{"n", "x"}}, {{0, "n"}}},
        CompareDoCase{"TextToNumber", {{"t", "1"}}, {{"t", 1}}, {{0, "t"}}},
        CompareDoCase{"IntegerEqualsReal", {{"i", 2}}, {{"i", 2.0}}, {}}));

TEST(MergeDeep, MergesMapsAndReplacesEverythingElse) {
  Json target = {{"a", {{"x", 1}, {"y", 2}}}, {"b", {1}}, {"only", "target"}, {"s", 1}};
  const Json source = {
      {"a", {{"y", 3}, {"z", {{"deep", true}}}}}, {"b", {2}}, {"s", {{"now", "map"}}}, {"n", 4}};
  Json &result = mapMergeDeep(target, source);
  EXPECT_EQ(&result, &target);
  EXPECT_EQ(target.dump(), Json({{"a", {{"x", 1}, {"y", 3}, {"z", {{"deep", true}}}}},
                                 {"b", {2}},
                                 {"only", "target"},
                                 {"s", {{"now", "map"}}},
                                 {"n", 4}})
                               .dump());
}

TEST(MergeDeep, MapMeetingANonMapFailsAfterEarlierKeys) {
  Json target = {{"a", 0}, {"m", {{"x", 1}}}};
  EXPECT_THROW(mapMergeDeep(target, {{"a", 1}, {"m", {1}}, {"z", 1}}), std::runtime_error);
  EXPECT_EQ(target, Json({{"a", 1}, {"m", {{"x", 1}}}}));
}

TEST(ListDiff, LastEqualOldItemIsMatchedFirst) {
  struct Item {
    std::string name;
    int tag;
  };
  const std::vector<Item> oldList = {{"A", 1}, {"B", 2}, {"A", 3}};
  const std::vector<Item> newList = {{"A", 4}, {"C", 5}};
  std::vector<Item> added = {{"kept", 0}}, removed;
  listDiff(oldList, newList, added, removed, [](const Item &n, const Item &o) { return n.name == o.name; });
  ASSERT_EQ(added.size(), 2u);  // appended to, not cleared
  EXPECT_EQ(added[1].name, "C");
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].tag, 1);  // the first A stays unmatched
  EXPECT_EQ(removed[1].name, "B");
}

TEST(ListDiff, WorksOnQtAndJsonListsAndWhenAddedIsTheNewList) {
  QList<int> oldInts = {1, 2, 2}, newInts = {2, 3}, removedInts;
  listDiff(oldInts, newInts, newInts, removedInts, std::equal_to<int>());
  EXPECT_EQ(newInts, QList<int>({2, 3, 3}));
  EXPECT_EQ(removedInts, QList<int>({1, 2}));

  const Json oldJson = {"a", "b"};
  Json added = Json::array(), removed = Json::array();
  listDiff(oldJson, Json({"b", "c"}), added, removed, std::equal_to<Json>());
  EXPECT_EQ(added, Json({"c"}));
  EXPECT_EQ(removed, Json({"a"}));
}

}  // namespace
