// The reading rules that differ from one message to another: end markers and deletion
// shortcuts, second key names, defaults, reordering, the writers that differ from their readers.
#include "vxproto/cmd_index.h"
#include "vxproto/msg_util.h"

#include <gtest/gtest.h>

#include "vxproto/tests/throws_text.h"

#include <QTimeZone>

namespace {

std::vector<std::string> keysOf(const Json &j) {
  std::vector<std::string> keys;
  for (const auto &[k, v] : j.items()) keys.push_back(k);
  return keys;
}

TEST(DataSyncItem, EndMarkerReadsOnlyTheSyncId) {
  const ResDataSync r = ResDataSync::fromJson(Json::parse(R"({"lstData":[{"h_syncId":0}]})"));
  ASSERT_EQ(r.lstData.size(), 1u);
  const ResDataSyncItem &end = r.lstData[0];
  EXPECT_TRUE(end.isEnd());
  EXPECT_EQ(end.h_dataId, 0);
  EXPECT_EQ(end.h_act, "");
  EXPECT_EQ(end.d_conId, 0);
  EXPECT_EQ(end.d_name, QString());
  EXPECT_EQ(end.d_type.code(), "");
  EXPECT_EQ(end.d_cts, time0());
  EXPECT_FALSE(end.d_sender.has_value());
  EXPECT_TRUE(end.hact == HistoryAct::ad);
  // Required even in the end marker.
  EXPECT_EQ(throwsText([] { ResDataSyncItem::fromJson(Json::parse(R"({"h_syncId":null})")); }),
            "ResDataSyncItem: \"h_syncId\" is missing");
}

TEST(DataSyncItem, DeletionReadsOnlyTheKeysThatNameTheItem) {
  Json del = Json::parse(R"({"h_syncId":3,"h_act":"dt","d_type":"ki","h_dataId":10001})");
  const ResDataSyncItem d = ResDataSyncItem::fromJson(del);
  EXPECT_TRUE(d.hact == HistoryAct::dt);
  EXPECT_TRUE(d.d_type == DataType::ki);
  EXPECT_EQ(d.h_dataId, 10001);
  EXPECT_EQ(d.d_conId, 0);
  EXPECT_EQ(d.d_name, QString());
  EXPECT_EQ(d.d_attr, "");
  EXPECT_EQ(d.d_mts, time0());

  del["h_act"] = "md";
  EXPECT_EQ(throwsText([&] { ResDataSyncItem::fromJson(del); }), "ResDataSyncItem: \"d_pid\" is missing");
}

TEST(DataSyncItem, MissingOptionalKeysAndUnknownActions) {
  const Json item = Json::parse(
      R"({"h_syncId":4,"h_act":"zz","d_type":"ki","h_dataId":10001,"d_pid":0,"d_rev":1,"d_attr":"{}","d_data":"{}","d_cts":1,"d_mts":2})");
  const ResDataSyncItem r = ResDataSyncItem::fromJson(item);
  EXPECT_EQ(r.h_uid, "");
  EXPECT_EQ(r.d_puid, "");
  EXPECT_FALSE(r.d_sender.has_value());
  EXPECT_FALSE(r.d_conId.has_value());
  EXPECT_FALSE(r.hact.known());
  for (const HistoryAct *a : HistoryAct::listed()) EXPECT_FALSE(r.hact == *a);
}

TEST(WireRules, ErrorsInsideListsNameTheElement) {
  const Json reply =
      Json::parse(R"({"lstData":[{"h_syncId":0},{"h_syncId":2,"h_act":"ad","d_type":"ki","h_dataId":"x"}]})");
  EXPECT_EQ(throwsText([&] { ResDataSync::fromJson(reply); }),
            "ResDataSync: \"lstData\"[1]: ResDataSyncItem: \"h_dataId\" is not an integer");
}

// The server's old versions are the local old-revision records: the same reader, typed at once.
TEST(WireRules, HistoryRepliesReadOldRevisionRecords) {
  const ResHistoryFind r = ResHistoryFind::fromJson(Json::parse(
      R"({"lst":[{"rowid":null,"dataId":10002,"rev":3,"date":1700000000,"pid":5,"data":"{\"a\":1}"}]})"));
  ASSERT_EQ(r.lst.size(), 1u);
  EXPECT_FALSE(r.lst[0].rowid.has_value());
  EXPECT_EQ(r.lst[0].groupUid, 0);
  EXPECT_EQ(r.lst[0].sync, 0);
  EXPECT_EQ(r.lst[0].rev, 3);
  EXPECT_EQ(r.lst[0].pid, 5);
  EXPECT_EQ(r.lst[0].data, R"({"a":1})");
  EXPECT_EQ(r.lst[0].getDate().toSecsSinceEpoch(), 1700000000);

