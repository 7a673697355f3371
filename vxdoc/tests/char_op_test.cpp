// Edit records: factories and the exchange form.
#include <gtest/gtest.h>

#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/records/char_op.h"

namespace {

std::string keys(const Json &j) {
  std::string out;
  for (auto it = j.begin(); it != j.end(); ++it) out += (out.empty() ? "" : ",") + it.key();
  return out;
}

struct Built {
  const char *name;
  CharOp op;
  const char *json;
  const char *log = nullptr;  // the log text, where it differs from the compact exchange form
};

// One record of every kind, as its factory builds it, with the exchange form it must have and
// its log text, which gives the note's text and maps by their sizes.
std::vector<Built> everyKind() {
  Json line = Json::parse(R"({"u": 9, "a": {"p": 1}, "c": ["x"]})");
  return {
      {"caret", CharOp::caret(0, 2, 11), R"({"type":"caret","sid":0,"lid":2,"cid":11})"},
      {"add", CharOp::add(1, 2, -1, Content{CNode("ab")}, std::vector<qint64>{7, 8}, false),
       R"({"type":"add","sid":1,"lid":2,"cid":-1,"insert":["ab"],"charIds":[7,8],"pre":false})",
       R"({"type":"add","sid":1,"lid":2,"cid":-1,"insert":{"positions":2},"charIds":[7,8],"pre":false})"},
      {"del", CharOp::del(0, 2, 12, 3), R"({"type":"del","sid":0,"lid":2,"cid":12,"pre":true,"delCnt":3})"},
      {"addLine", CharOp::addLine(0, {}, -1, 1, 0, true, line),
       R"({"type":"addLine","sid":0,"targetLineId":1,"addPos":0,"addPara":true,"node":{"u":9,"a":{"p":1},"c":["x"]}})",
       R"({"type":"addLine","sid":0,"targetLineId":1,"addPos":0,"addPara":true,"node":{"values":6}})"},
      {"addLine desc", CharOp::addLine(0, 9, -1, 4, -1, false, std::nullopt, LineType::desc),
       R"({"type":"addLine","sid":0,"lid":9,"cid":-1,"targetLineId":4,"addPos":-1,"addPara":false,"lineType":"desc"})"},
      {"delLine", CharOp::delLine(0, 5, true),
       R"({"type":"delLine","sid":0,"targetLineId":5,"fullDel":true})"},
      {"sepLine", CharOp::sepLine(0, {}, 12, 2, Json::parse(R"({"p":1})"), 3, 0),
       R"({"type":"sepLine","sid":0,"targetLineId":2,"sepParentId":3,"sepPos":0,"node":{"p":1}})",
       R"({"type":"sepLine","sid":0,"targetLineId":2,"sepParentId":3,"sepPos":0,"node":{"values":2}})"},
      {"upLine", CharOp::upLine(0, 3, 20, 2),
       R"({"type":"upLine","sid":0,"lid":3,"cid":20,"targetLineId":2})"},
      {"giveChildren", CharOp::giveChildren(0, 3, 20, 2, {}, {4, 5}),
       R"({"type":"giveChildren","sid":0,"lid":3,"cid":20,"parentLineId":2,"childrenIds":[4,5]})"},
      {"attrSet", CharOp::attrSet(0, 2, -1, LineAttr::ha, "c"),
       R"({"type":"attrSet","sid":0,"lid":2,"cid":-1,"attrSet":"ha","attrVal":"c"})",
       R"({"type":"attrSet","sid":0,"lid":2,"cid":-1,"attrSet":"ha","attrVal":{"bytes":1}})"},
      {"attrSetFull", CharOp::attrSetFull(0, 2, -1, Json::parse(R"({"p":1,"ha":"r"})")),
       R"({"type":"attrSetFull","sid":0,"lid":2,"cid":-1,"node":{"p":1,"ha":"r"}})",
       R"({"type":"attrSetFull","sid":0,"lid":2,"cid":-1,"node":{"values":3}})"},
      {"styleApply", CharOp::styleInsert(0, 2, 12, TxtStyle::fb, "b", true),
       R"({"type":"styleApply","sid":0,"lid":2,"cid":12,"style":"fb","styleVal":"b","styleReplace":true})",
       R"({"type":"styleApply","sid":0,"lid":2,"cid":12,"style":"fb","styleVal":{"bytes":1},"styleReplace":true})"},
      {"nodeInsert", CharOp::nodeInsert(0, 2, 12, Json::parse(R"({"ty":"lk","v":"x"})")),
       R"({"type":"nodeInsert","sid":0,"lid":2,"cid":12,"node":{"ty":"lk","v":"x"}})",
       R"({"type":"nodeInsert","sid":0,"lid":2,"cid":12,"node":{"values":3}})"},
      {"nodeRemove", CharOp::nodeRemove(0, 2, 12, Json::parse(R"({"ty":"lk","v":"x"})")),
       R"({"type":"nodeRemove","sid":0,"lid":2,"cid":12,"node":{"ty":"lk","v":"x"}})",
       R"({"type":"nodeRemove","sid":0,"lid":2,"cid":12,"node":{"values":3}})"},
      {"script", CharOp::script(0, ScriptAction::modify, Json::parse(R"({"uid":"abc"})")),
       R"({"type":"script","sid":0,"scriptAct":"modify","node":{"uid":"abc"}})",
       R"({"type":"script","sid":0,"scriptAct":"modify","node":{"values":2}})"},
      {"scriptRun", CharOp::scriptRun(0, 2), R"({"type":"scriptRun","sid":0,"lid":2,"cid":null})"},
  };
}

TEST(CharOpJson, EveryKindWritesItsFieldsAndReadsBack) {
  for (const Built &b : everyKind()) {
    SCOPED_TRACE(b.name);
    Json written = b.op.toJson();
    Json expected = Json::parse(b.json);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(keys(written), keys(expected)) << "key order";
    EXPECT_EQ(b.op.toString().toStdString(), b.log ? std::string(b.log) : written.dump()) << "the log text";
    CharOp copy = b.op;
    EXPECT_EQ(copy.toJson(), written) << "a copy";
    copy = CharOp::caret(0, 1, 1);
    copy = b.op;
    EXPECT_EQ(copy.toJson(), written) << "a copy assigned";
    CharOp read = CharOp::fromJson(written);
    EXPECT_EQ(read.toJson(), written);
    EXPECT_EQ(read.lineType, b.op.lineType);
    if (b.op.type != CharOpType::scriptRun) {
      EXPECT_EQ(read.type, b.op.type);
    }
  }
}

// What the log text writes it escapes as the JSON writer does (the kind of a foreign record is
// any text a peer sends); the inserted text it never writes.
TEST(CharOpJson, TheLogTextEscapesAsTheJsonWriterAndHoldsNoText) {
  CharOp foreign = CharOp::fromJson(Json{{"type", "a\"b\\c\nd\te\x01 \xc3\xa9"}, {"sid", 0}});
  EXPECT_EQ(foreign.toString().toStdString(), foreign.toJson().dump());
  CharOp op = CharOp::add(0, 2, -1,
                          Content{CNode(QString::fromUtf8("secret a\"b\\c\nd\te\x01 \xc3\xa9")),
                                  CNode(Json{{"ty", "fb"}, {"v", "b"}})},
                          std::nullopt, true);
  EXPECT_EQ(op.toString().toStdString(),
            R"({"type":"add","sid":0,"lid":2,"cid":-1,"insert":{"positions":19},"pre":true})");
}

TEST(CharOpJson, KeysFollowTheFixedOrderWhateverTheSettingOrder) {
  CharOp op;
  op.type = CharOpType::add;
  op.extMut().node = Json::object();
  op.extMut().addPara = true;
  op.extMut().attrVal = 1;
  op.extMut().childrenIds = std::vector<qint64>{1};
  op.extMut().fullDel = false;
  op.extMut().style = "fb";
  op.extMut().targetLineId = 3;
  op.delCnt = 1;
  op.pre = true;
  op.charIds = CharIds();
  op.insert = Content{};
  op.cid = 4;
  op.lid = 2;
  EXPECT_EQ(keys(op.toJson()),
            "type,sid,lid,cid,insert,charIds,pre,delCnt,targetLineId,style,fullDel,childrenIds,attrVal,"
            "addPara,node");
}

TEST(CharOpJson, ScriptRunAndForeignKeysReadAsUnknownKinds) {
  for (const char *key : {"scriptRun", "teleport"}) {
    CharOp op = CharOp::fromJson(Json{{"type", key}, {"sid", 0}});
    EXPECT_EQ(op.type, CharOpType::unknown);
    EXPECT_EQ(op.toJson()["type"], key);
  }
  EXPECT_EQ(charOpTypeFromStr("giveChildren"), CharOpType::giveChildren);
}

TEST(CharOpJson, OldRecordsWithoutLineTypeConcernChildren) {
  CharOp op = CharOp::fromJson(Json::parse(R"({"type":"delLine","sid":0,"targetLineId":5,"fullDel":true})"));
  EXPECT_EQ(op.lineType, LineType::normal);
  EXPECT_FALSE(op.toJson().contains("lineType"));
  CharOp desc =
      CharOp::fromJson(Json::parse(R"({"type":"delLine","sid":0,"targetLineId":5,"lineType":"desc"})"));
  EXPECT_EQ(desc.lineType, LineType::desc);
}

TEST(CharOpJson, WrongValuesFailNamingTheKey) {
  struct Case {
    const char *json;
    const char *error;
  } cases[] = {
      {R"({"sid":0})", "charOp has no \"type\""},
      {R"({"type":"add"})", "charOp has no \"sid\""},
      {R"({"type":5,"sid":0})", "charOp \"type\" is not text"},
      {R"({"type":"add","sid":0,"lid":"2"})", "charOp \"lid\" is not an integer"},
      {R"({"type":"add","sid":0,"charIds":[1,"x"]})", "charOp \"charIds\" is not an integer"},
      {R"({"type":"add","sid":0,"pre":1})", "charOp \"pre\" is not a boolean"},
      {R"({"type":"add","sid":0,"insert":"ab"})", "charOp \"insert\" is not a list"},
      {R"({"type":"addLine","sid":0,"node":[1]})", "charOp \"node\" is not a map"},
      {R"({"type":"addLine","sid":0,"lineType":"row"})", "unknown LineType[row]"},
      {R"([1])", "charOp is not a map"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.json);
    try {
      CharOp::fromJson(Json::parse(c.json));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST(CharOpJson, ScriptActionKeys) {
  EXPECT_EQ(scriptActionFromStr("del"), ScriptAction::del);
  try {
    scriptActionFromStr("run");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Unknown ScriptAction[run]");
  }
}

TEST(CharOpJson, CopiesDoNotShareTheFurtherFields) {
  CharOp a = CharOp::attrSet(0, 2, -1, LineAttr::ha, "c");
  CharOp b = a;
  b.extMut().attrVal = "r";
  EXPECT_EQ(*a.ext().attrVal, "c");
}

}  // namespace
