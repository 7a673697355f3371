// Chat rooms, chat messages and the collection rows that go with them, as stored here.
#include "vxnet/record_chat.h"
#include "test_chat_msg.h"
#include "vxnet/record_collect.h"
#include "vxproto/wire_time.h"
#include "vxstore/tests/store_fixture.h"

namespace {

class ChatRecordTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    start();
  }
  static RecordChatRoom room(qint64 uid) {
    RecordChatRoom r;
    r.groupUid = uid;
    r.cts = r.mts = timeFromEpochSec(1'700'000'000);
    r.rev = 1;
    r.name = QStringLiteral("room %1").arg(uid);
    r.ownerUid = 7;
    r.friends = "7,8";
    return r;
  }
  void addMsg(qint64 roomUid, qint64 id, std::optional<QList<RecordLink>> links = std::nullopt,
              std::optional<Json> extra = std::nullopt) {
    RecordChatMsg r;
    r.groupUid = roomUid;
    r.id = id;
    r.owner = "u.7";
    r.cts = r.mts = timeFromEpochSec(1'700'000'000 + id);
    r.msgT = "t";
    TestChatMsg msg(r);
    msg.data = Json{{"text", "message " + std::to_string(id)}};
    msg.extra = extra;
    inTxnVoid([&](Txn txn) { chatAdd(txn, msg, links); });
    EXPECT_FALSE(msg.rec.data.has_value());  // the texts are let go after the write
  }
  static RecordLink linkTo(qint64 groupUid, qint64 id) {
    return RecordLink(LinkType::t.code(), groupUid, id, DataType::cm.code(), std::nullopt);
  }
  qint64 count(const QString &sql) {
    return inTxn([&](Txn txn) { return *txn.queryInt(sql); });
  }
  void addCollect(qint64 groupUid, qint64 id) {
    inTxnVoid([&](Txn txn) {
      txn.execute("INSERT INTO comCollect (name, groupUid, id) VALUES ('c', ?, ?)", {groupUid, id});
    });
  }
};

TEST_F(ChatRecordTest, RoomsAreStoredUpdatedAndTheirIdsSetOneByOne) {
  inTxnVoid([&](Txn txn) {
    chatRoomAdd(txn, room(5));
    chatRoomAdd(txn, room(6));
  });
  EXPECT_NE(errorOf(db->trans([&](Txn txn) -> QCoro::Task<> {
              chatRoomAdd(txn, room(5));
              co_return;
            })),
            "no error");
  RecordChatRoom five = inTxn([&](Txn txn) { return chatRoomsLoad(txn); }).first();
  EXPECT_EQ(five.name, "room 5");
  EXPECT_EQ(five.friends, "7,8");
  five.name = "renamed";
  five.rev = 2;
  inTxnVoid([&](Txn txn) { chatRoomUpdate(txn, five); });
  // Only the time: the other ids stay; stored as whole seconds.
  inTxnVoid([&](Txn txn) {
    chatRoomUpdateIds(txn, 5, ChatRoomIds{.lastMsgTs = timeFromEpochSec(1'700'000'123).addMSecs(900)});
    chatRoomUpdateIds(txn, 6, ChatRoomIds{.oldId = 3, .readMsgId = 10'042});
  });
  const QList<RecordChatRoom> rooms = inTxn([&](Txn txn) { return chatRoomsLoad(txn); });
  ASSERT_EQ(rooms.size(), 2);
  EXPECT_EQ(rooms[0].name, "renamed");
  EXPECT_EQ(rooms[0].rev, 2);
  EXPECT_EQ(timeToEpochSec(rooms[0].lastMsgTs), 1'700'000'123);
  EXPECT_EQ(rooms[0].readMsgId, 0);
  EXPECT_EQ(rooms[1].oldId, 3);
  EXPECT_EQ(rooms[1].readMsgId, 10'042);
  EXPECT_EQ(rooms[1].name, "room 6");
  EXPECT_EQ(errorOf(db->trans([&](Txn txn) -> QCoro::Task<> {
              chatRoomUpdateIds(txn, 5, ChatRoomIds{});
              co_return;
            })),
            "chatRoomUpdateIds: no column to set");
}

TEST_F(ChatRecordTest, DeletingARoomTakesItsMessagesCollectionsAndLinksAndNothingElse) {
  inTxnVoid([&](Txn txn) {
    chatRoomAdd(txn, room(5));
    chatRoomAdd(txn, room(6));
  });
  addMsg(5, 10'001, QList<RecordLink>{linkTo(6, 10'100)});
  addMsg(6, 10'100, QList<RecordLink>{linkTo(5, 10'001)});
  addMsg(6, 10'101, QList<RecordLink>{linkTo(6, 10'100)});
  addCollect(5, 10'001);
  addCollect(6, 10'100);
  inTxnVoid([&](Txn txn) { chatRoomDelete(txn, 5); });
  EXPECT_EQ(count("SELECT count(*) FROM chat"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM chatMsg WHERE groupUid = 5"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM chatMsg WHERE groupUid = 6"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM comCollect"), 1);
  // The link owned by room 5 and the one pointing into it are gone; room 6's own link stays.
  EXPECT_EQ(count("SELECT count(*) FROM comLink"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM comLink WHERE ownerId = 10101"), 1);
}

TEST_F(ChatRecordTest, DeletingAMessageTakesTheLinksToItAndSaysWhetherItWasThere) {
  addMsg(6, 10'100);
  addMsg(6, 10'101, QList<RecordLink>{linkTo(6, 10'100)});
  addCollect(6, 10'100);
  EXPECT_TRUE(inTxn([&](Txn txn) { return chatDelete(txn, 6, 10'100); }));
  EXPECT_EQ(count("SELECT count(*) FROM comLink"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM comCollect"), 0);
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatDelete(txn, 6, 10'100); }));
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatMsgExist(txn, 6, 10'100); }));
  EXPECT_TRUE(inTxn([&](Txn txn) { return chatMsgExist(txn, 6, 10'101); }));
}

TEST_F(ChatRecordTest, ARoomLoadsItsFiftyHighestIdsAndAMessageReadsBackItsMaps) {
  for (int i = 0; i < 55; ++i) addMsg(6, 10'000 + i);
  for (int i = 1; i <= 5; ++i) addMsg(6, i);  // local ids, not yet sent
  addMsg(7, 20'000);
  const QList<RecordChatMsg> loaded = inTxn([&](Txn txn) { return chatLoad(txn, 6); });
  ASSERT_EQ(loaded.size(), kChatLoadRows);
  EXPECT_EQ(loaded.first().id, 10'054);
  EXPECT_EQ(loaded.last().id, 10'005);
  EXPECT_EQ(loaded.first().extra, "{}");  // stored without extra

  addMsg(6, 30'000, std::nullopt, Json{{"seen", true}});
  RecordChatMsg r = *inTxn([&](Txn txn) { return chatLoadByUid(txn, 6, 30'000); });
  TestChatMsg msg(r);
  msg.recLoad();
  EXPECT_EQ(msg.data["text"], "message 30000");
  EXPECT_EQ(msg.attr, Json::object());
  EXPECT_EQ(*msg.extra, (Json{{"seen", true}}));
  EXPECT_EQ(msg.getName(), "room");
  msg.data["text"] = "edited";
  msg.rec.msgT = "e";
  inTxnVoid([&](Txn txn) { chatUpdate(txn, msg, std::nullopt); });
  RecordChatMsg again = *inTxn([&](Txn txn) { return chatLoadByUid(txn, 6, 30'000); });
  EXPECT_EQ(again.msgT, "e");
  EXPECT_EQ(Json::parse(again.data->toStdString())["text"], "edited");
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatLoadByUid(txn, 6, 99); }).has_value());

  RecordChatMsg bad = r;
  bad.attr = "[1]";
  TestChatMsg broken(bad);
  EXPECT_THROW(broken.recLoad(), std::runtime_error);
}

TEST_F(ChatRecordTest, ALocalMessageIdIsFreeInItsRoomOnly) {
  inTxnVoid([&](Txn txn) {
    for (int i = 1; i < 10'000; ++i)
      if (i != 4321) txn.execute("INSERT INTO chatMsg (groupUid, id) VALUES (6, ?)", {i});
  });
  EXPECT_EQ(inTxn([&](Txn txn) { return chatMsgUidGen(txn, 6); }), 4321);
  const qint64 other = inTxn([&](Txn txn) { return chatMsgUidGen(txn, 7); });
  EXPECT_GE(other, 1);
  EXPECT_LE(other, 9999);
  inTxnVoid([&](Txn txn) { txn.execute("INSERT INTO chatMsg (groupUid, id) VALUES (6, 4321)"); });
  EXPECT_EQ(errorOf(db->trans([&](Txn txn) -> QCoro::Task<> {
              chatMsgUidGen(txn, 6);
              co_return;
            })),
            "Failed to generate id for table[chatMsg]");
}

}  // namespace