  const struct {
    const char *reply;
    const char *error;
  } bad[] = {
      {R"({"lst":[{"date":1,"pid":0,"data":"{}"}]})",
       R"(ResHistoryFind: "lst"[0]: record: "rev" is missing)"},
      {R"({"lst":[{"rev":1,"date":"1","pid":0,"data":"{}"}]})",
       R"(ResHistoryFind: "lst"[0]: record: "date" is not an integer)"},
      {R"({"lst":[{"rev":1,"date":1,"pid":0,"data":{}}]})",
       R"(ResHistoryFind: "lst"[0]: record: "data" is not a text)"},
      {R"({"lst":[{"rowid":1.5,"rev":1,"date":1,"pid":0,"data":""}]})",
       R"(ResHistoryFind: "lst"[0]: record: "rowid" is not an integer)"},
      {R"({"lst":[7]})", R"(ResHistoryFind: "lst"[0]: element is not a map)"},
  };
  for (const auto &c : bad)
    EXPECT_EQ(throwsText([&] { ResHistoryFind::fromJson(Json::parse(c.reply)); }), c.error) << c.reply;
}

TEST(WireRules, SecondKeyNames) {
  EXPECT_EQ(NotiGroupData::fromJson(Json::parse(R"({"groupUid":7,"syncId":1,"dataId":2,"uid":"u"})")).gid, 7);
  EXPECT_EQ(
      NotiGroupData::fromJson(Json::parse(R"({"gid":null,"groupUid":7,"syncId":1,"dataId":2,"uid":"u"})"))
          .gid,
      7);

  Json cookie = Json::parse(R"({"uid":12,"name":"Name","right":"","h_dbTs":"","testDev":true})");
  EXPECT_EQ(ResLoginCookie::fromJson(cookie).nick, "Name");
  cookie["nick"] = "Nick";
  EXPECT_EQ(ResLoginCookie::fromJson(cookie).nick, "Nick");
  cookie.erase("nick");
  cookie.erase("name");
  EXPECT_EQ(throwsText([&] { ResLoginCookie::fromJson(cookie); }), "ResLoginCookie: \"nick\" is missing");
  cookie["name"] = 3;
  EXPECT_EQ(throwsText([&] { ResLoginCookie::fromJson(cookie); }), "ResLoginCookie: \"name\" is not a text");
  cookie["name"] = "n";
  cookie["uid"] = 12.5;
  EXPECT_EQ(throwsText([&] { ResLoginCookie::fromJson(cookie); }),
            "ResLoginCookie: \"uid\" is not an integer");
  cookie["uid"] = 12;
  cookie.erase("testDev");
  EXPECT_EQ(throwsText([&] { ResLoginCookie::fromJson(cookie); }), "ResLoginCookie: \"testDev\" is missing");
}

TEST(WireRules, CommandsWriteTheirKeysThenType) {
  CmdLogin login;
  login.email = "a@b.c";
  login.authen = "pw";
  EXPECT_EQ(keysOf(login.toJson()), (std::vector<std::string>{"email", "authen", "type"}));
  EXPECT_EQ(login.toJson()["type"], "login");
  EXPECT_EQ(CmdOauthStart2{}.toJson(), Json::parse(R"({"type":"oauthStart2"})"));
  EXPECT_EQ(CmdOauthCheck{}.toJson(), Json::parse(R"({"type":"oauthCheck"})"));
  EXPECT_EQ(CmdOauthRegister{}.toJson(), Json::parse(R"({"type":"oauthRegister"})"));

  CmdFriendAdd add;
  CmdFriendRemove rem;
  add.email = rem.email = "e@x";
  Json a = add.toJson(), r = rem.toJson();
  a.erase("type");
  r.erase("type");
  EXPECT_EQ(a, r);
}

