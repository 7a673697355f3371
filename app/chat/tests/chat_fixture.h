#pragma once
// A signed-in device against the local server with the chat store over it: the user data, the
// core's chat notices (`ChatRooms`) and `Chat` loaded from the device's database.
#include "app/chat/chat.h"
#include "vxnet/chat_rooms.h"
#include "vxnet/tests/sync_fixture.h"
#include "vxnet/user.h"
#include "vxproto/wire_time.h"

class ChatTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    signIn("a");
  }
  void TearDown() override {
    Chat::g().roomNoti.unreg(this);
    Chat::g().rooms.clear();
    notices.reset();  // its notices leave the connection before the connection goes
    user.reset();
    SyncTest::TearDown();
  }
  /// Makes `device` the running one, with its user data, notices and chat store.
  void signIn(const QString &device) {
    notices.reset();
    user.reset();
    use(device);
    user = std::make_unique<User>();
    user->me.uid = data->uid;
    user->me.email = email;
    user->me.nick = "nick";
    notices = std::make_unique<ChatRooms>();
    notices->notiInit(*net);
    chatInit();
  }
  void chatInit() {
    inTrans([](Txn txn) { return Chat::g().chatInit(txn); });
  }
  /// Runs `work` in a transaction of the device's database, to its end.
  void inTrans(std::function<QCoro::Task<>(Txn)> work) { runTask(db->trans(work)); }
  /// Another user of the server, speaking the protocol, with its uid.
  struct Other {
    QString email;
    std::unique_ptr<Peer> peer;
    qint64 uid = 0;
  };
  Other otherUser(const QString &nick = "other") {
    Other o;
    o.email = freshEmail();
    runTask(net->sendCmdR(CmdReg{.email = o.email, .authen = kPw, .phone = "", .name = nick}));
    o.peer = std::make_unique<Peer>(server().base, o.email, kPw);
    return o;
  }
  static RecordChatRoom roomRecord(qint64 gid, const QString &name) {
    RecordChatRoom r;
    r.groupUid = gid;
    r.cts = r.mts = timeFromEpochSec(1'700'000'000);
    r.rev = 1;
    r.name = name;
    r.friends = "u.1";
    r.lastMsgTs = time0();
    return r;
  }
  /// A text message of the room, as the server hands it out.
  static ChatMsg::Ptr serverMsg(qint64 gid, qint64 id, const QString &text, qint64 mtsSec = 1'700'000'000) {
    RecordChatMsg r;
    r.groupUid = gid;
    r.id = id;
    r.owner = "u.2";
    r.cts = r.mts = timeFromEpochSec(mtsSec);
    r.msgT = "c";
    auto msg = std::make_shared<ChatMsg>(r);
    msg->data = {{"t", text.toStdString()}};
    return msg;
  }
  QList<qint64> ids(const ChatRoom &room) {
    QList<qint64> out;
    for (const ChatMsg::Ptr &m : room.msgs) out << m->rec.id;
    return out;
  }
  RecordChatRoom storedRoom(qint64 gid) {
    for (const RecordChatRoom &r : inTxn([&](Txn txn) { return chatRoomsLoad(txn); }))
      if (r.groupUid == gid) return r;
    throw std::runtime_error("no stored room");
  }

  std::unique_ptr<User> user;
  std::unique_ptr<ChatRooms> notices;
};
