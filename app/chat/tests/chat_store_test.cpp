// The chat store and its rooms against the local server: making rooms, filing, sending and
// pulling messages, the room list's synchronisation and the message marks.
#include "app/chat/tests/chat_fixture.h"
#include "vxproto/tests/throws_text.h"

namespace {

class ChatStoreTest : public ChatTest {};

// Fake "chatSync" replies: what one pull makes of them.
Json pulled(qint64 id, const char *status, const char *attr, qint64 mts = 1'700'000'000) {
  Json item{{"h_dataId", id}, {"d_rev", 1},   {"d_attr", attr},   {"d_data", R"({"t":"x"})"},
            {"d_cts", mts},   {"d_mts", mts}, {"d_sender", "u.2"}};
  if (status) item["d_status"] = status;
  return item;
}

TEST_F(ChatStoreTest, AMadeRoomStandsFirstAndASentMessageTakesTheServerIdAndCountsAsRead) {
  inTrans([](Txn txn) -> QCoro::Task<> {
    chatRoomAdd(txn, roomRecord(5, "old"));
    co_return;
  });
  chatInit();
  std::vector<qint64> heard;
  Chat::g().roomNoti.reg(this, [&](const ChatRoom &r) { heard.push_back(r.rec.groupUid); });
  ChatRoom::Ptr room = runTask(Chat::g().doChatMake("talk"));
  ASSERT_EQ(Chat::g().rooms.front(), room);
  EXPECT_EQ(room->rec.friends, QStringLiteral("u.%1").arg(data->uid));
  EXPECT_EQ(room->rec.lastMsgTs, time0());
  EXPECT_EQ(storedRoom(room->rec.groupUid).name, "talk");
  EXPECT_EQ(heard, std::vector<qint64>{room->rec.groupUid});

  const qint64 gid = room->rec.groupUid;
  ChatMsg::Ptr msg;
  inTrans([&](Txn txn) -> QCoro::Task<> {
    const Json text{{"t", "a\nb"}};
    msg = co_await Chat::g().doMsgAdd(txn, gid, text);
  });
  const qint64 local = msg->rec.id;
  EXPECT_GE(local, 1);
  EXPECT_LE(local, 9999);
  EXPECT_EQ(ids(*room), QList<qint64>{local});
  inTrans([&](Txn txn) -> QCoro::Task<> { co_await Chat::g()._doMsgSend(txn, *room, msg); });
  EXPECT_GE(msg->rec.id, 10'000);
  EXPECT_EQ(room->rec.lastId, msg->rec.id);
  EXPECT_EQ(room->rec.readMsgId, msg->rec.id);
  const RecordChatRoom stored = storedRoom(gid);
  EXPECT_EQ(stored.lastId, msg->rec.id);
  EXPECT_EQ(stored.readMsgId, msg->rec.id);
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatMsgExist(txn, gid, local); }));
  const std::optional<RecordChatMsg> row =
      inTxn([&](Txn txn) { return chatLoadByUid(txn, gid, msg->rec.id); });
  ASSERT_TRUE(row);
  EXPECT_EQ(row->msgT, "c");
  EXPECT_EQ(*row->data, R"({"t":"a\nb"})");
}