TEST(WireRules, JsonTextFieldsTravelAsStrings) {
  CmdAdd add;
  add.d_type = DataType::ki;
  add.d_cts = add.d_mts = timeFromEpochSec(100);
  add.d_attr = {{"name", "a"}, {"type", "kn"}};
  add.d_data = {{"root", {{"u", 1}}}};
  const Json j = add.toJson();
  ASSERT_TRUE(j["d_attr"].is_string());
  EXPECT_EQ(j["d_attr"], R"({"name":"a","type":"kn"})");
  EXPECT_EQ(j["d_data"], R"({"root":{"u":1}})");
  EXPECT_TRUE(j["d_key"].is_null());

  CmdJoint joint;
  joint.nid = "n";
  joint.note = Json{{"u", 1}};
  EXPECT_TRUE(joint.toJson()["note"].is_object());

  CmdChatAdd chat;
  chat.attr = {{"msgT", "t"}};
  EXPECT_EQ(chat.toJson()["attr"], R"({"msgT":"t"})");

  CmdShareSet share;
  share.act = HistoryAct::dt;
  EXPECT_EQ(share.toJson()["act"], "dt");

  // A JSON text that is not JSON is refused as such.
  EXPECT_EQ(
      throwsText([] {
        CmdModify::fromJson(Json::parse(
            R"({"lastSyncId":1,"d_groupUid":0,"d_type":"ki","d_dataId":10000,"d_pid":0,"d_mts":1,"d_attr":"{"})"));
      }),
      "CmdModify: \"d_attr\" does not hold a JSON document");
}

TEST(WireRules, ActionRepliesWithoutOptionalKeys) {
  const ResActAdd r = ResActAdd::fromJson(Json::parse(R"({"dataId":10005,"syncId":-2,"rev":1})"));
  EXPECT_FALSE(r.cts.has_value());
  EXPECT_FALSE(r.lstData.has_value());
  EXPECT_EQ(r.syncId, -2);
  EXPECT_EQ(throwsText([] { ResActAdd::fromJson(Json::parse(R"({"syncId":1,"rev":1})")); }),
            "ResActAdd: \"dataId\" is missing");
}

TEST(WireRules, PlainIntegerTimesStayIntegers) {
  const ResUserQuery q =
      ResUserQuery::fromJson(Json::parse(R"({"uid":1,"memo":"","email":"","name":"","mts":1700000000})"));
  EXPECT_EQ(q.mts, 1700000000);
}

TEST(ClubItem, BoardsFollowBoardOrderThenTheReply) {
  Json club = Json::parse(R"({"attr":{"boardOrder":[9,5]},"uid":1,"name":"c","ownerUid":2,"boardList":[
      {"attr":{},"uid":5,"name":"five"},{"attr":{},"uid":7,"name":"seven"},{"attr":{},"uid":9,"name":"nine"}]})");
  auto uids = [](const ClubItem &c) {
    std::vector<qint64> v;
    for (const BoardItem &b : c.boardList) v.push_back(b.uid);
    return v;
  };
  EXPECT_EQ(uids(ClubItem::fromJson(club)), (std::vector<qint64>{9, 5, 7}));
  club["attr"]["boardOrder"] = "9,5";
  EXPECT_EQ(uids(ClubItem::fromJson(club)), (std::vector<qint64>{5, 7, 9}));
  club["attr"].erase("boardOrder");
  EXPECT_EQ(uids(ClubItem::fromJson(club)), (std::vector<qint64>{5, 7, 9}));
}

