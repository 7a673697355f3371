#include "app/chat/chat.h"

#include <algorithm>
#include <stdexcept>

#include "vxnet/chat_rooms.h"
#include "vxnet/data.h"
#include "vxnet/user.h"
#include "vxstore/db.h"

namespace {

std::runtime_error notServed(const char *what) {
  return std::runtime_error(std::string("Chat: the group synchronisation does not serve chat messages (") +
                            what + ")");
}

}  // namespace

Chat &Chat::g() {
  static Chat *chat = new Chat();  // outlives every core; never dropped
  return *chat;
}

ChatRoom *Chat::roomGetSafe(qint64 groupUid) const {
  return roomPtr(groupUid).get();
}

ChatRoom::Ptr Chat::roomPtr(qint64 groupUid) const {
  for (const ChatRoom::Ptr &room : rooms)
    if (room->rec.groupUid == groupUid) return room;
  return nullptr;
}

void Chat::mirrorRooms() const {
  ChatRooms *notices = ChatRooms::g();
  if (!notices) return;
  notices->rooms.clear();
  for (const ChatRoom::Ptr &room : rooms) notices->rooms[room->rec.groupUid] = room->rec;
}

void Chat::onRoomNotice(const RecordChatRoom &head) {
  ChatRoom *room = roomGetSafe(head.groupUid);
  if (!room) return;
  room->rec.mts = head.mts;
  room->rec.rev = head.rev;
  room->rec.name = head.name;
  room->rec.friends = head.friends;
  room->noti.noti(*room);
}

QCoro::Task<> Chat::chatInit(Txn txn) {
  rooms.clear();
  for (const RecordChatRoom &r : chatRoomsLoad(txn)) {
    auto room = std::make_shared<ChatRoom>(r);
    room->init();
    rooms.push_back(room);
  }
  if (ChatRooms *notices = ChatRooms::g()) {
    notices->msgMake = [](RecordChatMsg r) -> std::shared_ptr<ComChatMsg> {
      return std::make_shared<ChatMsg>(std::move(r));
    };
    notices->onMessage = [](Txn txn, std::shared_ptr<ComChatMsg> msg) -> QCoro::Task<> {
      ChatMsg::Ptr chatMsg = std::dynamic_pointer_cast<ChatMsg>(msg);
      if (!chatMsg) throw std::logic_error("chatMsgNoti: not a chat message");
      co_await Chat::g().msgNoticeAdd(txn, chatMsg);
    };
    notices->onNewRoom = []() -> QCoro::Task<> { co_await Chat::g().roomsListSyncTxn(); };
    notices->roomNotifier.unreg(this);
    notices->roomNotifier.reg(this, [this](const RecordChatRoom &head) { onRoomNotice(head); });
  }
  mirrorRooms();
  co_return;
}