TEST_F(ChatStoreTest, MessagesAreFiledInIdOrderAndAKnownIdUpdatesItsRow) {
  inTrans([](Txn txn) -> QCoro::Task<> {
    chatRoomAdd(txn, roomRecord(5, "r"));
    co_return;
  });
  chatInit();
  ChatRoom &room = *Chat::g().roomGetSafe(5);
  std::vector<qint64> told;
  room.msgNoti.reg(this, [&](const ChatMsg &m) { told.push_back(m.rec.id); });
  // id: where it goes; the last one is a local id, appended whatever its value.
  for (const qint64 id : {10'005, 10'001, 10'003, 10'009, 7}) {
    ChatMsg::Ptr m = serverMsg(5, id, "x");
    inTrans([&](Txn txn) { return Chat::g().msgAdd(txn, 5, m); });
  }
  EXPECT_EQ(ids(room), (QList<qint64>{10'001, 10'003, 10'005, 10'009, 7}));
  EXPECT_EQ(room.rec.lastId, 10'009);
  ChatMsg::Ptr again = serverMsg(5, 10'003, "changed");
  inTrans([&](Txn txn) { return Chat::g().msgAdd(txn, 5, again); });
  EXPECT_EQ(room.msgs.size(), 5);
  EXPECT_EQ(room.msgs[1]->data["t"], "changed");
  EXPECT_EQ(*inTxn([&](Txn txn) { return chatLoadByUid(txn, 5, 10'003); })->data, R"({"t":"changed"})");
  EXPECT_EQ(told.size(), 6u);
  room.msgNoti.unreg(this);

  // A message for a room that is not here writes nothing.
  ChatMsg::Ptr stray = serverMsg(6, 10'001, "x");
  auto strayAdd = [&](Txn txn) { return Chat::g().msgAdd(txn, 6, stray); };
  EXPECT_EQ(errorOf(db->trans(strayAdd)), "Chat: no room 6 for the message");
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatMsgExist(txn, 6, 10'001); }));
}

TEST_F(ChatStoreTest, APullStopsAtTheEndMarkerAndFailsWholeOnAMessageWithoutKind) {
  const qint64 gid = runTask(Chat::g().doChatMake("pull"))->rec.groupUid;
  ChatRoom &room = *Chat::g().roomGetSafe(gid);
  auto pull = [&](Json lstData) {
    flaky->loss = FlakyNet::Loss{.type = "chatSync", .reply = Json{{"lstData", lstData}}};
    ChatSyncResult result;
    inTrans([&](Txn txn) -> QCoro::Task<> { result = co_await room.chatSync(txn); });
    return result;
  };
  ChatSyncResult r = pull(Json::array({{{"h_dataId", 0}}}));
  EXPECT_EQ(r.count, 0);
  EXPECT_TRUE(r.done);

  // Three items without the end marker: a deletion of nothing, two new messages.
  r = pull(Json::array({pulled(10'001, "d", "{}"), pulled(10'004, "", R"({"msgT":"c"})", 1'700'000'100),
                        pulled(10'002, "", R"({"msgT":"f","links":[]})", 1'700'000'050)}));
  EXPECT_EQ(r.count, 3);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(ids(room), (QList<qint64>{10'002, 10'004}));
  EXPECT_EQ(room.rec.lastId, 10'004);
  EXPECT_EQ(timeToEpochSec(room.rec.lastMsgTs), 1'700'000'100);
  EXPECT_EQ(room.msgs[0]->rec.msgT, "f");
  EXPECT_TRUE(room.msgs[0]->attr.contains("links"));  // a pulled new message keeps its links in the map

  // A stored message updated from an earlier time: the time mark stays.
  r = pull(Json::array({pulled(10'002, "", R"({"msgT":"c"})", 1'700'000'060), {{"h_dataId", 0}}}));
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(timeToEpochSec(room.rec.lastMsgTs), 1'700'000'100);
  EXPECT_EQ(inTxn([&](Txn txn) { return chatLoadByUid(txn, gid, 10'002); })->msgT, "c");

  // An item without a kind fails the pull, and nothing of it stays.
  flaky->loss = FlakyNet::Loss{
      .type = "chatSync",
      .reply =
          Json{{"lstData", Json::array({pulled(10'010, "", R"({"msgT":"c"})"), pulled(10'011, "", "{}")})}}};
  auto failing = [&](Txn txn) -> QCoro::Task<> { co_await room.chatSync(txn); };
  EXPECT_EQ(errorOf(db->trans(failing)), "chat message 10011: \"msgT\" is not a text");
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatMsgExist(txn, gid, 10'010); }));
  // The room goes back with the database, so the next pull asks for 10010 again.
  EXPECT_EQ(room.rec.lastId, 10'004);
  EXPECT_EQ(ids(room), (QList<qint64>{10'002, 10'004}));
}

TEST_F(ChatStoreTest, TheReadMarkOnlyRisesAndSendingDisconnectedKeepsTheLocalMessage) {
  const qint64 gid = runTask(Chat::g().doChatMake("marks"))->rec.groupUid;
  ChatRoom &room = *Chat::g().roomGetSafe(gid);
  inTrans([&](Txn txn) -> QCoro::Task<> {
    room.chatUpdateReadMsgId(txn, 10'020);
    room.chatUpdateReadMsgId(txn, 10'010);
    co_return;
  });
  EXPECT_EQ(room.rec.readMsgId, 10'020);
  EXPECT_EQ(storedRoom(gid).readMsgId, 10'020);

  net->isNetInit = true;  // closed for good: no reconnect left waiting when the test ends
  runTask(net->wsClose());
  ChatMsg::Ptr msg;
  inTrans([&](Txn txn) -> QCoro::Task<> {
    const Json text{{"t", "later"}};
    msg = co_await Chat::g().doMsgAdd(txn, gid, text);
  });
  auto send = [&](Txn txn) -> QCoro::Task<> { co_await Chat::g()._doMsgSend(txn, room, msg); };
  EXPECT_EQ(errorOf(db->trans(send)), "not connected");
  EXPECT_LT(msg->rec.id, 10'000);
  EXPECT_TRUE(inTxn([&](Txn txn) { return chatMsgExist(txn, gid, msg->rec.id); }));
}

TEST_F(ChatStoreTest, TheListSynchronisationKeepsRoomsInStepWithTheServer) {
  inTrans([](Txn txn) -> QCoro::Task<> {
    chatRoomAdd(txn, roomRecord(5, "five"));
    chatRoomAdd(txn, roomRecord(6, "six"));
    co_return;
  });
  chatInit();
  ChatMsg::Ptr m = serverMsg(6, 10'001, "x");
  inTrans([&](Txn txn) { return Chat::g().msgAdd(txn, 6, m); });
  std::vector<qint64> heard;
  Chat::g().roomNoti.reg(this, [&](const ChatRoom &r) { heard.push_back(r.rec.groupUid); });
  auto list = [&](Json lst) {
    flaky->loss = FlakyNet::Loss{.type = "chatListReq", .reply = Json{{"lst", lst}}};
    runTask(Chat::g().roomsListSyncTxn());
  };
  const Json five{{"uid", 5},     {"cts", 1'700'000'000}, {"mts", 1'700'000'900}, {"rev", 3},
                  {"name", "5!"}, {"ownerUid", 1},        {"friends", "u.1,u.2"}, {"readMsgId", 10'000}};
  Json fresh = five;
  fresh["uid"] = 7;
  fresh["name"] = "seven";
  // Five changed; six is not listed (deleted with its messages); seven is new, appended.
  list(Json::array({five, fresh}));
  QStringList names;
  for (const ChatRoom::Ptr &r : Chat::g().rooms) names << r->rec.name;
  EXPECT_EQ(names, (QStringList{"5!", "seven"}));
  EXPECT_EQ(storedRoom(5).friends, "u.1,u.2");
  EXPECT_EQ(storedRoom(5).readMsgId, 10'000);
  EXPECT_EQ(storedRoom(7).lastMsgTs, time0());
  EXPECT_FALSE(inTxn([&](Txn txn) { return chatMsgExist(txn, 6, 10'001); }));
  EXPECT_EQ(heard, (std::vector<qint64>{5, 7}));

  // Without a name a known room stays as it is but counts as listed; a room missing from a
  // later synchronisation of the same run stays.
  Json nameless = five;
  nameless.erase("name");
  nameless["rev"] = 9;
  list(Json::array({nameless}));
  EXPECT_EQ(Chat::g().roomGetSafe(5)->rec.rev, 3);
  EXPECT_TRUE(Chat::g().roomGetSafe(7));

  // A read mark only moves on: a list that answers with an older one (read here since, or a reply
  // that the send of a message overtook) leaves the room's own.
  inTrans([](Txn txn) -> QCoro::Task<> {
    Chat::g().roomGetSafe(5)->chatUpdateReadMsgId(txn, 10'004);
    co_return;
  });
  Json older = five;
  older["rev"] = 10;
  list(Json::array({older, fresh}));
  EXPECT_EQ(Chat::g().roomGetSafe(5)->rec.rev, 10);
  EXPECT_EQ(Chat::g().roomGetSafe(5)->rec.readMsgId, 10'004);
  EXPECT_EQ(storedRoom(5).readMsgId, 10'004);
  Json further = older;
  further["rev"] = 11;
  further["readMsgId"] = 10'006;  // read on another device
  list(Json::array({further, fresh}));
  EXPECT_EQ(storedRoom(5).readMsgId, 10'006);

  // A new room without a name fails the synchronisation: nothing of the reply stays, neither
  // stored nor in memory.
  Json unnamed = nameless;
  unnamed["uid"] = 8;
  Json named = fresh;
  named["uid"] = 9;
  Json renamed = five;
  renamed["name"] = "five again";
  renamed["rev"] = 12;
  flaky->loss =
      FlakyNet::Loss{.type = "chatListReq", .reply = Json{{"lst", Json::array({renamed, named, unnamed})}}};
  EXPECT_EQ(errorOf(Chat::g().roomsListSyncTxn()), "chatListReq: the new room 8 has no name");
  EXPECT_FALSE(Chat::g().roomGetSafe(8));
  EXPECT_FALSE(Chat::g().roomGetSafe(9));
  EXPECT_EQ(Chat::g().roomGetSafe(5)->rec.name, "5!");
  EXPECT_EQ(storedRoom(5).name, "5!");
  EXPECT_EQ(inTxn([&](Txn txn) { return chatRoomsLoad(txn); }).size(), 2);
}

// A room list the server answered before a room was made here does not hold it: applied after the
// making, it must leave the new room rather than delete it as gone from the server.
TEST_F(ChatStoreTest, ARoomMadeWhileAListWasOnItsWayStays) {
  ChatRoom::Ptr room = runTask(Chat::g().doChatMake("new"));
  const qint64 gid = room->rec.groupUid;
  flaky->loss = FlakyNet::Loss{.type = "chatListReq", .reply = Json{{"lst", Json::array()}}};
  runTask(Chat::g().roomsListSyncTxn());
  EXPECT_EQ(Chat::g().roomGetSafe(gid), room.get());
  EXPECT_EQ(storedRoom(gid).name, "new");
}

// A room list the server answered before a rename (or an invitation) whose notice came first holds
// the room's former head: applied after the notice, it must not bring the old name back.
TEST_F(ChatStoreTest, AListAnsweredBeforeARoomNoticeLeavesTheNewerName) {
  ChatRoom::Ptr room = runTask(Chat::g().doChatMake("before"));
  const qint64 gid = room->rec.groupUid;
  const RecordChatRoom made = room->rec;
  runTask(Chat::g().doChatRename(gid, "after"));
  ASSERT_TRUE(waitFor([&] { return room->rec.name == "after"; }));
  const qint64 rev = room->rec.rev;
  ASSERT_GT(rev, made.rev);
  const Json old{{"uid", gid},
                 {"cts", timeToEpochSec(made.cts)},
                 {"mts", timeToEpochSec(made.mts)},
                 {"rev", made.rev},
                 {"name", "before"},
                 {"ownerUid", made.ownerUid},
                 {"friends", made.friends.toStdString()},
                 {"readMsgId", 0}};
  flaky->loss = FlakyNet::Loss{.type = "chatListReq", .reply = Json{{"lst", Json::array({old})}}};
  runTask(Chat::g().roomsListSyncTxn());
  EXPECT_EQ(room->rec.name, "after");
  EXPECT_EQ(room->rec.rev, rev);
  EXPECT_EQ(storedRoom(gid).name, "after");
  EXPECT_EQ(notices->roomGetSafe(gid)->name, "after");
}

// A room opened again before its members were fetched (or an invitation of a member being fetched)
// asks for the same user twice: both answers give the user, kept once.
TEST_F(ChatStoreTest, AMemberAskedForTwiceAtOnceIsKeptOnce) {
  Other b = otherUser("bee");
  const qint64 gid = runTask(Chat::g().doChatMake("both"))->rec.groupUid;
  CmdChatInvite invite;
  invite.groupUid = gid;
  invite.userEmail = b.email;
  const QString id = runTask(net->sendCmdR(invite)).userId;
  QCoro::Task<QString> first = user->userGetRemote(id, gid);
  QCoro::Task<QString> second = user->userGetRemote(id, gid);
  EXPECT_EQ(runTask(std::move(first)), "bee");
  EXPECT_EQ(runTask(std::move(second)), "bee");
  const qint64 uid = User::parseUid(id);
  EXPECT_EQ(std::ranges::count_if(user->users, [&](const RecordUser &u) { return u.uid == uid; }), 1);
  const QList<RecordUser> stored = inTxn([](Txn txn) { return userLoadAll(txn); });
  EXPECT_EQ(std::ranges::count_if(stored, [&](const RecordUser &u) { return u.uid == uid; }), 1);
}

TEST_F(ChatStoreTest, TwoUsersTalkThroughTheLocalServer) {
  Other b = otherUser("bee");
  // This user makes a room and invites the other, who writes in it.
  ChatRoom::Ptr room = runTask(Chat::g().doChatMake("talk"));
  const qint64 gid = room->rec.groupUid;
  CmdChatInvite invite;
  invite.groupUid = gid;
  invite.userEmail = b.email;
  EXPECT_TRUE(runTask(net->sendCmdR(invite)).userId.startsWith("u."));
  b.peer->post({{"type", "actChatAd"},
                {"roomUid", gid},
                {"pid", 0},
                {"attr", {{"msgT", "c"}}},
                {"data", {{"t", "hello"}}}});
  ASSERT_TRUE(waitFor([&] { return !room->msgs.isEmpty(); }));
  EXPECT_EQ(room->msgs[0]->data["t"], "hello");
  EXPECT_EQ(room->msgs[0]->rec.msgT, "c");
  EXPECT_EQ(room->rec.lastId - room->rec.readMsgId, room->rec.lastId);  // unread

  // The answer, sent from here, reaches the other user's pull.
  ChatMsg::Ptr msg;
  inTrans([&](Txn txn) -> QCoro::Task<> {
    const Json text{{"t", "hi"}};
    msg = co_await Chat::g().doMsgAdd(txn, gid, text);
  });
  inTrans([&](Txn txn) -> QCoro::Task<> { co_await Chat::g()._doMsgSend(txn, *room, msg); });
  const Json page = b.peer->post({{"type", "chatSync"}, {"groupUid", gid}, {"lastId", 0}});
  ASSERT_EQ(page["lstData"].size(), 3u);
  EXPECT_EQ(page["lstData"][1]["h_dataId"], msg->rec.id);
  EXPECT_EQ(Json::parse(page["lstData"][1]["d_attr"].get<std::string>())["msgT"], "c");
  EXPECT_EQ(page["lstData"][1]["d_sender"], QStringLiteral("u.%1").arg(data->uid).toStdString());

  // A room the other user makes and invites this one into arrives by its notice; its messages
  // of before arrive by the pull after the last id.
  const qint64 theirs =
      b.peer->post({{"type", "chatRoomMake"}, {"name", "theirs"}, {"friends", ""}})["groupUid"];
  for (const char *t : {"one", "two"})
    b.peer->post({{"type", "actChatAd"},
                  {"roomUid", theirs},
                  {"pid", 0},
                  {"attr", {{"msgT", "c"}}},
                  {"data", {{"t", t}}}});
  b.peer->post({{"type", "chatRoomInvite"},
                {"groupUid", theirs},
                {"userType", "u"},
                {"userEmail", email.toStdString()}});
  ASSERT_TRUE(waitFor([&] { return Chat::g().roomGetSafe(theirs) != nullptr; }));
  ChatRoom &invited = *Chat::g().roomGetSafe(theirs);
  EXPECT_EQ(invited.rec.name, "theirs");
  ChatSyncResult r;
  inTrans([&](Txn txn) -> QCoro::Task<> { r = co_await invited.chatSync(txn); });
  EXPECT_EQ(r.count, 2);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(invited.msgs.size(), 2);
  inTrans([&](Txn txn) -> QCoro::Task<> { r = co_await invited.chatSync(txn); });
  EXPECT_EQ(r.count, 0);
  const QList<ChatMsg::Ptr> shown = runTask(invited.chatLoadMsg());
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0]->data["t"], "two");  // newest first

  // A rename comes back by the room's notice.
  runTask(Chat::g().doChatRename(gid, "renamed"));
  ASSERT_TRUE(waitFor([&] { return room->rec.name == "renamed"; }));
  EXPECT_EQ(storedRoom(gid).name, "renamed");
  EXPECT_EQ(storedRoom(gid).lastId, room->rec.lastId);  // the notice leaves the marks alone
}

// A message's notice that skips ids (a room joined with its history, notices missed while the
// socket was down) must not raise the last id over messages never fetched: the next pull asks only
// after it, and they would never come.
TEST_F(ChatStoreTest, AMessageNoticeAfterMessagesNeverFetchedBringsThemToo) {
  Other b = otherUser("bee");
  const qint64 theirs =
      b.peer->post({{"type", "chatRoomMake"}, {"name", "history"}, {"friends", ""}})["groupUid"];
  auto say = [&](const char *t) {
    b.peer->post({{"type", "actChatAd"},
                  {"roomUid", theirs},
                  {"pid", 0},
                  {"attr", {{"msgT", "c"}}},
                  {"data", {{"t", t}}}});
  };
  say("one");
  say("two");
  b.peer->post({{"type", "chatRoomInvite"},
                {"groupUid", theirs},
                {"userType", "u"},
                {"userEmail", email.toStdString()}});
  ASSERT_TRUE(waitFor([&] { return Chat::g().roomGetSafe(theirs) != nullptr; }));
  ChatRoom &room = *Chat::g().roomGetSafe(theirs);
  say("three");
  ASSERT_TRUE(waitFor([&] { return room.rec.lastId >= 10'002; }));
  // The room opened later pulls after its last id.
  inTrans([&](Txn txn) -> QCoro::Task<> { co_await room.chatSync(txn); });
  QStringList texts;
  for (const ChatMsg::Ptr &m : runTask(room.chatLoadMsg()))
    texts.prepend(QString::fromStdString(m->data["t"]));
  EXPECT_EQ(texts, (QStringList{"one", "two", "three"}));
  EXPECT_EQ(room.rec.lastId, 10'002);

  // A notice missed, then a message sent from here: the send raises the last id over it as well.
  notices.reset();
  say("four");
  notices = std::make_unique<ChatRooms>();
  notices->notiInit(*net);
  chatInit();
  ChatRoom &again = *Chat::g().roomGetSafe(theirs);
  ChatMsg::Ptr mine;
  inTrans([&](Txn txn) -> QCoro::Task<> {
    const Json text{{"t", "five"}};
    mine = co_await Chat::g().doMsgAdd(txn, theirs, text);
  });
  inTrans([&](Txn txn) -> QCoro::Task<> { co_await Chat::g()._doMsgSend(txn, again, mine); });
  EXPECT_EQ(again.rec.lastId, mine->rec.id);
  EXPECT_EQ(again.rec.readMsgId, mine->rec.id);
  inTrans([&](Txn txn) -> QCoro::Task<> { co_await again.chatSync(txn); });
  texts.clear();
  for (const ChatMsg::Ptr &m : runTask(again.chatLoadMsg()))
    texts.prepend(QString::fromStdString(m->data["t"]));
  EXPECT_EQ(texts, (QStringList{"one", "two", "three", "four", "five"}));
}

TEST(RecordChatMsgJson, AMissingExtraReadsAsAnEmptyMapAndTheKindIsRequired) {
  const Json map{{"groupUid", 3}, {"id", 10'001}, {"owner", "u.1"}, {"cts", 1},
                 {"mts", 2},      {"attr", "{}"}, {"data", "{}"},   {"msgT", "c"}};
  const RecordChatMsg r = recordChatMsgFromJson(map);
  EXPECT_EQ(r.extra, "{}");
  EXPECT_EQ(recordChatMsgFromJson(recordChatMsgToJson(r)).id, 10'001);
  Json noKind = map;
  noKind.erase("msgT");
  EXPECT_EQ(throwsText([&] { recordChatMsgFromJson(noKind); }), "RecordChatMsg: \"msgT\" is not a text");
}

}  // namespace
