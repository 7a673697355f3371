#pragma once
// `ChatRoom`: one chat room of the signed-in user in memory: its stored record with the three
// message marks, the messages filed in it in this run, and the two notifiers the screens follow.
// It pulls the room's new messages, loads the newest stored ones and posts a typed message.
#include <QList>
#include <memory>
#include <optional>

#include "app/chat/chat_msg.h"
#include "cobase/cl.h"
#include "cobase/update_notifier.h"
#include "vxproto/msg_chat.h"

/// One pull: how many items came before the end marker (all without one), and whether it came.
struct ChatSyncResult {
  int count = 0;
  bool done = false;
};

class ChatRoom {
 public:
  using Ptr = std::shared_ptr<ChatRoom>;
  explicit ChatRoom(RecordChatRoom record);
  ~ChatRoom();

  /// Relays `noti` to the store's `roomNoti`; names the logger after the room.
  void init();
  /// One pull of the messages after `lastId`, on the caller's transaction.
  QCoro::Task<ChatSyncResult> chatSync(Txn txn);
  /// The newest stored messages, newest first, maps parsed; in a transaction of its own.
  QCoro::Task<QList<ChatMsg::Ptr>> chatLoadMsg();
  /// Posts a stored local message and gives it the server's id; on the caller's transaction.
  /// Fails with "not connected" before anything changes while the notice socket is down.
  QCoro::Task<ResChatAdd> directSend(Txn txn, ChatMsg &msg);
  /// Raises the read mark to `msgId` (stored); an id not above it writes nothing.
  void chatUpdateReadMsgId(Txn txn, qint64 msgId);
  /// A message above `lastId` raises the marks, then `noti` fires.
  void roomUpdate(Txn txn, const ChatMsg &msg);
  /// Raises `lastId` to `msgId` and `lastMsgTs` to `ts` when later; stores what changed.
  void chatUpdateLastId(Txn txn, qint64 msgId, const QDateTime &ts);
  /// The number of entries of the member text (an empty text counts as one).
  int memberCount() const;
  /// The member ids of the member text, in order.
  QStringList memberIds() const;

  RecordChatRoom rec;
  /// Known to the server in this run (listed by it, or made here): a later list without the
  /// room leaves it.
  bool listed = false;
  /// The messages filed through `Chat::msgAdd` in this run, ascending ids (local ids appended).
  QList<ChatMsg::Ptr> msgs;
  /// "chatRoom", then "Room[<group uid>]" from `init` on.
  std::optional<ClLogger> logger{std::in_place, QStringLiteral("chatRoom")};
  UpdateNotifier<ChatRoom> noti;
  UpdateNotifier<ChatMsg> msgNoti;

 private:
  /// The items of one pull's reply, up to the end marker.
  QCoro::Task<> chatSyncItems(Txn txn, const ResChatSync &reply, ChatSyncResult &result);
};