TEST(ClubItem, ANameThatIsNotTextFailsTheWholeList) {
  const Json reply =
      Json::parse(R"({"clubList":[{"attr":{},"uid":1,"name":5,"ownerUid":2,"boardList":[]}]})");
  const std::string e = throwsText([&] { ResClubList::fromJson(reply); });
  EXPECT_NE(e.find("not str or blob type[5]"), std::string::npos) << e;
  EXPECT_EQ(throwsText([] { strSafe(Json(5)); }), "not str or blob type[5]");
  EXPECT_EQ(strSafe(Json("a")), "a");
}

TEST(ClubItem, ListsAndLevelsDefaults) {
  const ResClubList a = ResClubList::fromJson(Json::parse(R"({"clubList":[]})"));
  EXPECT_TRUE(a.globalList.empty());
  const ResClubList b = ResClubList::fromJson(Json::parse(R"({"clubList":[],"globalList":null})"));
  EXPECT_TRUE(b.globalList.empty());

  const BoardItem board = BoardItem::fromJson(Json::parse(R"({"attr":{},"uid":5,"name":"b"})"));
  EXPECT_TRUE(board.attr.readLevel() == UserLevel::user);
  EXPECT_TRUE(board.attr.writeLevel() == UserLevel::user);
  EXPECT_EQ(board.attr.desc(), "");
  BoardAttr set;
  set.setReadLevel(UserLevel::guest);
  set.setDesc("d");
  EXPECT_TRUE(set.readLevel() == UserLevel::guest);
  EXPECT_EQ(set.map, Json::parse(R"({"readLevel":"guest","desc":"d"})"));
}

TEST(PubAttr, SecondNamesAndAWriterThatKeepsUnknownKeys) {
  const PubAttr p = PubAttr::fromJson(Json::parse(R"({"demo":true,"isWebEdit":true})"));
  EXPECT_TRUE(p.isDemo);
  EXPECT_TRUE(p.isEdit);
  EXPECT_FALSE(p.isWebPage);
  EXPECT_EQ(p.pw, "");
  EXPECT_EQ(keysOf(p.toJson()),
            (std::vector<std::string>{"demo", "isWebEdit", "pw", "isDemo", "isWebPage", "isEdit"}));
  EXPECT_EQ(keysOf(PubAttr{}.toJson()), (std::vector<std::string>{"pw", "isDemo", "isWebPage", "isEdit"}));
}

