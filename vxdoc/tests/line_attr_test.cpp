// Line attributes, inline item values and the study state.
#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

class AttrTest : public ::testing::Test {
 protected:
  void SetUp() override { CoClock::setManual(1'700'000'000'500); }
  void TearDown() override { CoClock::setReal(); }
  VxeDoc doc;
  VxeLine *line = doc.root()->lineAdd(true);
};

TEST_F(AttrTest, SettersDropDefaults) {
  line->attrSetInt(LineAttr::f, 1);
  EXPECT_EQ(line->attr()["f"], 1);
  line->attrSetInt(LineAttr::f, -1);
  EXPECT_FALSE(line->attr().contains("f"));
  EXPECT_EQ(line->attrGetInt(LineAttr::f), -1);

  line->attrSetStr(LineAttr::ha, "l");
  EXPECT_FALSE(line->attr().contains("ha"));
  EXPECT_FALSE(line->attr().contains("m"));
  EXPECT_FALSE(doc.rootSubDoc()->changeTime);
  line->attrSetStr(LineAttr::ha, "c");
  EXPECT_EQ(line->attr()["ha"], "c");
  EXPECT_EQ(line->attr()["m"], 1'700'000'000);
  EXPECT_TRUE(doc.rootSubDoc()->changeTime);

  line->attrSetBool(LineAttr::pshow, false);
  EXPECT_EQ(line->attr()["pshow"], false);
  line->attrSetBool(LineAttr::pshow, true);
  EXPECT_FALSE(line->attr().contains("pshow"));
}

TEST_F(AttrTest, ParagraphFlagAndAttributeP) {
  line->setIsPara(false);
  EXPECT_FALSE(line->attr().contains("p"));
  line->attrSetInt(LineAttr::p, 1);
  EXPECT_EQ(line->attr()["p"], 1);
  EXPECT_TRUE(line->isPara()) << "the flag follows the attribute however it is written";
  line->attrErase("p");
  EXPECT_FALSE(line->isPara());
  line->setIsPara(true);
  EXPECT_TRUE(line->isPara());
}

TEST_F(AttrTest, DefaultsAndKinds) {
  EXPECT_DOUBLE_EQ(line->attrGetDouble(), 0.8);
  EXPECT_EQ(line->attrGetStr(LineAttr::widgetType), "rect");
  EXPECT_TRUE(line->attrGetBool(LineAttr::infiniteW));
  EXPECT_EQ(line->attrGetInt(LineAttr::trans), 255);
  EXPECT_EQ(LineAttr::gridHeaderCrDart.key, "gridHeaderCrDart");
  // A default of another kind never matches, so the value is stored.
  line->attrSetInt(LineAttr::blockBdWidth, 0);
  EXPECT_EQ(line->attr()["blockBdWidth"], 0);
  line->attrSetValue(LineAttr::f, "x");
  EXPECT_THROW(line->attrGetInt(LineAttr::f), std::runtime_error);
  EXPECT_FALSE(line->isFolded());
}

TEST_F(AttrTest, Blocks) {
  EXPECT_EQ(line->attrGetBlock(), std::nullopt);
  line->attrSetValue(LineAttr::blk, "grid2");
  EXPECT_EQ(*line->attrGetBlock(), BlockType::grid2);
  line->attrSetValue(LineAttr::blk, "star");
  BlockType star = *line->attrGetBlock();
  EXPECT_EQ(star.key, "star");
  EXPECT_FALSE(star.known);
  EXPECT_FALSE(star == BlockType::fromStr("star"));
}

TEST_F(AttrTest, TagLists) {
  EXPECT_EQ(line->attrGetStrList(), std::nullopt);
  line->attrSetValue(LineAttr::cls, Json::array({"a", "b"}));
  EXPECT_EQ(*line->attrGetStrList(), (QStringList{"a", "b"}));
  line->attrSetValue(LineAttr::cls, 3);
  try {
    line->attrGetArray();
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "attr nodecls is not array");
  }
}

TEST(LineAttr, Lookup) {
  EXPECT_EQ(&LineAttr::blockBdWidth, &LineAttr::blockBdWidth);
  EXPECT_EQ(&LineAttr::exp, &LineAttr::exp);
  for (const char *outside : {"i", "alarmMark", "gridHeaderCrDart", "zz"}) {
    try {
      LineAttr::fromStr(outside);
      ADD_FAILURE() << outside;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), std::string("unknown LineAttr[") + outside + "]");
    }
  }
}

TEST(LineItems, FileItems) {
  Json attach = Json::parse(R"({"ty": "im", "itype": "attach", "id": "g.1", "ow": 2, "oh": 3, "scale": 1})");
  LineItemFile f = LineItemFile::fromJson(attach);
  EXPECT_DOUBLE_EQ(f.scale, 1.0);
  EXPECT_TRUE(attach["scale"].is_number_float());
  Json noScale = Json::parse(R"({"ty": "im", "itype": "fileKey", "key": "{}", "ow": 2, "oh": 3})");
  EXPECT_DOUBLE_EQ(LineItemFile::fromJson(noScale).scale, 0.3);
  EXPECT_EQ(LineItemFile::fromJson(noScale).toJson().dump(),
            R"({"ty":"im","itype":"fileKey","key":"{}","ow":2,"oh":3,"scale":0.3})");
  Json missing = Json::parse(R"({"ty": "im", "itype": "attach", "id": "g.1", "oh": 3})");
  EXPECT_THROW(LineItemFile::fromJson(missing), std::runtime_error);
  Json unknown = Json::parse(R"({"ty": "im", "itype": "zz", "id": "g.1", "ow": 1, "oh": 3})");
  try {
    LineItemFile::fromJson(unknown);
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "unknown ItemType[zz]");
  }
}

