#pragma once
// `Chat`: the chat store of the application. It holds the signed-in user's rooms, keeps them in
// step with the server's room list, makes and renames rooms, and is the one entry through which a
// message is filed in a room, typed here or come from the server (the pull of a room, the notice
// "chatMsgNoti"). It owns table "chatMsg" as a `DataMng`, but the group synchronisation does not
// serve chat messages: only the operations of the room's own pull are provided.
//
// Made on first use and never dropped (a restart of the core keeps it); `chatInit` loads the
// rooms of the current database at every start.
#include <memory>
#include <vector>

#include "app/chat/chat_room.h"
#include "vxnet/net.h"

class ChatRooms;

class Chat : public DataMng {
 public:
  static Chat &g();

  /// Fired with a room that was made, listed, changed, or whose last id a message raised.
  UpdateNotifier<ChatRoom> roomNoti;
  /// As loaded, rooms new in a list synchronisation appended, rooms made here first.
  std::vector<ChatRoom::Ptr> rooms;
  const ClLogger logger{QStringLiteral("Chat")};

  /// Replaces `rooms` with the stored rooms (each `init`), on the caller's transaction, and takes
  /// the chat notices of the core's `ChatRooms` when there is one.
  QCoro::Task<> chatInit(Txn txn);
  /// Brings `rooms` in step with the server's room list ("chatListReq"), in one transaction.
  QCoro::Task<> roomsListSyncTxn();
  ChatRoom *roomGetSafe(qint64 groupUid) const;
  ChatRoom::Ptr roomPtr(qint64 groupUid) const;
  /// Makes a room on the server, then here (first in `rooms`).
  QCoro::Task<ChatRoom::Ptr> doChatMake(QString name);
  QCoro::Task<ChatRoom::Ptr> chatMake(qint64 groupUid, qint64 ownerUid, QDateTime cts, QDateTime mts,
                                      qint64 rev, QString name, QString friends);
  /// Asks the server to rename the room; the name changes here with the server's notice.
  QCoro::Task<> doChatRename(qint64 groupUid, QString name);
  /// A new local text message of the signed-in user with `data`, filed in the room.
  QCoro::Task<ChatMsg::Ptr> doMsgAdd(Txn txn, qint64 groupUid, Json data);
  /// Stores `msg` (a row with its id is updated) and files it in its room; a room not in `rooms`
  /// fails before anything is written.
  QCoro::Task<> msgAdd(Txn txn, qint64 groupUid, ChatMsg::Ptr msg);
  /// Posts a stored local message; the room then counts it as read.
  QCoro::Task<ChatMsg::Ptr> _doMsgSend(Txn txn, ChatRoom &room, ChatMsg::Ptr msg);

  /// Sends a command through the connection; the server's errors are raised.
  template <class Cmd>
  QCoro::Task<typename Cmd::Result> exNetSendCmd(Cmd cmd) {
    Net *net = Net::g();
    if (!net) throw std::runtime_error("no connection");
    typename Cmd::Result result = co_await net->sendCmdR(std::move(cmd));
    co_return result;
  }

  // DataMng --------------------------------------------------------------------------------------
  DataType dataType() const override { return DataType::cm; }
  QString getTableName() const override { return QStringLiteral("chatMsg"); }
  /// The stored message, maps not yet parsed; none without a row.
  QCoro::Task<std::shared_ptr<DataItem>> loadSafe(Txn txn, qint64 groupUid, qint64 itemId) override;
  QCoro::Task<ChatMsg::Ptr> serverAdd(Txn txn, qint64 groupUid, const ResChatSyncItem &item);
  QCoro::Task<> serverUpdate(Txn txn, ChatMsg &stored, const ResChatSyncItem &item);
  QCoro::Task<> newUid(Txn txn, qint64 groupUid, DataItem &item, const NewUidItem &reply) override;
  QCoro::Task<> dbNewUid(Txn txn, qint64 groupUid, qint64 localId, const NewUidItem &reply) override;
  // Not served: chat messages never pass through the group synchronisation.
  QCoro::Task<> serverAdd(Txn, qint64, const ResSyncItem &) override;
  QCoro::Task<> serverUpdate(Txn, DataItem &, const ResSyncItem &) override;
  QCoro::Task<> serverDelete(Txn, qint64, qint64) override;
  QCoro::Task<std::optional<ResActAdd>> actAdd(qint64, qint64, DataItem &) override;
  QCoro::Task<ResActModify> actUpdate(qint64, qint64, DataItem &) override;
  QCoro::Task<ResActDel> actDelete(qint64, qint64, qint64) override;

 private:
  Chat() = default;
  /// The notices' copy of the rooms follows `rooms`.
  void mirrorRooms() const;
  void msgFile(Txn txn, qint64 groupUid, const ChatMsg::Ptr &msg);
  /// A message of the notice "chatMsgNoti", filed on the notice's transaction; one that skips
  /// ids after the room's last id first has the room pull what lies between.
  QCoro::Task<> msgNoticeAdd(Txn txn, ChatMsg::Ptr msg);
  /// Pulls the room while `id` lies past the one after its last id, where the next pull starts:
  /// raised to `id` at once, the last id would leave the messages between unfetched for good.
  static QCoro::Task<> pullBefore(Txn txn, ChatRoom &room, qint64 id);
  /// A room's notice changed its head: taken into the room, whose notifier fires.
  void onRoomNotice(const RecordChatRoom &head);
  /// Reads the kind out of the attribute map into the record.
  static void takeKind(ChatMsg &msg);
};
