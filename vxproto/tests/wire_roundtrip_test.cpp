// One table of wire samples, one row per message class: each sample holds every key in the
// writer's order (then "type" where the class writes it). Every class of every family table
// must have a row; each is read and written back byte for byte, and every key is checked
// against the reading rules (a required key missing or of another kind fails naming the class
// and the key; an optional one may be left out).
#include "vxproto/cmd_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>

namespace {

struct Sample {
  const char *json;
  std::initializer_list<std::string_view> optional;   // keys that may be left out
  std::initializer_list<std::string_view> writeOnly;  // keys the writer adds and the reader never looks at
};

struct SampleRow {
  const char *name;
  Sample sample;
};

bool holds(std::initializer_list<std::string_view> keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// "@OPS@" stands for a list holding one edit record as the document model writes it.
// A table of constants rather than a map built at start: the map's initializer, a few thousand
// string and set constructions in one function, was a good part of this file's compile time.
std::span<const SampleRow> samples() {
  static const SampleRow rows[] = {
      // account
      {"CmdHttpInit", {R"({"devType":"win","appType":"P","ver":21125,"muid":"win","type":"httpInit"})"}},
      {"ResHttpInit", {R"({"session":"s1"})"}},
      {"CmdLogin", {R"({"email":"a@b.c","authen":"pw","type":"login"})"}},
      {"ResLogin", {R"({"cookie":"ck"})"}},
      {"CmdLoginCookie", {R"({"email":"a@b.c","cookie":"ck","type":"loginCookie"})"}},
      {"ResLoginCookie", {R"({"uid":12,"nick":"Kim","right":"r","h_dbTs":"ts","testDev":false})"}},
      {"CmdReg", {R"({"email":"a@b.c","authen":"pw","phone":"","name":"","type":"reg"})"}},
      {"ResReport", {"{}"}},
      {"CmdChangePw", {R"({"email":"a@b.c","oldPw":"o","newPw":"n","type":"changePw"})"}},
      {"ResChangePw", {"{}"}},
      {"CmdOauthStart2", {R"({"type":"oauthStart2"})"}},
      {"ResOauthStart2", {R"({"authUrl":"https://x","token":"t"})"}},
      {"CmdOauthCheck", {R"({"type":"oauthCheck"})"}},
      {"ResOauthCheck", {R"({"email":"a@b.c","cookie":""})"}},
      {"CmdOauthRegister", {R"({"type":"oauthRegister"})"}},
      {"ResOauthRegister", {R"({"cookie":"ck"})"}},
      {"CmdUserModify", {R"({"nick":"Lee","type":"userModify"})"}},
      {"ResUserModify", {"{}"}},
      {"CmdUserQuery", {R"({"uid":7,"roomUid":3,"type":"friendQuery"})"}},
      {"ResUserQuery", {R"({"uid":7,"memo":"m","email":"e@x","name":"Park","mts":1700000000})"}},
      {"CmdReport",
       {R"({"email":"a@b.c","ver":"2.11.25","platform":"windows","buildAt":"24-01-23T13","env":"prod","msg":"hi","log":"l","type":"report"})"}},
      // data
      {"CmdDataSync", {R"({"groupUid":0,"syncId":5,"firstSyncId":3,"type":"dataSync"})"}},
      {"ResDataSync",
       {R"({"lstData":[{"h_syncId":0,"h_dataId":0,"h_uid":"","h_act":"","d_type":"","d_conId":0,"d_binId":0,"d_name":"","d_pid":0,"d_puid":"","d_rev":0,"d_attr":"","d_data":"","d_cts":0,"d_mts":0,"d_sender":null}]})"}},
      {"ResDataSyncItem",
       {R"({"h_syncId":9,"h_dataId":10001,"h_uid":"u1","h_act":"md","d_type":"ki","d_conId":1,"d_binId":2,"d_name":"n","d_pid":10000,"d_puid":"p1","d_rev":4,"d_attr":"{\"type\":\"kn\"}","d_data":"{}","d_cts":100,"d_mts":200,"d_sender":"u.3"})",
        {"h_uid", "d_conId", "d_binId", "d_name", "d_puid", "d_sender"}}},
      {"CmdAdd",
       {R"({"lastSyncId":4,"d_groupUid":0,"d_pid":0,"d_uid":"x","d_puid":"y","d_type":"ki","d_cts":100,"d_mts":200,"d_key":null,"d_attr":"{\"name\":\"a\"}","d_data":"{\"root\":{}}","type":"actAd"})",
        {"d_key"}}},
      {"ResActAdd", {R"({"cts":100,"dataId":10002,"syncId":6,"rev":1,"lstData":null})", {"cts", "lstData"}}},
      {"CmdModify",
       {R"({"lastSyncId":4,"d_groupUid":0,"d_type":"ki","d_dataId":10002,"d_pid":0,"d_uid":"","d_puid":"","d_mts":200,"d_attr":"{}","d_data":"{}","type":"actMd"})",
        {"d_uid", "d_puid", "d_data"}}},
      {"ResActModify", {R"({"syncId":6,"rev":2,"lstData":[]})", {"lstData"}}},
      {"CmdDelete",
       {R"({"lastSyncId":4,"d_groupUid":0,"d_type":"cfg","d_dataId":10002,"d_uid":"","type":"actDt"})"}},
      {"ResActDel", {R"({"syncId":0,"rev":2,"lstData":null})", {"lstData"}}},
      {"CmdGroupReq", {R"({"ts":0,"type":"chatRoomReq"})"}},
      {"ResGroupReq",
       {R"({"d_lst":[{"uid":0,"cts":1,"mts":2,"rev":3,"name":null,"ownerUid":4,"friends":"u.4","syncId":5,"readMsgId":6}]})"}},
      {"ResGroupReqItem",
       {R"({"uid":3,"cts":1,"mts":2,"rev":3,"name":"team","ownerUid":4,"friends":"u.4,u.5","syncId":5,"readMsgId":6})",
        {"name"}}},
      {"CmdHistoryFind", {R"({"groupUid":0,"dataId":10002,"rev":-1,"type":"historyFind"})"}},
      {"ResHistoryFind",
       {R"({"lst":[{"rowid":1,"groupUid":0,"dataId":10002,"rev":3,"date":1700000000,"sync":1,"pid":0,"data":"{}"}]})"}},
      {"CmdFileUpload",
       {R"({"groupUid":0,"referId":10002,"name":"a.png","size":10,"attr":"","grpT":"u","w":3,"h":4,"type":"fileUpload2"})"}},
      {"ResFileUpload", {R"({"method":"https","url":"https://up","key":"k1","ts":5})"}},
      {"CmdFileDownload", {R"({"groupUid":0,"fType":"u","key":"{\"dataId\":1}","type":"fileDownload"})"}},
      {"ResFileDownload", {R"({"method":"https","url":"https://down"})"}},
      {"CmdShareStatus", {R"({"gsId":"u.0.10234","type":"shareStatus"})"}},
      {"ResShareStatus", {R"({"attr":{"shareSet":[{"email":"e@x"}]}})"}},
      {"CmdShareSet", {R"({"gsId":"u.0.10234","act":"dt","email":"e@x","type":"shareSet"})"}},
      {"ResShareSet", {"{}"}},
      {"CmdJoint", {R"({"nid":"n1","note":{"u":1},"join":true,"type":"joint"})", {"note"}}},
      {"ResJoint",
       {R"({"ok":false,"note":null,"charIdStart":40,"opSeq":6})", {"note", "charIdStart", "opSeq"}}},
      {"CmdJointOp", {R"({"nid":"n1","ops":@OPS@,"type":"jointOp"})"}},
      {"ResJointOp", {"{}"}},
      {"JointInfo", {R"({"email":"e@x","uid":3,"lineId":4,"caretId":5})"}},
      {"NotiGroupData",
       {R"({"gid":7,"syncId":8,"dataId":9,"uid":"u","groupUid":7,"type":"roomDataNoti"})",
        {"gid"},
        {"groupUid"}}},
      {"NotiJointInfo",
       {R"({"nid":"n1","lst":[{"email":"e@x","uid":3,"lineId":4,"caretId":5}],"type":"jointInfo"})"}},
      {"NotiJointAct", {R"({"userId":3,"nid":"n1","ops":@OPS@,"opSeq":7})", {"opSeq"}}},
      // chat
      {"CmdChatListReq", {R"({"ts":0,"type":"chatListReq"})"}},
      {"ResChatListReq",
       {R"({"lst":[{"uid":3,"cts":1,"mts":2,"rev":1,"name":"room","ownerUid":4,"friends":"u.4","readMsgId":0}]})"}},
      {"ResChatItem",
       {R"({"uid":3,"cts":1,"mts":2,"rev":1,"name":null,"ownerUid":4,"friends":"u.4","readMsgId":0})",
        {"name"}}},
      {"CmdChatSync", {R"({"groupUid":3,"lastId":40,"type":"chatSync"})"}},
      {"ResChatSync",
       {R"({"lstData":[{"h_dataId":41,"d_rev":1,"d_attr":"{}","d_data":"[]","d_cts":5,"d_mts":6,"d_status":"","d_sender":"u.4"}]})"}},
      {"ResChatSyncItem",
       {R"({"h_dataId":41,"d_rev":1,"d_attr":"{}","d_data":"[\"hi\"]","d_cts":5,"d_mts":6,"d_status":"d","d_sender":"u.4"})",
        {"d_rev", "d_attr", "d_data", "d_cts", "d_mts", "d_status", "d_sender"}}},
      {"CmdChatAdd",
       {R"({"roomUid":3,"pid":0,"attr":"{\"msgT\":\"t\"}","data":"{\"text\":\"hi\"}","type":"actChatAd"})"}},
      {"ResChatAdd", {R"({"cts":null,"dataId":42})", {"cts"}}},
      {"CmdChatMake", {R"({"name":"room","friends":"","type":"chatRoomMake"})"}},
      {"ResChatMake", {R"({"groupUid":3,"cts":5,"rev":1})"}},
      {"CmdChatInvite", {R"({"groupUid":3,"userType":"u","userEmail":"e@x","type":"chatRoomInvite"})"}},
      {"ResChatInvite", {R"({"userId":"u.9"})"}},
      {"CmdChatUpdate", {R"({"groupUid":3,"subType":"name","name":"new","type":"chatRoomUpdate"})"}},
      {"ResChatUpdate", {R"({"rev":2})"}},
      {"CmdFriendReqAll", {R"({"mts":0,"type":"friendReq"})"}},
      {"ResFriendReqAll", {R"({"d_lst":[{"uid":7,"memo":"","email":"e@x","name":"Park","mts":5}]})"}},
      {"CmdFriendAdd", {R"({"email":"e@x","type":"friendAdd"})"}},
      {"ResFriendAdd", {"{}"}},
      {"CmdFriendRemove", {R"({"email":"e@x","type":"friendRemove"})"}},
      {"ResFriendRemove", {"{}"}},
      {"NotiChatUpdate",
       {R"({"gid":3,"mts":6,"ownerUid":4,"rev":2,"reason":"rename","cts":5,"name":"n","friends":"u.4","type":"chatRoomNoti"})",
        {"cts", "name", "friends"}}},
      {"NotiChatMsgMark", {R"({"roomUid":3,"userUid":4,"msgId":41,"type":"chatMsgMarkNoti"})"}},
      {"NotiFriend", {R"({"email":"e@x","event":"add","type":"friendNoti"})"}},
      // clubs, boards, publishing
      {"CmdClubList", {R"({"type":"clubList"})"}},
      {"ResClubList",
       {R"({"clubList":[{"attr":{},"uid":1,"name":"c","ownerUid":2,"boardList":[]}],"globalList":[]})",
        {"globalList"}}},
      {"ClubItem",
       {R"({"attr":{"desc":"d"},"uid":1,"name":"c","ownerUid":2,"boardList":[{"attr":{},"uid":5,"name":"b"}]})"}},
      {"BoardItem", {R"({"attr":{"readLevel":"guest"},"uid":5,"name":"b"})"}},
      {"CmdClubGet", {R"({"uid":1,"type":"clubGet"})"}},
      {"ResClubGet", {R"({"item":{"attr":{},"uid":1,"name":"c","ownerUid":2,"boardList":[]}})"}},
      {"CmdClubPut", {R"({"uid":0,"name":"c","attr":{},"type":"clubPut"})"}},
      {"ResClubPut", {R"({"uid":1})"}},
      {"CmdClubMemberList", {R"({"uid":1,"type":"clubMemberList"})"}},
      {"ResClubMemberList", {R"({"members":[{"uid":2,"email":"e@x","nick":"k","status":"admin"}]})"}},
      {"ClubMemberItem", {R"({"uid":2,"email":"e@x","nick":"k","status":"pending"})"}},
      {"CmdClubMemberPut",
       {R"({"clubUid":1,"userUid":null,"email":"e@x","status":"user","nick":"","type":"clubMemberPut"})",
        {"userUid", "email"}}},
      {"ResClubMemberPut", {"{}"}},
      {"CmdBoardPut",
       {R"({"clubUid":1,"uid":0,"name":"b","attr":{"readLevel":"user","writeLevel":"admin"},"type":"clubBoardPut"})"}},
      {"ResBoardPut", {R"({"uid":5})"}},
      {"CmdBoardPostList",
       {R"({"boardUid":5,"target":20,"nid":30,"num":0,"cnt":20,"type":"boardPostList"})"}},
      {"ResBoardPostList",
       {R"({"start":20,"postList":[{"nid":30,"pid":0,"name":"p","ownerUid":2,"ownerNick":"k","cmtCnt":1,"cts":"2024-01-02T03:04:05.000"}],"tot":21})"}},
      {"BoardPostItem",
       {R"({"nid":30,"pid":0,"name":"p","ownerUid":2,"ownerNick":"k","cmtCnt":1,"cts":"2024-01-02T03:04:05.250"})",
        {"cts"}}},
      {"CmdBoardPostGet", {R"({"boardUid":5,"nid":30,"type":"postGet"})"}},
      {"ResBoardPostGet", {R"({"nid":30,"name":"p","attr":{},"data":{"root":{"u":1}}})"}},
      {"CmdBoardPostPut",
       {R"({"boardUid":5,"nid":0,"pid":0,"name":"p","attr":{},"data":{"root":{"u":1}},"type":"boardPostPut"})"}},
      {"ResBoardPostPut", {R"({"nid":31})"}},
      {"CmdBoardPostSet", {R"({"boardUid":5,"nid":31,"st":"d","type":"boardPostSet"})"}},
      {"ResBoardPostSet", {"{}"}},
      {"CmdBoardCmtList", {R"({"boardUid":5,"postNid":31,"type":"boardCmtList2"})"}},
      {"ResBoardCmtList",
       {R"({"lst":[{"pid":0,"nid":50,"ownerUid":2,"ownerNick":"k","attr":{},"data":{"text":"t"}}]})"}},
      {"BoardCmtItem",
       {R"({"pid":50,"nid":51,"ownerUid":2,"ownerNick":"k","attr":{},"data":{"text":"re"}})"}},
      {"CmdBoardCmtPut",
       {R"({"boardUid":5,"postNid":31,"nid":0,"pid":50,"attr":{},"data":{"text":"t"},"type":"boardCmtPut2"})"}},
      {"ResBoardCmtPut", {R"({"nid":52})"}},
      {"CmdBoardCmtSet", {R"({"boardUid":5,"postNid":31,"nid":52,"st":"d","type":"boardCmtSet"})"}},
      {"ResBoardCmtSet", {"{}"}},
      {"CmdPubStatus", {R"({"strId":"0.10234","type":"pubStatus"})"}},
      {"ResPubStatus",
       {R"({"pubKey":"pk","serAttr":{"pw":"","isDemo":false,"isWebPage":true,"isEdit":false}})"}},
      {"PubAttr",
       {R"({"pw":"x","isDemo":true,"isWebPage":false,"isEdit":true})",
        {"pw", "isDemo", "isWebPage", "isEdit"}}},
      {"CmdPubSet",
       {R"({"strId":"0.10234","enable":true,"pw":"","isDemo":false,"isWebPage":true,"isEdit":false,"type":"pubSet"})"}},
      {"ResPubSet", {R"({"pubKey":"pk"})"}},
      {"CmdPubReq", {R"({"key":"app.welcome.en","pw":"","type":"pubReq"})"}},
      {"ResPubReq",
       {R"({"uid":"u1","cts":5,"mts":6,"attr":"{\"type\":\"kn\",\"name\":\"w\"}","content":"{\"root\":{}}","serAttr":{}})",
        {"uid"}}},
      {"CmdPubPut",
       {R"({"key":"pk","pw":"","cts":6,"mts":6,"attr":"{\"type\":\"kn\"}","content":"{\"root\":{},\"scripts\":[]}","type":"pubPut"})"}},
      {"ResPubPut", {"{}"}},
      {"CmdPubImg", {R"({"pubKey":"pk","strId":"0.10300","pw":null,"type":"pubImg"})", {"pw"}}},
      {"ResPubImg", {R"({"name":"a.png","url":"https://img"})"}},
      {"CmdPubDocName", {R"({"pubKey":"pk","gsId":"u.0.10301","type":"pubDocName"})"}},
      {"ResPubDocName", {R"({"name":"linked"})"}},
      {"CmdPubRegNoti", {R"({"pubKey":"pk","type":"pubRegNoti"})"}},
      {"ResPubRegNoti", {"{}"}},
      {"NotiBoardPost",
       {R"({"boardUid":5,"post":{"nid":30,"name":"p","attr":{},"data":{"root":{}}},"type":"boardPostNoti"})"}},
  };
  return rows;
}

const Sample *sampleRow(std::string_view name) {
  for (const SampleRow &row : samples())
    if (row.name == name) return &row.sample;
  return nullptr;
}

Json sampleOf(std::string_view name) {
  const Sample *row = sampleRow(name);
  if (!row) return nullptr;
  std::string text = row->json;
  const std::string ops = Json::array({CharOp::del(0, 5, 7, 2).toJson()}).dump();
  for (size_t at; (at = text.find("@OPS@")) != std::string::npos;) text.replace(at, 5, ops);
  return Json::parse(text);
}

// A value of another kind than `v` (every wire kind is refused as any other kind).
Json otherKind(const Json &v) {
  return v.is_string() ? Json(1.5) : Json("x");
}

// What the checks need of one message class. The checks are one function for every class: as a
// template they were compiled once per class, some hundred copies of the same assertions.
struct MessageClass {
  std::string name;
  void (*read)(const Json &);
  Json (*readWrite)(const Json &);
};

template <class M>
MessageClass messageClass() {
  return {M::kName, [](const Json &j) { (void)M::fromJson(j); },
          [](const Json &j) { return M::fromJson(j).toJson(); }};
}

void checkClass(std::set<std::string> &seen, const MessageClass &m) {
  const std::string &name = m.name;
  SCOPED_TRACE(name);
  if (!seen.insert(name).second) return;  // a class shared by two places is checked once
  const Json sample = sampleOf(name);
  ASSERT_FALSE(sample.is_null()) << "no wire sample for " << name;

  // Round trip: the same keys in the same order, the same values.
  EXPECT_EQ(m.readWrite(sample).dump(), sample.dump());

  const Sample &row = *sampleRow(name);
  for (const auto &[key, value] : sample.items()) {
    if (key == "type" || holds(row.writeOnly, key)) continue;  // readers ignore "type"
    SCOPED_TRACE(key);
    Json without = sample;
    without.erase(key);
    if (holds(row.optional, key)) {
      EXPECT_NO_THROW(m.read(without));
    } else {
      try {
        m.read(without);
        ADD_FAILURE() << "read without required key";
      } catch (const WireError &e) {
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find('"' + key + '"'), std::string::npos) << e.what();
      }
    }
    if (value.is_null()) continue;
    Json wrong = sample;
    wrong[key] = otherKind(value);
    try {
      m.read(wrong);
      ADD_FAILURE() << "read a value of another kind";
    } catch (const WireError &e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

// toJson of a command ends with its type; its reply is read as its result class.
void checkCommand(const MessageClass &cmd, const char *type, const MessageClass &result,
                  Json (*genRes)(const Json &)) {
  SCOPED_TRACE(cmd.name);
  EXPECT_EQ(cmd.readWrite(sampleOf(cmd.name)).back(), type);
  EXPECT_EQ(genRes(sampleOf(result.name)), sampleOf(result.name));
}

TEST(WireRoundTrip, EveryMessageClassOfEveryFamily) {
  std::set<std::string> seen;
  size_t cmds = 0;
  WireFamilies::each([&]<class F>() {
    F::Cmds::each([&]<class C>() {
      ++cmds;
      using R = typename C::Result;
      checkClass(seen, messageClass<C>());
      checkClass(seen, messageClass<R>());
      checkCommand(messageClass<C>(), C::kType, messageClass<R>(),
                   [](const Json &reply) { return C::genRes(reply).toJson(); });
    });
    F::Notis::each([&]<class N>() { checkClass(seen, messageClass<N>()); });
    F::Items::each([&]<class I>() { checkClass(seen, messageClass<I>()); });
  });
  EXPECT_EQ(cmds, 52u);
  for (const auto &[name, row] : samples()) EXPECT_TRUE(seen.count(name)) << "sample of no class: " << name;
}

TEST(WireRoundTrip, CommandIndexHoldsEveryTypeOnce) {
  std::set<std::string_view> types;
  for (const CmdIndexEntry &e : cmdIndex()) EXPECT_TRUE(types.insert(e.type).second) << e.type;
  EXPECT_EQ(types.size(), 52u);
  ASSERT_NE(cmdFind("reg"), nullptr);
  EXPECT_EQ(cmdFind("reg")->result, "ResReport");
  EXPECT_EQ(cmdFind("nothing"), nullptr);
  std::set<std::string_view> notis;
  for (const NotiIndexEntry &e : notiIndex()) notis.insert(e.type);
  EXPECT_EQ(notis, (std::set<std::string_view>{"roomDataNoti", "jointInfo", "jointOp", "chatRoomNoti",
                                               "chatMsgMarkNoti", "friendNoti", "boardPostNoti"}));
}

}  // namespace
