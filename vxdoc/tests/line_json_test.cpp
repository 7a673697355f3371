// The line map: writer forms, reader aliases and repairs, and malformed maps.
#include <gtest/gtest.h>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/read_error.h"

namespace {

VxeLine *read(VxeDoc &doc, const char *text) {
  Json map = Json::parse(text);
  return doc.lineNew(doc.rootSubDoc(), &map);
}

TEST(LineJson, WriterForms) {
  struct Case {
    const char *name;
    JsonGetOpt opt;
    const char *expected;
  } cases[] = {
      {"plain", {}, R"({"u": 7, "a": {"p": 1}, "c": ["ab"]})"},
      {"with ids", {.withCharId = true}, R"({"u": 7, "a": {"p": 1}, "c": ["ab"], "ids": [10, 11]})"},
      {"end 0", {.end = 0}, R"({"u": 7, "a": {"p": 1}, "c": []})"},
      {"start 1 drops ids", {.start = 1, .withCharId = true}, R"({"u": 7, "a": {"p": 1}, "c": ["b"]})"},
  };
  for (const Case &c : cases) {
    VxeDoc doc;
    VxeLine *line = read(doc, R"({"u": 7, "a": {"p": 1}, "c": ["ab"], "ids": [10, 11]})");
    EXPECT_EQ(line->jsonGet(c.opt), Json::parse(c.expected)) << c.name;
    EXPECT_EQ(line->jsonGet(c.opt).dump(), Json::parse(c.expected).dump()) << c.name << ": key order";
  }
}

TEST(LineJson, ShortFormWithoutParagraphFlagWritesNull) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"zz": 1, "u": 3, "a": {"ha": "c"}, "c": ["x"], "l": [{"u": 4, "c": []}]})");
  EXPECT_EQ(line->jsonGet({.end = 0}).dump(), R"({"zz":1,"u":3,"a":{"p":null},"c":[]})");
}

TEST(LineJson, ExtraKeysComeFirstAndSurviveUnchanged) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"u": 7, "zz": {"k": [1, 2]}, "a": {"p": 1}, "c": ["ab"], "yy": null})");
  EXPECT_EQ(line->jsonGet().dump(), R"({"zz":{"k":[1,2]},"yy":null,"u":7,"a":{"p":1},"c":["ab"]})");
}

TEST(LineJson, AliasKeysReadAndWrittenUnderTheShortKeys) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"uid": 3, "attr": {"p": 1}, "content": ["x"]})");
  EXPECT_EQ(line->uid, 3);
  EXPECT_EQ(line->ids().size(), 1u);
  EXPECT_TRUE(line->isPara());
  EXPECT_EQ(line->jsonGet().dump(), R"({"u":3,"a":{"p":1},"c":["x"]})");
  // A null short key falls back to the alias.
  VxeLine *nulls = read(doc, R"({"u": null, "uid": 4, "a": null, "attr": {}, "c": null, "content": []})");
  EXPECT_EQ(nulls->jsonGet().dump(), R"({"u":4,"a":{},"c":[]})");
}

TEST(LineJson, IdsFittedToTheContent) {
  struct Case {
    const char *map;
    std::vector<qint64> kept;
    size_t total;
  } cases[] = {
      {R"({"u": 2, "c": ["ab"], "ids": [5, 6, 7]})", {5, 6}, 2},
      {R"({"u": 2, "c": ["abc"], "ids": [5]})", {5}, 3},
      {R"({"u": 2, "c": ["a", {"ty": "im", "itype": "chk"}, {"ty": "fb", "v": "b"}], "ids": [5, 6]})",
       {5, 6},
       2},
      {R"({"u": 2, "c": [], "ids": [5]})", {}, 0},
  };
  for (const Case &c : cases) {
    VxeDoc doc;
    VxeLine *line = read(doc, c.map);
    ASSERT_EQ(line->ids().size(), c.total) << c.map;
    EXPECT_TRUE(std::equal(c.kept.begin(), c.kept.end(), line->ids().begin())) << c.map;
    // Fresh ids follow every id handed out or read before.
    for (size_t i = c.kept.size(); i < c.total; ++i) EXPECT_GT(line->ids()[i], 5 + qint64(i) - 1) << c.map;
  }
}

