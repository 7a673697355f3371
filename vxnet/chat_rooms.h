#pragma once
// The chat rooms of the table `chat` in memory, and the owner of the chat notices of the socket:
// "chatRoomNoti" (a room changed, or an invitation to one), "chatMsgNoti" (a message arrived or
// changed) and "chatMsgMarkNoti" (read marks: read, nothing to do). The chat screens listen to
// `roomNotifier` and take the arriving messages through `onMessage`.
#include <functional>
#include <map>

#include "cobase/cl.h"
#include "cobase/update_notifier.h"
#include "vxnet/record_chat.h"

class Net;

class ChatRooms {
 public:
  ChatRooms();
  ~ChatRooms();
  static ChatRooms *g();

  std::map<qint64, RecordChatRoom> rooms;
  /// Fired with a room whose record changed.
  UpdateNotifier<RecordChatRoom> roomNotifier;
  /// Takes a message that arrived through a notice, on the notice's transaction: the chat
  /// screens store it (or update their copy) and show it. Without it the message is logged and
  /// left: nothing here knows its links.
  std::function<QCoro::Task<>(Txn, std::shared_ptr<ComChatMsg>)> onMessage;
  /// Lists the rooms again after a notice named a room not known here (made on another device,
  /// or an invitation); the chat screens' store sets it.
  std::function<QCoro::Task<>()> onNewRoom;
  /// Makes the message object of an arriving record (the chat screens' own class).
  std::function<std::shared_ptr<ComChatMsg>(RecordChatMsg)> msgMake;
  const ClLogger logger{QStringLiteral("chatRooms")};

  /// Reads the rooms of the table, in a transaction of its own.
  QCoro::Task<> load();
  RecordChatRoom *roomGetSafe(qint64 groupUid);
  /// Registers the three notices with the connection, for this object's life.
  void notiInit(Net &net);

  /// A room's notice: an invitation to (or the making of) a room not known here lists the groups
  /// again, fires the group's notifier (it must be known then) and runs `onNewRoom`; otherwise
  /// the room must be known: it takes "mts" and "rev", and "name" and "friends" when present,
  /// stored in a transaction of its own (the message marks of the row stay), then
  /// `roomNotifier` fires. An unknown room fails.
  QCoro::Task<> roomNotice(Json notice);
  /// A message's notice: "data" read as the stored record, its attribute "msgT" moved into the
  /// record, handed to `onMessage` in a transaction of its own.
  QCoro::Task<> msgNotice(Json notice);

 private:
  Net *net_ = nullptr;
};