QCoro::Task<> Chat::roomsListSyncTxn() {
  CmdChatListReq cmd;
  cmd.ts = time0();
  const ResChatListReq reply = co_await exNetSendCmd(cmd);
  // The rooms change in memory only once the transaction committed: a failing item (a new room
  // without a name) leaves them as the database keeps them.
  std::vector<ChatRoom::Ptr> listed;  // in reply order, each once
  std::vector<ChatRoom::Ptr> fresh;
  std::vector<std::pair<ChatRoom::Ptr, RecordChatRoom>> changed;
  std::vector<ChatRoom::Ptr> unlisted;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    for (const ResChatItem &item : reply.lst) {
      ChatRoom::Ptr room = roomPtr(item.uid);
      for (const ChatRoom::Ptr &made : fresh)
        if (!room && made->rec.groupUid == item.uid) room = made;
      if (!room) {
        if (!item.name)
          throw std::runtime_error("chatListReq: the new room " + std::to_string(item.uid) + " has no name");
        RecordChatRoom r;
        r.groupUid = item.uid;
        r.cts = item.cts;
        r.mts = item.mts;
        r.rev = item.rev;
        r.name = *item.name;
        r.ownerUid = item.ownerUid;
        r.friends = item.friends;
        r.readMsgId = item.readMsgId;
        r.lastMsgTs = time0();
        chatRoomAdd(txn, r);
        room = std::make_shared<ChatRoom>(r);
        fresh.push_back(room);
      } else if (item.name && item.rev >= room->rec.rev &&
                 (item.mts != room->rec.mts || item.rev != room->rec.rev)) {
        // Never an older revision: that reply was overtaken by a room notice taken since (a
        // rename, an invitation), whose newer name and members stay.
        RecordChatRoom r = room->rec;
        r.name = *item.name;
        r.ownerUid = item.ownerUid;
        r.cts = item.cts;
        r.mts = item.mts;
        r.rev = item.rev;
        r.friends = item.friends;
        // The reply may predate a message sent or read here meanwhile: a read mark only moves on.
        r.readMsgId = std::max(r.readMsgId, item.readMsgId);
        chatRoomUpdate(txn, r);
        changed.emplace_back(room, r);
      }
      if (std::ranges::find(listed, room) == listed.end()) listed.push_back(room);
    }
    for (const ChatRoom::Ptr &room : rooms)
      if (!room->listed && std::ranges::find(listed, room) == listed.end()) {
        chatRoomDelete(txn, room->rec.groupUid);
        unlisted.push_back(room);
      }
    co_return;
  };
  co_await Db::g()->trans(work);
  for (auto &[room, r] : changed) room->rec = r;
  for (const ChatRoom::Ptr &room : fresh) {
    rooms.push_back(room);
    room->init();
  }
  for (const ChatRoom::Ptr &room : listed) {
    room->noti.noti(*room);
    room->listed = true;
  }
  logger.w(QStringLiteral("groupSync: cnt - local:%1, remote:%2").arg(rooms.size()).arg(reply.lst.size()));
  std::erase_if(rooms,
                [&](const ChatRoom::Ptr &r) { return std::ranges::find(unlisted, r) != unlisted.end(); });
  logger.w(QStringLiteral("  after : %1").arg(rooms.size()));
  mirrorRooms();
  const QList<qint64> pending = co_await Db::g()->historyGidsTxn();
  if (Data *data = Data::g())
    for (qint64 gid : pending)
      if (Group *group = data->groupGetSafe(gid)) group->needsSync = true;
  logger.w(QStringLiteral("groupSync: synchronization is finished.[roomCnt:%1]").arg(rooms.size()));
}

QCoro::Task<ChatRoom::Ptr> Chat::doChatMake(QString name) {
  CmdChatMake cmd;
  cmd.name = name;
  cmd.friends = QString();
  const ResChatMake reply = co_await exNetSendCmd(cmd);
  const qint64 me = User::g() ? User::g()->me.uid : 0;
  const QString friends = QStringLiteral("u.%1").arg(me);
  ChatRoom::Ptr room = co_await chatMake(reply.groupUid, me, reply.cts, reply.cts, reply.rev, name, friends);
  co_return room;
}

QCoro::Task<ChatRoom::Ptr> Chat::chatMake(qint64 groupUid, qint64 ownerUid, QDateTime cts, QDateTime mts,
                                          qint64 rev, QString name, QString friends) {
  RecordChatRoom r;
  r.groupUid = groupUid;
  r.ownerUid = ownerUid;
  r.cts = cts;
  r.mts = mts;
  r.rev = rev;
  r.name = name;
  r.friends = friends;
  r.lastMsgTs = time0();
  auto room = std::make_shared<ChatRoom>(r);
  auto work = [&](Txn txn) -> QCoro::Task<> {
    room->init();
    chatRoomAdd(txn, room->rec);
    co_return;
  };
  co_await Db::g()->trans(work);
  room->listed = true;  // the server holds it already
  rooms.insert(rooms.begin(), room);
  mirrorRooms();
  roomNoti.noti(*room);
  co_return room;
}