// Fresh ids used to start from the counter alone and could repeat ids the document read.
TEST(LineJson, FreshIdsNeverRepeatReadIds) {
  VxeDoc doc;
  VxeLine *a = read(doc, R"({"u": 2, "c": ["abc"], "ids": [40, 41, 42]})");
  VxeLine *b = read(doc, R"({"u": 3, "c": ["xy"]})");
  EXPECT_EQ(doc.charIdCnt, 44);
  EXPECT_EQ(b->ids(), (std::vector<qint64>{43, 44}));
  EXPECT_EQ(a->charIdGen(), 45);
}

TEST(LineJson, ContentRepairs) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"u": 2, "c": ["a", null, {"ty": "at", "id": "k"}, {"v": "x"}]})");
  EXPECT_EQ(line->jsonGet()["c"],
            Json::parse(R"(["a", {"ty": "im", "id": "k", "itype": "attach"}, {"v": "x", "ty": "st"}])"));
  EXPECT_EQ(line->length(), 2);
}

TEST(LineJson, AttributeRepairsOfOlderForms) {
  struct Case {
    const char *attr;
    const char *expected;
  } cases[] = {
      {R"({"t": "para"})", R"({"doc": "num"})"},
      {R"({"box": 1, "b": true})", R"({"blk": "box"})"},
      {R"({"list": {"type": "doc"}})", R"({"doc": "num"})"},
      {R"({"list": {"type": "bullet"}})", R"({"t": "bullet"})"},
  };
  for (const Case &c : cases) {
    VxeDoc doc;
    Json map = {{"u", 2}, {"a", Json::parse(c.attr)}, {"c", Json::array()}};
    VxeLine *line = doc.lineNew(doc.rootSubDoc(), &map);
    Json attr = line->attr();
    attr.erase("m");
    EXPECT_EQ(attr, Json::parse(c.expected)) << c.attr;
  }
}

TEST(LineJson, AttachedLinesAndStates) {
  VxeDoc doc;
  const char *text = R"({"u": 2, "a": {"p": 1},
      "desc": {"u": 9, "a": {"p": 1}, "c": ["cap"], "l": [{"u": 10, "c": ["d"]}]},
      "cmts": [{"u": 3, "c": ["comment"], "l": [{"u": 4, "a": {"p": 1}, "c": ["x"]}]}],
      "qna": {"showQ": true, "showA": true, "status": "o", "inputList": ["a"], "mts": 5},
      "clubQna": {"u7": {"status": "x"}},
      "widgets": [],
      "c": ["q"],
      "l": [{"u": 5, "a": {"p": 1}, "c": ["ans"]}]})";
  VxeLine *line = read(doc, text);
  ASSERT_TRUE(line->side().cmts && line->side().cmts->size() == 1);
  VxeLine *cmt = line->side().cmts->front();
  EXPECT_FALSE(cmt->textCounted());
  EXPECT_EQ(cmt->parent(), nullptr);
  EXPECT_TRUE(cmt->isPara());
  EXPECT_EQ(doc.rootSubDoc()->commentLines, std::vector<VxeLine *>{line});
  ASSERT_NE(line->desc(), nullptr);
  EXPECT_EQ(line->desc()->parent(), line);
  EXPECT_TRUE(line->side().widgets && line->side().widgets->empty());

  Json once = line->jsonGet({.withChildren = true});
  VxeLine *again = doc.lineNew(doc.rootSubDoc(), &once);
  Json twice = again->jsonGet({.withChildren = true});
  EXPECT_EQ(once, twice);
  EXPECT_EQ(twice["cmts"][0]["l"].size(), 1u);
  EXPECT_EQ(twice["clubQna"], Json::parse(R"({"u7": {"showQ": true, "showA": false, "status": "x",
                                               "inputList": [], "mts": 0}})"));
  EXPECT_EQ(twice.dump().find("\"ids\""), std::string::npos);
  std::vector<std::string> keys;
  for (auto it = twice.begin(); it != twice.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"u", "a", "desc", "cmts", "qna", "clubQna", "widgets", "c", "l"}));

  line->descSet(nullptr);
  EXPECT_FALSE(line->jsonGet().contains("desc"));
}