TEST(LineItems, FileKey) {
  FileKey k = FileKey::fromJson(Json::parse(
      R"({"method": "https", "groupUid": 5, "dataId": 9, "name": "a.png", "size": 10, "zz": [1]})"));
  EXPECT_EQ(k.grpT, FileGroupType::chat);
  EXPECT_EQ(k.preview, "");
  EXPECT_EQ(k.w, 0);
  EXPECT_EQ(k.serUid, 1);
  EXPECT_EQ(k.extra, Json::parse(R"({"zz": [1]})"));
  EXPECT_EQ(k.toJson().dump(),
            R"({"zz":[1],"method":"https","groupUid":5,"dataId":9,"name":"a.png","size":10,"preview":"",)"
            R"("grpT":"c","w":0,"h":0,"serUid":1})");
  FileKey user = FileKey::fromJson(Json::parse(R"({"method": "https", "groupUid": 0, "dataId": 9, "name": "a",
                                                   "size": 1})"));
  EXPECT_EQ(user.grpT, FileGroupType::user);
  EXPECT_FALSE(FileGroupType::fromStr("q").known);
  EXPECT_THROW(FileKey::fromJson(Json::parse(R"({"method": "https", "groupUid": 0})")), std::runtime_error);
}

TEST(LineItems, AlarmsWeekAndLinks) {
  LineItemAlarm a = LineItemAlarm::fromJson(Json::parse(
      R"({"ty": "im", "itype": "alarm", "id": 4, "name": "n", "at": "2026-03-01T09:30:00.250"})"));
  EXPECT_EQ(a.mode, "onetime");
  EXPECT_EQ(a.week.week, 0);
  EXPECT_EQ(a.toJson()["at"], "2026-03-01T09:30:00.250");
  EXPECT_EQ(alarmModeFromStr("week"), AlarmMode::week);
  EXPECT_EQ(alarmModeFromStr("daily"), std::nullopt);

  WeekInt w{1};
  w.setTue(true);
  EXPECT_EQ(w.week, 3);
  w.setTue(true);
  EXPECT_EQ(w.week, 3);
  w.setTue(false);
  EXPECT_EQ(w.week, 1);
  EXPECT_TRUE(WeekInt{127}.sun());

  LineItemDoc d =
      LineItemDoc::fromJson(Json::parse(R"({"ty": "im", "itype": "doc", "name": "n", "gsId": "u.g.1"})"));
  EXPECT_EQ(d.highlight, "");
  EXPECT_FALSE(d.toJson().contains("lineUid"));
  d.lineUid = 7;
  EXPECT_EQ(d.toJson()["lineUid"], 7);
  EXPECT_FALSE(LineItemLink::fromJson(Json::parse(R"({"name": "n", "url": "u"})")).preview);
  EXPECT_EQ(LineItemCheckBox{}.toJson().dump(), R"({"ty":"im","itype":"chk","vv":0,"tri":false})");
  EXPECT_EQ(LineItemIcon::fromJson(Json::parse(R"({"id": "star"})")).cr, "");
}

TEST(LineItems, LookupsInADocument) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "c": [""], "l": [
      {"u": 2, "c": ["a", {"ty": "im", "itype": "attach", "id": "g.1", "ow": 1, "oh": 1}]},
      {"u": 3, "c": ["b"], "widgets": [{"u": 4, "a": {"img": {"id": "g.1"}}, "c": []}]},
      {"u": 5, "c": [{"ty": "im", "itype": "alarm", "id": 1, "at": "2026-01-01T00:00:00.000"}]}]})"));
  std::vector<qint64> uids;
  for (VxeLine *l : doc.linesByFileId("g.1")) uids.push_back(l->uid);
  EXPECT_EQ(uids, (std::vector<qint64>{2, 3}));
  EXPECT_TRUE(doc.lineExistsByFileId("g.1"));
  EXPECT_FALSE(doc.lineExistsByFileId("g.2"));
  EXPECT_EQ(doc.root()->children()[2]->alarmList().size(), 1u);
}

TEST(Qna, StateJson) {
  VxeQnaSt s = VxeQnaSt::fromJson(Json::object());
  EXPECT_TRUE(s.showQ);
  EXPECT_FALSE(s.showA);
  EXPECT_EQ(s.status, QnaStatus::notAnswered);
  EXPECT_EQ(s.toJson().dump(), R"({"showQ":true,"showA":false,"status":"","inputList":[],"mts":0})");
  s.mtsMs = 5'000 + 1'500;
  EXPECT_EQ(s.toJson()["mts"], 6);
  VxeQnaSt fresh;
  EXPECT_FALSE(fresh.toJson().contains("inputList"));
  VxeQnaSt odd = VxeQnaSt::fromJson(Json::parse(R"({"status": "z", "mts": 2})"));
  EXPECT_FALSE(odd.status.known);
  EXPECT_EQ(odd.mtsMs, 2000);
  EXPECT_EQ(odd, VxeQnaSt::fromJson(odd.toJson()));
}

}  // namespace
