// Queries over a line's own content, line-map helpers and line comparisons.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

#include "cobase/clock.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/line_map.h"

namespace {

VxeLine *readLine(VxeDoc &doc, const std::string &map) {
  Json j = Json::parse(map);
  return doc.lineNew(doc.rootSubDoc(), &j);
}

const std::string kB = R"({"ty": "fb", "v": "b"})", kE = R"({"ty": "fb", "v": ""})";
const std::string kImg = R"({"ty": "im", "itype": "chk", "vv": 0})";

TEST(LineContent, StyleOverARange) {
  VxeDoc doc;
  VxeLine *l = readLine(doc, R"({"u": 2, "c": ["ab", )" + kB + R"(, "cd", )" + kE + R"(, "ef"]})");
  struct Case {
    int pos, len;
    std::optional<std::string> value;
  } cases[] = {{0, 2, ""}, {2, 2, "b"}, {1, 2, std::nullopt}, {3, 2, std::nullopt}, {4, 2, ""}, {4, 9, ""}};
  for (const Case &c : cases)
    EXPECT_EQ(l->styleGetRange(c.pos, c.len, "fb"), c.value) << c.pos << "+" << c.len;
}

TEST(LineContent, IndexesAndIds) {
  VxeDoc doc;
  VxeLine *l =
      readLine(doc, R"({"u": 2, "c": ["ab", )" + kImg + ", " + kB + R"(, "c"], "ids": [7, 8, 9, 10]})");
  EXPECT_EQ(l->posFromNodeIdx(3), 3);
  EXPECT_EQ(l->posFromNodeIdx(4), -1);
  EXPECT_EQ(l->contentStr(0, 4), "abc");
  EXPECT_EQ(l->contentStr(1, 3), "");
  EXPECT_EQ(l->charPosById(9), 2);
  EXPECT_EQ(l->charPosById(-1), 4);
  EXPECT_EQ(l->charPosById(99), 4);
  Content units = cnode2strObj(l->content());
  ASSERT_EQ(units.size(), 4u);
  EXPECT_TRUE(units[2].isItem());
  EXPECT_EQ(units[3].text(), "c");
}

TEST(LineContent, ClearingTheText) {
  CoClock::setManual(5'000);
  VxeDoc doc;
  VxeLine *styled = readLine(doc, R"({"u": 2, "c": [)" + kB + R"(, "ab", )" + kImg + R"(, "c"]})");
  styled->clearText();
  EXPECT_EQ(contentToJson(styled->content()), Json::parse("[" + kB + R"(, ""])"));
  EXPECT_TRUE(styled->ids().empty());
  EXPECT_EQ(styled->attr()["m"], 5);
  VxeLine *itemOnly = readLine(doc, R"({"u": 3, "c": [)" + kImg + "]}");
  itemOnly->clearText();
  EXPECT_EQ(itemOnly->length(), 1);
  EXPECT_EQ(itemOnly->ids().size(), 1u);
  CoClock::setReal();
}

// Typing into plain text takes a short way; every insertion must still give what the general
// insertion followed by normalisation gives, ids in step.
TEST(LineContent, InsertingGivesTheNormalisedContent) {
  struct Case {
    std::string content;
    int pos;
    bool pre;
    const char *text;
  } cases[] = {{"[]", 0, true, "x"},
               {R"(["abc"])", 0, true, "x"},
               {R"(["abc"])", 1, true, "xy"},
               {R"(["abc"])", 3, true, "x"},
               {R"(["abc"])", 3, false, "x"},
               {R"(["abc"])", 9, true, "x"},
               {R"(["ab "])", 3, true, "x"},
               {R"([""])", 0, true, "x"},
               {R"(["abc"])", 1, true, ""},
               {R"(["ab", )" + kB + R"(, "cd"])", 2, false, "x"},
               {R"(["ab", )" + kImg + R"(])", 3, true, "x"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content + " at " + std::to_string(c.pos));
    VxeDoc doc;
    VxeLine *l = readLine(doc, R"({"u": 2, "c": )" + c.content + "}");
    Content items{CNode(c.text)};
    Content expected = l->content();
    int at = std::clamp(c.pos, 0, l->length());
    cnodeInsert(expected, at, items, c.pre);
    cnodeArrange(expected);
    std::vector<qint64> ids = l->ids(), fresh(cnodeLength(items), 77);
    ids.insert(ids.begin() + at, fresh.begin(), fresh.end());
    CharIds freshIds(fresh);
    l->addObjs(c.pos, items, c.pre, &freshIds);
    EXPECT_EQ(contentToJson(l->content()), contentToJson(expected));
    EXPECT_EQ(l->ids(), ids);
  }
}

// The walk the previews and the search read a stored note with: depth first, past entries that
// are not maps, stopping when asked; a line's text is its text runs, in a translation when asked.
TEST(LineContent, LineMapWalkAndText) {
  const Json top = Json::parse(R"({"u": 1, "c": ["a"], "l": [
      {"u": 2, "c": ["b"], "l": [{"u": 3, "content": ["c"]}]}, 7,
      {"u": 4, "c": ["d", {"ty": "im"}, "", "e"], "ml": {"ko": ["가"]}}, {"u": 5, "c": 5}]})");
  QStringList seen;
  lineMapVisit(top, [&](const Json &m) {
    seen << lineMapText(m);
    return true;
  });
  EXPECT_EQ(seen, (QStringList{"a", "b", "c", "de", ""}));
  seen.clear();
  lineMapVisit(top, [&](const Json &m) {
    seen << lineMapText(m, "ko");
    return seen.size() < 4;
  });
  EXPECT_EQ(seen, (QStringList{"a", "b", "c", QString::fromUtf8("가")}));
  EXPECT_EQ(lineMapText(top["l"][2], "en"), "");  // a translation map without the language
  EXPECT_EQ(lineMapText(Json(7)), "");
}