// A restore replaces the members few lines carry with what the map holds; the note layer's
// evaluated expressions stay, and a map that fails to read leaves all of them as they were.
TEST(LineJson, RestoreReplacesTheRareMembersAndKeepsExpressions) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"u": 2, "c": ["q"], "qna": {"status": "o"}, "zz": 1, "widgets": []})");
  line->sideEdit().expressionSaves =
      std::make_unique<std::vector<ExpressionSave>>(1, ExpressionSave{1, 2, 3});
  EXPECT_THROW(line->snapshotRestore(Json::parse(R"({"u": 2, "c": 5})")), std::runtime_error);
  ASSERT_TRUE(line->side().qna);
  EXPECT_EQ(line->side().extraKeys, Json::parse(R"({"zz": 1})"));
  EXPECT_TRUE(line->side().widgets);

  line->snapshotRestore(Json::parse(R"({"u": 2, "c": ["q"], "clubQna": {"u7": {"status": "x"}}})"));
  EXPECT_FALSE(line->side().qna);
  EXPECT_FALSE(line->side().widgets);
  EXPECT_TRUE(line->side().extraKeys.is_null());
  ASSERT_TRUE(line->side().clubQna);
  EXPECT_EQ(line->side().clubQna->front().first, "u7");
  ASSERT_TRUE(line->side().expressionSaves);
  EXPECT_EQ(line->side().expressionSaves->front().size, 3);
  Json written = line->jsonGet();
  for (const char *key : {"qna", "zz", "widgets"}) EXPECT_FALSE(written.contains(key)) << key;
  EXPECT_TRUE(written.contains("clubQna"));
}

TEST(LineJson, OlderAnswerListBecomesTheInputList) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"u": 2, "c": [], "qnaListA": ["one", "two"]})");
  ASSERT_TRUE(line->side().qna);
  EXPECT_EQ(*line->side().qna->inputList, (QStringList{"one", "two"}));
  EXPECT_EQ(line->jsonGet()["qna"]["inputList"], Json::parse(R"(["one", "two"])"));
}

TEST(LineJson, EncipheredLineKeepsItsText) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"u": 2, "a": {"enc": true}, "enc": "QUJD", "c": ["ignored"]})");
  EXPECT_TRUE(line->content().empty());
  EXPECT_TRUE(line->ids().empty());
  EXPECT_EQ(line->jsonGet({.withCharId = true}).dump(), R"({"u":2,"a":{"enc":true},"enc":"QUJD"})");
}

TEST(LineJson, WithCharIdReachesChildrenAndDescription) {
  VxeDoc doc;
  VxeLine *line = read(doc, R"({"u": 2, "c": ["a"], "ids": [3], "desc": {"u": 4, "c": ["b"], "ids": [5]},
                                "l": [{"u": 6, "c": ["c"], "ids": [7]}]})");
  Json j = line->jsonGet({.withCharId = true, .withChildren = true});
  EXPECT_EQ(j["ids"], Json::parse("[3]"));
  EXPECT_EQ(j["desc"]["ids"], Json::parse("[5]"));
  EXPECT_EQ(j["l"][0]["ids"], Json::parse("[7]"));
  EXPECT_FALSE(line->jsonGet({.withChildren = false}).contains("l"));
}

TEST(LineJson, CorrectUniqueKeepsTheFirstInVisitingOrder) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [
      {"u": 5, "a": {"p": 1}, "c": ["first"], "l": [{"u": 3, "c": ["x"]}]},
      {"u": 5, "a": {"p": 1}, "c": ["second"]}]})"),
               false);
  Json saved = doc.jsonGetRoot();
  EXPECT_EQ(saved["l"][0]["u"], 5);
  EXPECT_EQ(saved["l"][1]["u"], 6);
  EXPECT_EQ(doc.rootSubDoc()->uidCnt, 6);
}

struct Malformed {
  const char *map;
  const char *error;
};