TEST(BoardPost, CreationTimeIsIsoTextAnd1990WhenMissing) {
  Json post = Json::parse(R"({"nid":1,"pid":0,"name":"p","ownerUid":2,"ownerNick":"k","cmtCnt":0})");
  EXPECT_EQ(BoardPostItem::fromJson(post).cts, QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
  post["cts"] = nullptr;
  EXPECT_EQ(throwsText([&] { BoardPostItem::fromJson(post); }), "BoardPostItem: \"cts\" is not a text");
  post["cts"] = "2024-05-06T07:08:09Z";
  EXPECT_EQ(BoardPostItem::fromJson(post).cts,
            QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
  post["cts"] = "yesterday";
  EXPECT_EQ(throwsText([&] { BoardPostItem::fromJson(post); }),
            "BoardPostItem: \"cts\" is not an ISO 8601 text");
}

TEST(PubReq, LocalFormTakesTheTypeOutOfTheAttributes) {
  const ResPubReq r = ResPubReq::fromJson(Json::parse(
      R"({"cts":5,"mts":6,"attr":"{\"type\":\"kn\",\"name\":\"w\"}","content":"{\"root\":{}}","serAttr":{"pw":""}})"));
  EXPECT_EQ(r.uid, "");
  const Json local = r.toJsonLocal();
  EXPECT_EQ(keysOf(local), (std::vector<std::string>{"cts", "mts", "type", "attr", "content", "serAttr"}));
  EXPECT_EQ(local["type"], "kn");
  EXPECT_EQ(local["attr"], R"({"name":"w"})");
  EXPECT_EQ(r.attr["type"], "kn");  // the result itself keeps it
}

TEST(WireRules, NullableKeysOfCommandsAreWrittenAsNull) {
  CmdClubMemberPut invite;
  invite.email = QString("e@x");
  EXPECT_TRUE(invite.toJson()["userUid"].is_null());
  CmdClubMemberPut change;
  change.userUid = 4;
  EXPECT_TRUE(change.toJson()["email"].is_null());
  EXPECT_TRUE(CmdPubImg{}.toJson()["pw"].is_null());
}

TEST(ChatMessages, SyncItemDefaults) {
  const ResChatSyncItem bare = ResChatSyncItem::fromJson(Json::parse(R"({"h_dataId":41})"));
  const QDateTime y2000(QDate(2000, 1, 1), QTime(0, 0));
  EXPECT_EQ(bare.d_rev, 0);
  EXPECT_EQ(bare.d_attr, "{}");
  EXPECT_EQ(bare.d_data, "[]");
  EXPECT_EQ(bare.d_cts, y2000);
  EXPECT_EQ(bare.d_mts, y2000);
  EXPECT_FALSE(bare.d_status.has_value());
  EXPECT_EQ(ResChatSyncItem::fromJson(Json::parse(R"({"h_dataId":41,"d_cts":null})")).d_cts, y2000);
}

TEST(ChatMessages, RoomNoticeReasonsAndTimes) {
  Json noti = Json::parse(R"({"gid":3,"mts":6,"ownerUid":4,"rev":2,"reason":"kick"})");
  const NotiChatUpdate n = NotiChatUpdate::fromJson(noti);
  EXPECT_EQ(n.reason.code(), "kick");
  for (const ChatChangeReason *r : ChatChangeReason::listed()) EXPECT_FALSE(n.reason == *r);
  EXPECT_FALSE(n.cts.has_value());
  noti["reason"] = "invite";
  EXPECT_TRUE(NotiChatUpdate::fromJson(noti).reason == ChatChangeReason::invite);
  noti.erase("mts");
  EXPECT_EQ(throwsText([&] { NotiChatUpdate::fromJson(noti); }), "NotiChatUpdate: \"mts\" is missing");
}

TEST(ChatMessages, MessageRecordBase) {
  Json msg = Json::parse(
      R"({"groupUid":null,"id":5,"pid":7,"owner":"u.1","cts":1,"mts":2,"attr":"{}","data":"{}"})");
  RecordChatMsgBase r;
  r.groupUid = 99;
  r.readFrom(msg);
  EXPECT_EQ(r.groupUid, 0);
  EXPECT_EQ(keysOf(r.toJson()),
            (std::vector<std::string>{"groupUid", "id", "owner", "cts", "mts", "attr", "data"}));
  msg["pid"] = "x";
  EXPECT_EQ(throwsText([&] { RecordChatMsgBase().readFrom(msg); }),
            "RecordChatMsgBase: \"pid\" is not an integer");
}

TEST(TimeConverters, WholeSecondsTowardZeroAndLocalTimes) {
  const QDateTime utc0(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
  EXPECT_EQ(timeToEpochSec(utc0.addMSecs(1999)), 1);
  EXPECT_EQ(timeToEpochSec(utc0.addMSecs(-500)), 0);  // 1969-12-31 23:59:59.5
  EXPECT_EQ(timeToEpochSec(utc0.addMSecs(-1500)), -1);
  EXPECT_EQ(timeFromEpochSec(0), utc0);
  EXPECT_EQ(timeFromEpochSec(0).timeSpec(), Qt::LocalTime);
  EXPECT_EQ(time0(), utc0);
  EXPECT_THROW(timeFromEpochSec(8'640'000'000'001), WireRangeError);
  EXPECT_NO_THROW(timeFromEpochSec(-8'640'000'000'000));
  EXPECT_THROW(timeToEpochSec(QDateTime()), std::invalid_argument);

  const std::string e =
      throwsText([] { ResChatMake::fromJson(Json::parse(R"({"groupUid":1,"cts":9000000000000,"rev":1})")); });
  EXPECT_EQ(e.rfind("ResChatMake: \"cts\"", 0), 0u) << e;
}

TEST(WireRules, DataUidGen) {
  const QString a = dataUidGen(), b = dataUidGen();
  EXPECT_EQ(a.size(), 21);
  for (QChar c : a) EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << int(c.unicode());
  EXPECT_NE(a, b);
}

}  // namespace
