#include "app/chat/chat_room.h"

#include <stdexcept>

#include "app/chat/chat.h"
#include "vxnet/net.h"
#include "vxstore/db.h"

ChatRoom::ChatRoom(RecordChatRoom record) : rec(std::move(record)) {}

ChatRoom::~ChatRoom() {
  noti.unreg(this);
}

void ChatRoom::init() {
  noti.reg(this, [](const ChatRoom &room) { Chat::g().roomNoti.noti(room); });
  logger.emplace(QStringLiteral("Room[%1]").arg(rec.groupUid));
}

int ChatRoom::memberCount() const {
  return int(rec.friends.count(u',')) + 1;
}

QStringList ChatRoom::memberIds() const {
  return rec.friends.split(u',');
}

QCoro::Task<ChatSyncResult> ChatRoom::chatSync(Txn txn) {
  CmdChatSync cmd;
  cmd.groupUid = rec.groupUid;
  cmd.lastId = rec.lastId;
  const ResChatSync reply = co_await Chat::g().exNetSendCmd(cmd);
  // A failing item rolls the caller's transaction back: the marks and the filed messages here go
  // back with it, or the next pull would ask after messages that were never stored.
  const RecordChatRoom recBefore = rec;
  const QList<ChatMsg::Ptr> msgsBefore = msgs;
  ChatSyncResult result;
  try {
    co_await chatSyncItems(txn, reply, result);
  } catch (...) {
    rec = recBefore;
    msgs = msgsBefore;
    throw;
  }
  co_return result;
}

QCoro::Task<> ChatRoom::chatSyncItems(Txn txn, const ResChatSync &reply, ChatSyncResult &result) {
  Chat &chat = Chat::g();
  for (const ResChatSyncItem &item : reply.lstData) {
    if (item.h_dataId == 0) {
      result.done = true;
      co_return;
    }
    ++result.count;
    if (!item.d_status) continue;
    if (*item.d_status == u"d") {
      chatDelete(txn, rec.groupUid, item.h_dataId);
    } else if (item.d_status->isEmpty()) {
      const qint64 gid = rec.groupUid;
      const qint64 id = item.h_dataId;
      std::shared_ptr<DataItem> stored = co_await chat.loadSafe(txn, gid, id);
      if (auto *msg = dynamic_cast<ChatMsg *>(stored.get()))
        co_await chat.serverUpdate(txn, *msg, item);
      else
        co_await chat.serverAdd(txn, gid, item);
    }
  }
}

QCoro::Task<QList<ChatMsg::Ptr>> ChatRoom::chatLoadMsg() {
  const qint64 gid = rec.groupUid;
  auto work = [&](Txn txn) -> QCoro::Task<QList<RecordChatMsg>> { co_return chatLoad(txn, gid); };
  const QList<RecordChatMsg> rows = co_await Db::g()->trans(work);
  QList<ChatMsg::Ptr> out;
  for (const RecordChatMsg &r : rows) {
    auto msg = std::make_shared<ChatMsg>(r);
    msg->recLoad();
    msg->recSaveCleanup();
    out.append(msg);
  }
  co_return out;
}

QCoro::Task<ResChatAdd> ChatRoom::directSend(Txn txn, ChatMsg &msg) {
  Net *net = Net::g();
  if (!net || !net->connected()) throw std::runtime_error("not connected");
  msg.init();
  chatUpdate(txn, msg, msg.links.links());
  CmdChatAdd cmd;
  cmd.roomUid = msg.rec.groupUid;
  cmd.pid = 0;
  cmd.attr = msg.attr;
  cmd.attr["msgT"] = msg.rec.msgT.toStdString();
  if (const std::optional<Json> links = msg.links.toJson()) cmd.attr["links"] = *links;
  cmd.data = msg.data;
  const ResChatAdd reply = co_await Chat::g().exNetSendCmd(cmd);
  const qint64 gid = rec.groupUid;
  co_await Chat::g().newUid(txn, gid, msg, reply);
  co_return reply;
}

void ChatRoom::chatUpdateReadMsgId(Txn txn, qint64 msgId) {
  if (msgId <= rec.readMsgId) return;
  rec.readMsgId = msgId;
  chatRoomUpdateIds(txn, rec.groupUid, ChatRoomIds{.readMsgId = msgId});
}

void ChatRoom::roomUpdate(Txn txn, const ChatMsg &msg) {
  if (msg.rec.id <= rec.lastId) return;
  chatUpdateLastId(txn, msg.rec.id, msg.rec.mts);
  noti.noti(*this);
}

void ChatRoom::chatUpdateLastId(Txn txn, qint64 msgId, const QDateTime &ts) {
  if (msgId <= rec.lastId) return;
  rec.lastId = msgId;
  ChatRoomIds ids{.lastId = msgId};
  if (ts > rec.lastMsgTs) {
    rec.lastMsgTs = ts;
    ids.lastMsgTs = ts;
  }
  chatRoomUpdateIds(txn, rec.groupUid, ids);
}