const Malformed kMalformed[] = {
    {R"([1, 2])", "line map is not an object"},
    {R"({"a": {}, "c": []})", "line map has no uid"},
    {R"({"u": "7", "c": []})", "uid is not an integer"},
    {R"({"u": 1.5, "c": []})", "uid is not an integer"},
    {R"({"u": 18446744073709551615, "c": []})", "uid is out of range"},
    // Ids this far out used to run the counters past the largest 64-bit value.
    {R"({"u": 9223372036854775807, "c": []})", "uid is out of range"},
    {R"({"u": -9223372036854775808, "c": []})", "uid is out of range"},
    {R"({"u": 1, "c": ["ab"], "ids": [9223372036854775807]})", "character id is out of range"},
    {R"({"u": 1, "a": [], "c": []})", "attributes (\"a\") are not a map"},
    {R"({"u": 1})", "line map has no content"},
    {R"({"u": 1, "c": "abc"})", "content is not an array"},
    {R"({"u": 1, "c": [1]})", "content entry is neither text nor a map"},
    {R"({"u": 1, "c": [], "ids": {}})", "character ids (\"ids\") are not a list"},
    {R"({"u": 1, "c": ["a"], "ids": ["x"]})", "character id is not an integer"},
    {R"({"u": 1, "c": [], "ml": []})", "\"ml\" is not a map"},
    {R"({"u": 1, "c": [], "qna": 3})", "qna state is not an object"},
    {R"({"u": 1, "c": [], "qna": {"showA": 1}})", "qna: \"showA\" has the wrong kind"},
    {R"({"u": 1, "c": [], "clubQna": {"u1": []}})", "qna state is not an object"},
    {R"({"u": 1, "c": [], "clubQna": []})", "\"clubQna\" is not a map"},
    {R"({"u": 1, "c": [], "qnaListA": [1]})", "\"qnaListA\" holds an entry that is not text"},
    {R"({"u": 1, "c": [], "cmts": [1]})", "cmts[0]: line map is not an object"},
    {R"({"u": 1, "c": [], "widgets": {}})", "\"widgets\" is not a list"},
    {R"({"u": 1, "c": [], "l": [{"u": 2, "c": []}, "x"]})", "l[1]: line map is not an object"},
    {R"({"u": 1, "c": [], "l": [{"u": 2, "c": [], "l": [{"u": 3}]}]})", "l[0].l[0]: line map has no content"},
    {R"({"u": 1, "c": [], "desc": 5})", "desc: line map is not an object"},
    {R"({"u": 1, "c": [], "desc": {"u": 2, "c": [], "cmts": [{"c": []}]}})",
     "desc.cmts[0]: line map has no uid"},
    {R"({"u": 1, "c": [], "a": {"t": 3}})", "attribute \"t\" is not text"},
    {R"({"u": 1, "c": [], "a": {"list": 3}})", "attribute \"list\" is not a map"},
    {R"({"u": 1, "c": [], "l": [{"u": 2, "c": [], "a": {"list": 1}}]})", "attribute \"list\" is not a map"},
    {R"({"u": 1, "c": [], "qna": {"mts": 9223372036854775807}})", "qna: \"mts\" has the wrong kind"},
};

TEST(LineJson, MalformedRootFailsAndLeavesTheDocumentAsItWas) {
  for (const Malformed &m : kMalformed) {
    VxeDoc doc;
    doc.initRoot(
        Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["keep"]}]})"));
    Json before = doc.jsonGetRoot(true);
    qint64 charIds = doc.charIdCnt;
    VxeLine *root = doc.root();
    try {
      doc.initRoot(Json::parse(m.map));
      ADD_FAILURE() << "loaded: " << m.map;
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(m.error), std::string::npos) << m.map << " -> " << e.what();
    }
    EXPECT_EQ(doc.root(), root) << m.map;
    EXPECT_EQ(doc.charIdCnt, charIds) << m.map;
    EXPECT_EQ(doc.jsonGetRoot(true), before) << m.map;
    EXPECT_TRUE(doc.rootSubDoc()->commentLines.empty()) << m.map;
  }
}

TEST(LineJson, DeeplyNestedValuesAreRefused) {
  std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    std::string map, error;
  } cases[] = {
      {R"({"u": 1, "c": [], "zz": )" + deep + "}", "\"zz\" is nested too deeply"},
      {R"({"u": 1, "a": {"x": )" + deep + "}, \"c\": []}", "attributes (\"a\") are nested too deeply"},
      {R"({"u": 1, "c": [{"ty": "im", "x": )" + deep + "}]}", "content map is nested too deeply"},
  };
  for (const Case &c : cases) {
    VxeDoc doc;
    try {
      doc.initRoot(Json::parse(c.map));
      ADD_FAILURE() << c.error;
    } catch (const DocReadError &e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(LineJson, DeeplyNestedMapsAreRefused) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += R"({"u": 1, "c": [], "l": [)";
  text += R"({"u": 1, "c": []})";
  for (int i = 0; i < 2000; ++i) text += "]}";
  Json map = Json::parse(text);
  VxeDoc doc;
  EXPECT_THROW(doc.initRoot(map), DocReadError);
}

}  // namespace
