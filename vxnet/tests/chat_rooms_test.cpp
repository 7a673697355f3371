// The chat notices of the socket and the rooms they change.
#include "vxnet/chat_rooms.h"
#include "sync_fixture.h"
#include "test_chat_msg.h"
#include "vxproto/msg_chat.h"
#include "vxproto/wire_time.h"

namespace {

class ChatRoomsTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    use("a");
    RecordChatRoom r;
    r.groupUid = 77;
    r.cts = r.mts = timeFromEpochSec(1'700'000'000);
    r.rev = 1;
    r.name = "old name";
    r.friends = "1,2";
    inTxnVoid([&](Txn txn) { chatRoomAdd(txn, r); });
    rooms = std::make_unique<ChatRooms>();
    runTask(rooms->load());
    rooms->notiInit(*net);
  }
  void TearDown() override {
    rooms.reset();  // its notices leave the connection before the connection goes
    SyncTest::TearDown();
  }
  void notice(const Json &n) { runTask(net->wsHandleData(QString::fromStdString(n.dump()))); }
  std::unique_ptr<ChatRooms> rooms;
};

TEST_F(ChatRoomsTest, ARoomNoticeUpdatesTheKnownRoomAndRefusesAnUnknownOne) {
  std::vector<QString> heard;
  rooms->roomNotifier.reg(this, [&](const RecordChatRoom &r) { heard.push_back(r.name); });
  // Without "name" and "friends": they stay; "mts" and "rev" change.
  notice({{"type", "chatRoomNoti"},
          {"reason", "rename"},
          {"gid", 77},
          {"mts", 1'700'000'500},
          {"ownerUid", 1},
          {"rev", 4}});
  EXPECT_EQ(rooms->roomGetSafe(77)->rev, 4);
  EXPECT_EQ(rooms->roomGetSafe(77)->name, "old name");
  notice({{"type", "chatRoomNoti"},
          {"reason", "rename"},
          {"gid", 77},
          {"mts", 1'700'000'600},
          {"ownerUid", 1},
          {"rev", 5},
          {"name", "new name"},
          {"friends", "1,2,3"}});
  EXPECT_EQ(heard, (std::vector<QString>{"old name", "new name"}));
  const RecordChatRoom stored = inTxn([&](Txn txn) { return chatRoomsLoad(txn); }).first();
  EXPECT_EQ(stored.name, "new name");
  EXPECT_EQ(stored.friends, "1,2,3");
  EXPECT_EQ(timeToEpochSec(stored.mts), 1'700'000'600);

  const Json unknown = {
      {"type", "chatRoomNoti"}, {"reason", "rename"}, {"gid", 78}, {"mts", 1}, {"ownerUid", 1}, {"rev", 1}};
  EXPECT_EQ(errorOf(net->wsHandleData(QString::fromStdString(unknown.dump()))), "chatRoomNoti: no room 78");
  // An invitation lists the groups again; a group the server does not list is refused.
  Json invite = unknown;
  invite["reason"] = "invite";
  EXPECT_EQ(errorOf(net->wsHandleData(QString::fromStdString(invite.dump()))),
            "chatRoomNoti: the invited group 78 is not listed");
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ChatRoomsTest, AMessageNoticeReachesTheChatWithItsKindAndReadMarksAreOnlyRead) {
  const Json msg = {{"type", "chatMsgNoti"},
                    {"data",
                     {{"groupUid", 77},
                      {"id", 10'500},
                      {"owner", "u.2"},
                      {"cts", 1'700'000'000},
                      {"mts", 1'700'000'000},
                      {"attr", R"({"msgT":"t","x":1})"},
                      {"data", R"({"text":"hi"})"}}}};
  notice(msg);  // nobody takes messages yet: logged, nothing stored
  EXPECT_TRUE(cl.console.contains("chatMsgNoti - no chat screen takes messages; room 77, message 10500"));

  std::vector<std::shared_ptr<ComChatMsg>> taken;
  rooms->msgMake = [](RecordChatMsg r) { return std::make_shared<TestChatMsg>(std::move(r)); };
  rooms->onMessage = [&](Txn txn, std::shared_ptr<ComChatMsg> m) -> QCoro::Task<> {
    chatAdd(txn, *m, std::nullopt);
    taken.push_back(m);
    co_return;
  };
  notice(msg);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0]->rec.msgT, "t");
  EXPECT_EQ(taken[0]->attr, (Json{{"x", 1}}));
  EXPECT_EQ(taken[0]->data["text"], "hi");
  EXPECT_TRUE(inTxn([&](Txn txn) { return chatMsgExist(txn, 77, 10'500); }));

  cl.console.clear();
  notice({{"type", "chatMsgMarkNoti"}, {"roomUid", 77}, {"userUid", 2}, {"msgId", 10'500}});
  EXPECT_FALSE(cl.console.contains("unknown type"));
  EXPECT_NE(errorOf(net->wsHandleData(R"({"type":"chatMsgMarkNoti","roomUid":"x"})")), "no error");
}

TEST_F(ChatRoomsTest, AnInvitationAndAMessageFromTheLocalServerReachTheClient) {
  // Another user makes a room, invites this one and writes in it.
  const QString other = freshEmail();
  runTask(net->sendCmdR(CmdReg{.email = other, .authen = kPw, .phone = "", .name = "other"}));
  Peer them(server().base, other, kPw);
  std::vector<std::shared_ptr<ComChatMsg>> taken;
  rooms->msgMake = [](RecordChatMsg r) { return std::make_shared<TestChatMsg>(std::move(r)); };
  rooms->onMessage = [&](Txn txn, std::shared_ptr<ComChatMsg> m) -> QCoro::Task<> {
    chatAdd(txn, *m, std::nullopt);
    taken.push_back(m);
    co_return;
  };
  const qint64 gid = them.post({{"type", "chatRoomMake"}, {"name", "talk"}, {"friends", ""}})["groupUid"];
  them.post(
      {{"type", "chatRoomInvite"}, {"groupUid", gid}, {"userType", "u"}, {"userEmail", email.toStdString()}});
  ASSERT_TRUE(waitFor([&] { return data->groupGetSafe(gid) != nullptr; }));
  const Json sent = them.post({{"type", "actChatAd"},
                               {"roomUid", gid},
                               {"pid", 0},
                               {"attr", {{"msgT", "t"}}},
                               {"data", {{"text", "hello"}}}});
  ASSERT_TRUE(waitFor([&] { return !taken.empty(); }));
  EXPECT_EQ(taken[0]->rec.groupUid, gid);
  EXPECT_EQ(taken[0]->rec.id, sent["dataId"].get<qint64>());
  EXPECT_EQ(taken[0]->rec.msgT, "t");
  EXPECT_EQ(taken[0]->data["text"], "hello");
  EXPECT_TRUE(inTxn([&](Txn txn) { return chatMsgExist(txn, gid, taken[0]->rec.id); }));
  // The room's messages, pulled by the client's own command.
  CmdChatSync pull;
  pull.groupUid = gid;
  const ResChatSync page = runTask(net->sendCmdR(pull));
  ASSERT_EQ(page.lstData.size(), 2u);
  EXPECT_EQ(page.lstData[0].h_dataId, taken[0]->rec.id);
}

}  // namespace