QCoro::Task<> Chat::doChatRename(qint64 groupUid, QString name) {
  logger.w(QStringLiteral("data.room: rename - gid:%1, newName: %2").arg(groupUid).arg(name));
  CmdChatUpdate cmd;
  cmd.groupUid = groupUid;
  cmd.subType = QStringLiteral("name");
  cmd.name = name;
  const ResChatUpdate reply = co_await exNetSendCmd(cmd);
  logger.w(QStringLiteral("data.room:    rev - %1").arg(reply.rev));
}

QCoro::Task<ChatMsg::Ptr> Chat::doMsgAdd(Txn txn, qint64 groupUid, Json data) {
  auto msg = std::make_shared<ChatMsg>(RecordChatMsg{});
  msg->init();
  msg->rec.groupUid = groupUid;
  msg->rec.owner = QStringLiteral("u.%1").arg(User::g() ? User::g()->me.uid : 0);
  msg->rec.id = chatMsgUidGen(txn, groupUid);
  msg->rec.msgT = QStringLiteral("c");
  msg->data = std::move(data);
  msg->attr = Json::object();
  co_await msgAdd(txn, groupUid, msg);
  co_return msg;
}

QCoro::Task<> Chat::msgAdd(Txn txn, qint64 groupUid, ChatMsg::Ptr msg) {
  msgFile(txn, groupUid, msg);
  co_return;
}

void Chat::msgFile(Txn txn, qint64 groupUid, const ChatMsg::Ptr &msg) {
  ChatRoom::Ptr room = roomPtr(groupUid);
  if (!room) throw std::runtime_error("Chat: no room " + std::to_string(groupUid) + " for the message");
  const qint64 id = msg->rec.id;
  if (chatMsgExist(txn, groupUid, id)) {
    chatUpdate(txn, *msg, msg->links.links());
    for (const ChatMsg::Ptr &shown : room->msgs)
      if (shown->rec.id == id && shown != msg) shown->data = msg->data;
  } else {
    chatAdd(txn, *msg, msg->links.links());
    QList<ChatMsg::Ptr> &list = room->msgs;
    if (list.isEmpty() || id < kChatFirstServerId || id > list.last()->rec.id) {
      list.append(msg);
    } else if (id < list.first()->rec.id) {
      list.prepend(msg);
    } else {
      list.append(msg);
      std::stable_sort(list.begin(), list.end(),
                       [](const ChatMsg::Ptr &a, const ChatMsg::Ptr &b) { return a->rec.id < b->rec.id; });
    }
  }
  room->roomUpdate(txn, *msg);
  room->msgNoti.noti(*msg);
}

QCoro::Task<> Chat::pullBefore(Txn txn, ChatRoom &room, qint64 id) {
  while (id > std::max(room.rec.lastId, kChatFirstServerId - 1) + 1) {
    const qint64 before = room.rec.lastId;
    const ChatSyncResult result = co_await room.chatSync(txn);
    if (result.done || room.rec.lastId == before) break;
  }
}

QCoro::Task<> Chat::msgNoticeAdd(Txn txn, ChatMsg::Ptr msg) {
  const qint64 gid = msg->rec.groupUid;
  // A room joined with its history, or notices missed while the socket was down: the pull brings
  // the messages between, this one among them.
  if (ChatRoom::Ptr room = roomPtr(gid)) {
    const qint64 id = msg->rec.id;
    co_await pullBefore(txn, *room, id);
  }
  co_await msgAdd(txn, gid, msg);
}

