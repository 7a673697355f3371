// The text style operations: the content lists they leave, and one undo giving back exactly
// what was there (the replay twin checks every record too).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/ops/text_style.h"
#include "vxdoc/tests/op_test_util.h"
#include "vxdoc/tests/step_check.h"

namespace {

std::unique_ptr<VxeDoc> lines(const std::string &children) {
  return docFrom((R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [)" + children + "]}").c_str());
}

std::string contentOf(VxeDoc &doc, qint64 uid) {
  return contentToJson(doc.lineByUid(uid)->content()).dump();
}

struct LineCase {
  const char *name;
  const char *content;  // the line's content list
  int start, end;
  const TxtStyle *style;
  const char *value;
  bool toggle;
  const char *expected;
};

class OneLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(OneLine, LeavesTheContentAndUndoesInOneStep) {
  const LineCase &c = GetParam();
  auto doc = lines(std::string(R"({"u": 2, "a": {"p": 1}, "c": )") + c.content + "}");
  StepCheck step(*doc);
  VxeLine *l = doc->lineByUid(2);
  qint64 undo = doc->genUndoUid();
  if (c.toggle)
    opStyleToggle(l, c.start, c.end, *c.style, c.value, 0, undo);
  else
    opStyleApply(l, c.start, c.end, *c.style, c.value, 0, undo);
  EXPECT_EQ(contentOf(*doc, 2), c.expected);
  step.undoRestores();
}

const LineCase kLineCases[] = {
    {"BoldOn", R"(["abcdef"])", 0, 3, &TxtStyle::fb, "b", true,
     R"([{"ty":"fb","v":"b"},"abc",{"ty":"fb","v":""},"def"])"},
    {"BoldOff", R"([{"ty":"fb","v":"b"},"abc",{"ty":"fb","v":""},"def"])", 0, 3, &TxtStyle::fb, "b", true,
     R"(["abcdef"])"},
    {"PartlyBoldBecomesBold", R"(["a",{"ty":"fb","v":"b"},"bc",{"ty":"fb","v":""},"def"])", 0, 4,
     &TxtStyle::fb, "b", true, R"([{"ty":"fb","v":"b"},"abcd",{"ty":"fb","v":""},"ef"])"},
    {"ColourOverOtherColoursRestoresTheOneAfter",
     R"(["a",{"ty":"fc","v":"r"},"bc",{"ty":"fc","v":"g"},"de",{"ty":"fb","v":"b"},"f"])", 0, 4,
     &TxtStyle::fc, "b", false,
     R"([{"ty":"fc","v":"b"},"abcd",{"ty":"fc","v":"g"},"e",{"ty":"fb","v":"b"},"f"])"},
    {"NoClosingMarkerWhereTheStyleAlreadyChanges", R"(["abc",{"ty":"fi","v":"i"},"def"])", 0, 3,
     &TxtStyle::fi, "x", false, R"([{"ty":"fi","v":"x"},"abc",{"ty":"fi","v":"i"},"def"])"},
    {"ToTheEndOfTheLine", R"(["abcdef"])", 2, -1, &TxtStyle::ud, "1", false,
     R"(["ab",{"ty":"ud","v":"1"},"cdef"])"},
    {"EmptyLineKeepsNoMarker", R"([""])", 0, 0, &TxtStyle::fb, "b", true, R"([""])"},
    // The marker of the bold run after the range repeats the applied value; the run stays bold.
    {"TheBoldRunAfterTheRangeStaysBold", R"(["dd",{"ty":"fb","v":"b"},"z"])", 0, 1, &TxtStyle::fb, "b", true,
     R"([{"ty":"fb","v":"b"},"d",{"ty":"fb","v":""},"d",{"ty":"fb","v":"b"},"z"])"},
    {"ItalicInsideBoldKeepsTheItalicAfterIt", R"([{"ty":"fb","v":"b"},"abcd",{"ty":"fi","v":"i"},"e"])", 1, 3,
     &TxtStyle::fi, "i", false,
     R"([{"ty":"fb","v":"b"},"a",{"ty":"fi","v":"i"},"bc",{"ty":"fi","v":""},"d",{"ty":"fi","v":"i"},"e"])"},
    // The closing marker repeats the value of the run after the next one, which stays as it was.
    {"TheRunsAfterTheNextOneStayAsTheyWere", R"(["dd",{"ty":"fb","v":"b"},"x",{"ty":"fb","v":""},"z"])", 0, 1,
     &TxtStyle::fb, "b", false,
     R"([{"ty":"fb","v":"b"},"d",{"ty":"fb","v":""},"d",{"ty":"fb","v":"b"},"x",{"ty":"fb","v":""},"z"])"},
    {"AnInlineItemAtTheEndKeepsItsColour", R"(["cdd",{"ty":"im","v":"x"},{"ty":"fc","v":"r"},"z"])", 1, 3,
     &TxtStyle::fc, "g", false,
     R"(["c",{"ty":"fc","v":"g"},"dd",{"ty":"fc","v":""},{"ty":"im","v":"x"},{"ty":"fc","v":"r"},"z"])"},
    {"TheTextAfterAnInlineItemKeepsItsStyle", R"([{"ty":"im","v":"x"},{"ty":"fb","v":"b"},"z"])", 0, 1,
     &TxtStyle::fb, "b", false, R"([{"ty":"fb","v":"b"},{"ty":"im","v":"x"},"z"])"},
};

INSTANTIATE_TEST_SUITE_P(TextStyle, OneLine, ::testing::ValuesIn(kLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The value of each style kind for each character of a content list, read as the editor shows
// it: the last marker of the kind before the character; "" values left out.
std::vector<std::map<std::string, std::string>> stylesPerChar(const Json &content) {
  std::map<std::string, std::string> now;
  std::vector<std::map<std::string, std::string>> out;
  for (const Json &e : content) {
    if (e.is_string()) {
      out.insert(out.end(), e.get<std::string>().size(), now);
    } else if (e.value("ty", "") == "im") {
      out.push_back(now);
    } else if (e.value("ty", "") != "lk") {
      if (e.value("v", "").empty())
        now.erase(e.value("ty", ""));
      else
        now[e.value("ty", "")] = e.value("v", "");
    }
  }
  return out;
}

// Random lines of runs, markers of three kinds, inline items and links, each given one value over
// a random range: the range reads the value, every other character reads what it did, and one
// undo gives back the exact list.
TEST(TextStyle, ApplyingChangesTheRangeAndNothingElse) {
  std::mt19937 random(7);
  const TxtStyle *styles[] = {&TxtStyle::fb, &TxtStyle::fi, &TxtStyle::fc};
  const char *values[3][3] = {{"b", "", "b"}, {"i", "", "i"}, {"r", "g", ""}};
  for (int round = 0; round < 2000; ++round) {
    Json c = Json::array();
    for (int i = 0, n = 1 + int(random() % 6); i < n; ++i) {
      const int pick = int(random() % 7);
      if (pick < 2)
        c.push_back(std::string(1 + random() % 2, char('a' + random() % 5)));
      else if (pick == 2)
        c.push_back(Json{{"ty", "im"}, {"v", "x"}});
      else if (pick == 3)
        c.push_back(Json{{"ty", "lk"}, {"v", "u"}});
      else {
        const int k = int(random() % 3);
        c.push_back(Json{{"ty", std::string(styles[k]->ty)}, {"v", values[k][random() % 3]}});
      }
    }
    c.push_back("z");
    auto doc = lines(std::string(R"({"u": 2, "a": {"p": 1}, "c": )") + c.dump() + "}");
    VxeLine *l = doc->lineByUid(2);
    const Json before = contentToJson(l->content());
    const int start = int(random() % l->length());
    const int end = start + 1 + int(random() % (l->length() - start));
    const int k = int(random() % 3);
    const std::string value = values[k][random() % 3];
    opStyleApply(l, start, end, *styles[k], value, 0, doc->genUndoUid());
    std::vector<std::map<std::string, std::string>> expected = stylesPerChar(before);
    for (int i = start; i < end; ++i)
      value.empty() ? void(expected[i].erase(std::string(styles[k]->ty)))
                    : void(expected[i][std::string(styles[k]->ty)] = value);
    const std::string what = before.dump() + " [" + std::to_string(start) + ", " + std::to_string(end) +
                             ") " + std::string(styles[k]->ty) + "=" + value;
    ASSERT_EQ(stylesPerChar(contentToJson(l->content())), expected)
        << what << " gave " << contentToJson(l->content()).dump();
    doc->actUndoCont(0);
    ASSERT_EQ(contentToJson(doc->lineByUid(2)->content()), before) << what;
  }
}

TEST(TextStyle, UndoOfTheBoldToggleOffGivesBackTheExactList) {
  auto doc = lines(R"({"u": 2, "a": {"p": 1}, "c": [{"ty":"fb","v":"b"},"abc",{"ty":"fb","v":""},"def"]})");
  const std::string before = contentOf(*doc, 2);
  opStyleToggle(doc->lineByUid(2), 0, 3, TxtStyle::fb, "b", 0, doc->genUndoUid());
  ASSERT_EQ(contentOf(*doc, 2), R"(["abcdef"])");
  doc->actUndoCont(0);
  EXPECT_EQ(contentOf(*doc, 2), before);
  doc->actRedoCont(0);
  EXPECT_EQ(contentOf(*doc, 2), R"(["abcdef"])");
}

// Three lines "abc", "def", "ghi" at positions 0, 4 and 8.
std::unique_ptr<VxeDoc> threeLines(const char *first, const char *second, const char *third) {
  return lines(std::string(R"({"u": 2, "a": {"p": 1}, "c": )") + first +
               R"(}, {"u": 3, "a": {"p": 1}, "c": )" + second + R"(}, {"u": 4, "a": {"p": 1}, "c": )" +
               third + "}");
}

TEST(TextStyle, ToggleAcrossLinesIsDecidedOnceForTheWholeRange) {
  const char *bold = R"([{"ty":"fb","v":"b"},"abc"])";
  auto doc = threeLines(bold, R"([{"ty":"fb","v":"b"},"def"])", R"(["ghi"])");
  StepCheck step(*doc);
  EXPECT_EQ(doFormat(*doc, 0, 11, TxtStyle::fb, "b", {}, false), 3);
  EXPECT_EQ(contentOf(*doc, 2), bold);
  EXPECT_EQ(contentOf(*doc, 4), R"([{"ty":"fb","v":"b"},"ghi"])");
  step.undoRestores();

  EXPECT_EQ(doFormat(*doc, 0, 11, TxtStyle::fb, "b", {}, false), 3);
  EXPECT_EQ(doFormat(*doc, 0, 11, TxtStyle::fb, "b", {}, false), 3);
  EXPECT_EQ(contentOf(*doc, 2), R"(["abc"])");
  EXPECT_EQ(contentOf(*doc, 3), R"(["def"])");
  EXPECT_EQ(contentOf(*doc, 4), R"(["ghi"])");
}

TEST(TextStyle, ARangeEndingAtALineBreakLeavesTheNextLine) {
  auto doc = threeLines(R"(["abc"])", R"(["def"])", R"(["ghi"])");
  // "bc" and the line break: the range ends at offset 0 of the next line.
  EXPECT_EQ(doFormat(*doc, 1, 3, TxtStyle::fb, "b", {}, true), 1);
  EXPECT_EQ(contentOf(*doc, 2), R"(["a",{"ty":"fb","v":"b"},"bc"])");
  EXPECT_EQ(contentOf(*doc, 3), R"(["def"])");
  EXPECT_EQ(doFormat(*doc, 1, 4, TxtStyle::fb, "b", {}, true), 2);
  EXPECT_EQ(contentOf(*doc, 3), R"([{"ty":"fb","v":"b"},"d",{"ty":"fb","v":""},"ef"])");
}

TEST(TextStyle, ACollapsedSelectionFormatsTheWholeLine) {
  auto doc = threeLines(R"(["abc"])", R"(["def"])", R"(["ghi"])");
  EXPECT_EQ(doFormat(*doc, 5, -1, TxtStyle::fi, "i", {}, false), 1);
  EXPECT_EQ(contentOf(*doc, 3), R"([{"ty":"fi","v":"i"},"def"])");
}

TEST(TextStyle, EmptyAndSeparatorLinesNeitherBlockTheToggleNorKeepMarkers) {
  auto doc = lines(R"({"u": 2, "a": {"p": 1}, "c": [{"ty":"fb","v":"b"},"abc"]},
                    {"u": 3, "a": {"p": 1}, "c": [""]},
                    {"u": 4, "a": {"p": 1, "sp": 1}, "c": [""]},
                    {"u": 5, "a": {"p": 1}, "c": [{"ty":"fb","v":"b"},"def"]})");
  StepCheck step(*doc);
  // Everything with text is bold already: the toggle switches bold off.
  EXPECT_EQ(doFormat(*doc, 0, 9, TxtStyle::fb, "b", {}, false), 4);
  for (qint64 uid : {3, 4}) EXPECT_EQ(contentOf(*doc, uid), R"([""])");
  EXPECT_EQ(contentOf(*doc, 2), R"(["abc"])");
  EXPECT_EQ(contentOf(*doc, 5), R"(["def"])");
  step.undoRestores();
}

TEST(TextStyle, AWorkerGivenByTheCallerDoesEachSegment) {
  auto doc = threeLines(R"(["abc"])", R"(["def"])", R"(["ghi"])");
  std::vector<std::string> seen;
  FormatFunc record = [&](VxeLine *l, int s, int e, const TxtStyle &, const std::string &v, OptInt caret,
                          OptInt) {
    seen.push_back(l->text().toStdString() + ":" + std::to_string(s) + "-" + std::to_string(e) + "=" + v +
                   "@" + std::to_string(*caret));
  };
  EXPECT_EQ(doFormat(*doc, 2, 8, TxtStyle::fs, "12", {}, true, record), 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"abc:2-3=12@2", "def:0-3=12@2", "ghi:0-2=12@2"}));
}

TEST(TextStyle, APositionPastTheEndIsRefusedBeforeAnyChange) {
  auto doc = threeLines(R"(["abc"])", R"(["def"])", R"(["ghi"])");
  StepCheck step(*doc);
  EXPECT_THROW(doFormat(*doc, 50, 2, TxtStyle::fb, "b", {}, false), std::runtime_error);
  step.unchanged();
}

}  // namespace