TEST(LineContent, LineMaps) {
  EXPECT_EQ(genLineNode(4, Json::array({"x"})).dump(), R"({"u":4,"a":{"p":1},"c":["x"]})");
  Json title = genTitleLineNode(Json::array({"t"}));
  EXPECT_EQ(title.dump(), R"({"u":1,"a":{"p":1},"c":[""],"l":[{"u":2,"a":{"p":1},"c":["t"]}]})");
  EXPECT_FALSE(nodeIsEmpty(title));
  EXPECT_TRUE(nodeIsEmpty(genTitleLineNode(Json::parse("[" + kImg + ", \"\"]"))));
  EXPECT_TRUE(nodeIsEmpty(Json::parse(R"({"c": ["x"], "l": []})"), false));
  EXPECT_TRUE(nodeLinesIsEmpty(Json::parse(R"([{"c": [""]}, {"c": [], "l": [{"c": ["x"]}]}])")));
  EXPECT_FALSE(nodeLinesIsEmpty(Json::parse(R"([{"c": ["x"]}])")));
  QString id = uidGen(15);
  EXPECT_EQ(id.size(), 15);
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]+$").match(id).hasMatch());
}

TEST(LineContent, SameLinesAndSamePlaces) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "c": [""], "l": [
      {"u": 2, "a": {"p": 1}, "c": ["a"]}, {"u": 3, "a": {"p": 1}, "c": ["a"], "clubQna": {"u1": {}}},
      {"u": 4, "a": {"p": 1}, "c": ["a"]}]})"));
  VxeDoc other;
  other.initRoot(Json::parse(R"({"u": 1, "c": [""], "l": [
      {"u": 3, "a": {"p": 1}, "c": ["a"], "clubQna": {"u1": {}}}, {"u": 2, "a": {"p": 1}, "c": ["a"]}]})"));
  auto line = [](VxeDoc &d, int i) { return d.root()->children()[i]; };
  EXPECT_TRUE(line(doc, 0)->lineSame(*line(doc, 2)));
  EXPECT_FALSE(line(doc, 0)->lineSame(*line(doc, 1)));
  EXPECT_TRUE(line(doc, 1)->lineSame(*line(other, 0)));
  // Line 2 moved behind 3 in the other copy; once it is set aside, 3 is first in both.
  EXPECT_FALSE(line(doc, 1)->linePosSameSp(*line(other, 0), {}));
  EXPECT_TRUE(line(doc, 1)->linePosSameSp(*line(other, 0), {line(doc, 0)}));
}

// Lines used to differ when their maps held the same keys in another order.
TEST(LineContent, SameLinesWhateverTheKeyOrder) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "c": [""], "l": [
      {"u": 2, "a": {"p": 1, "ha": "c"}, "c": ["a", {"ty": "fb", "v": "b"}, "b"],
       "clubQna": {"u1": {"status": "o"}, "u2": {}}},
      {"u": 3, "a": {"ha": "c", "p": 1}, "c": ["a", {"v": "b", "ty": "fb"}, "b"],
       "clubQna": {"u2": {}, "u1": {"status": "o"}}},
      {"u": 4, "a": {"ha": "c", "p": 1}, "c": ["a", {"v": "b", "ty": "fb"}, "b"],
       "clubQna": {"u2": {}, "u1": {"status": "x"}}}]})"));
  const auto &lines = doc.root()->children();
  EXPECT_TRUE(lines[0]->lineSame(*lines[1]));
  EXPECT_FALSE(lines[0]->lineSame(*lines[2]));
}

}  // namespace