QCoro::Task<ChatMsg::Ptr> Chat::_doMsgSend(Txn txn, ChatRoom &room, ChatMsg::Ptr msg) {
  const ResChatAdd reply = co_await room.directSend(txn, *msg);
  // Messages whose notices were missed (the socket was down) lie below the new id.
  co_await pullBefore(txn, room, reply.dataId);
  room.rec.readMsgId = reply.dataId;
  room.rec.lastMsgTs = msg->rec.mts;
  chatRoomUpdateIds(
      txn, room.rec.groupUid,
      ChatRoomIds{.lastId = reply.dataId, .readMsgId = reply.dataId, .lastMsgTs = room.rec.lastMsgTs});
  room.rec.lastId = reply.dataId;
  if (reply.cts) msg->rec.cts = *reply.cts;
  chatUpdate(txn, *msg, msg->links.links());
  co_return msg;
}

void Chat::takeKind(ChatMsg &msg) {
  auto it = msg.attr.find("msgT");
  if (it == msg.attr.end() || !it->is_string())
    throw std::runtime_error("chat message " + std::to_string(msg.rec.id) + ": \"msgT\" is not a text");
  msg.rec.msgT = QString::fromStdString(it->get<std::string>());
  msg.attr.erase(it);
}

QCoro::Task<std::shared_ptr<DataItem>> Chat::loadSafe(Txn txn, qint64 groupUid, qint64 itemId) {
  std::optional<RecordChatMsg> row = chatLoadByUid(txn, groupUid, itemId);
  if (!row) co_return std::shared_ptr<DataItem>();
  co_return std::make_shared<ChatMsg>(std::move(*row));
}

QCoro::Task<ChatMsg::Ptr> Chat::serverAdd(Txn txn, qint64 groupUid, const ResChatSyncItem &item) {
  auto msg = std::make_shared<ChatMsg>(recordChatMsgFromRes(groupUid, item));
  msg->recLoad();
  takeKind(*msg);
  co_await msgAdd(txn, groupUid, msg);
  co_return msg;
}

QCoro::Task<> Chat::serverUpdate(Txn txn, ChatMsg &stored, const ResChatSyncItem &item) {
  const qint64 gid = stored.rec.groupUid;
  ChatRoom *room = roomGetSafe(gid);
  if (!room) throw std::runtime_error("Chat: no room " + std::to_string(gid) + " for the message");
  stored.attr = Json::object();
  stored.data = Json::object();
  stored.extra.reset();
  stored.rec = recordChatMsgFromRes(gid, item);
  stored.recLoad();
  takeKind(stored);
  stored.links.setByNode(stored.attr);
  chatUpdate(txn, stored, stored.links.links());
  room->roomUpdate(txn, stored);
  co_return;
}

QCoro::Task<> Chat::newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) {
  auto &msg = dynamic_cast<ChatMsg &>(item);
  const qint64 localId = msg.rec.id;
  chatMsgPidUpdate(txn, groupUid, localId, reply.dataId);
  co_await helpNewUid(txn, groupUid, localId, reply);
  msg.rec.id = reply.dataId;
}

QCoro::Task<> Chat::dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) {
  co_await helpDbNewUid(txn, groupUid, localId, reply);
}

QCoro::Task<> Chat::serverAdd(Txn, qint64, const ResSyncItem &) {
  throw notServed("serverAdd");
  co_return;
}
QCoro::Task<> Chat::serverUpdate(Txn, DataItem &, const ResSyncItem &) {
  throw notServed("serverUpdate");
  co_return;
}
QCoro::Task<> Chat::serverDelete(Txn, qint64, qint64) {
  throw notServed("serverDelete");
  co_return;
}
QCoro::Task<std::optional<ResActAdd>> Chat::actAdd(qint64, qint64, DataItem &) {
  throw notServed("actAdd");
  co_return std::nullopt;
}
QCoro::Task<ResActModify> Chat::actUpdate(qint64, qint64, DataItem &) {
  throw notServed("actUpdate");
  co_return ResActModify{};
}
QCoro::Task<ResActDel> Chat::actDelete(qint64, qint64, qint64) {
  throw notServed("actDelete");
  co_return ResActDel{};
}
