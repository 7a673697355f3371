#include "vxnet/chat_rooms.h"

#include "vxnet/data.h"
#include "vxnet/group.h"
#include "vxnet/net.h"
#include "vxproto/msg_chat.h"
#include "vxstore/db.h"

namespace {

ChatRooms *g_rooms = nullptr;

}  // namespace

ChatRooms::ChatRooms() {
  g_rooms = this;
}

ChatRooms::~ChatRooms() {
  if (net_) {
    net_->notiUnreg(QString::fromLatin1(NotiChatUpdate::kType));
    net_->notiUnreg(QStringLiteral("chatMsgNoti"));
    net_->notiUnreg(QString::fromLatin1(NotiChatMsgMark::kType));
  }
  if (g_rooms == this) g_rooms = nullptr;
}

ChatRooms *ChatRooms::g() {
  return g_rooms;
}

QCoro::Task<> ChatRooms::load() {
  auto work = [&](Txn txn) -> QCoro::Task<QList<RecordChatRoom>> { co_return chatRoomsLoad(txn); };
  const QList<RecordChatRoom> stored = co_await Db::g()->trans(work);
  rooms.clear();
  for (const RecordChatRoom &r : stored) rooms[r.groupUid] = r;
}

RecordChatRoom *ChatRooms::roomGetSafe(qint64 groupUid) {
  auto it = rooms.find(groupUid);
  return it == rooms.end() ? nullptr : &it->second;
}

void ChatRooms::notiInit(Net &net) {
  net_ = &net;
  net.notiReg(QString::fromLatin1(NotiChatUpdate::kType), [this](const Json &n) { return roomNotice(n); });
  net.notiReg(QStringLiteral("chatMsgNoti"), [this](const Json &n) { return msgNotice(n); });
  net.notiReg(QString::fromLatin1(NotiChatMsgMark::kType), [](const Json &n) -> QCoro::Task<> {
    NotiChatMsgMark::fromJson(n);  // read, so a malformed one is reported
    co_return;
  });
}

QCoro::Task<> ChatRooms::roomNotice(Json notice) {
  const NotiChatUpdate noti = NotiChatUpdate::fromJson(notice);
  RecordChatRoom *room = roomGetSafe(noti.gid);
  // A room made on another device of this user is new here just as one this user was invited to.
  if (!room && (noti.reason == ChatChangeReason::invite || noti.reason == ChatChangeReason::make)) {
    co_await Data::g()->groupListSyncTxn();
    Group *group = Data::g()->groupGetSafe(noti.gid);
    if (!group)
      throw std::runtime_error("chatRoomNoti: the invited group " + std::to_string(noti.gid) +
                               " is not listed");
    group->groupNotifier.noti(*group);
    if (onNewRoom) {
      const std::function<QCoro::Task<>()> listRooms = onNewRoom;
      co_await listRooms();
    }
    co_return;
  }
  if (!room) throw std::runtime_error("chatRoomNoti: no room " + std::to_string(noti.gid));
  room->mts = noti.mts;
  room->rev = noti.rev;
  if (noti.name) room->name = *noti.name;
  if (noti.friends) room->friends = *noti.friends;
  const RecordChatRoom stored = *room;
  auto work = [&](Txn txn) -> QCoro::Task<> {
    chatRoomUpdateHead(txn, stored);
    co_return;
  };
  co_await Db::g()->trans(work);
  roomNotifier.noti(stored);
}

QCoro::Task<> ChatRooms::msgNotice(Json notice) {
  const Json data = notice.value("data", Json(nullptr));
  if (!data.is_object()) throw std::runtime_error("chatMsgNoti: \"data\" is not a map");
  RecordChatMsg record = recordChatMsgBaseOf(data);
  std::shared_ptr<ComChatMsg> msg = msgMake ? msgMake(record) : nullptr;
  if (!msg || !onMessage) {
    logger.w(QStringLiteral("chatMsgNoti - no chat screen takes messages; room %1, message %2")
                 .arg(record.groupUid)
                 .arg(record.id));
    co_return;
  }
  msg->recLoad();
  if (auto it = msg->attr.find("msgT"); it != msg->attr.end()) {
    if (it->is_string()) msg->rec.msgT = QString::fromStdString(it->get<std::string>());
    msg->attr.erase(it);
  }
  const std::function<QCoro::Task<>(Txn, std::shared_ptr<ComChatMsg>)> take = onMessage;
  auto work = [&](Txn txn) { return take(txn, msg); };
  co_await Db::g()->trans(work);
}
