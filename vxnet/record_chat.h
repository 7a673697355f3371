#pragma once
// Chat rooms (table `chat`) and chat messages (table `chatMsg`) as stored here, with the base
// class of a stored message that the chat screens extend. Every function runs on the
// transaction it is handed; every value is bound.
#include <QList>
#include <memory>
#include <optional>

#include "codb/co_sqlite.h"
#include "vxproto/data_mng.h"
#include "vxproto/msg_chat.h"
#include "vxproto/records.h"
#include "vxstore/records.h"

/// One row of `chatMsg`. `attr`, `data` and `extra` are JSON texts, or none.
struct RecordChatMsg {
  qint64 groupUid = 0;  // the room
  qint64 id = 0;
  QString owner;
  QDateTime cts;
  QDateTime mts;
  std::optional<QString> attr;
  std::optional<QString> data;
  QString msgT;
  std::optional<QString> extra;
};

/// The base fields of a message map and its "extra" text when it has one; no kind.
RecordChatMsg recordChatMsgBaseOf(const Json &map);
/// The record of a message map (a notice's "data", a push message's "rec"): the base fields, the
/// required text "msgT" and "extra" ("{}" when missing).
RecordChatMsg recordChatMsgFromJson(const Json &map);
/// The base fields with "msgT" and "extra" (absent without an extra text).
Json recordChatMsgToJson(const RecordChatMsg &rec);
/// A pulled item as the record of room `groupUid`; its kind is still to be read from the
/// attribute map, and it has no extra text.
RecordChatMsg recordChatMsgFromRes(qint64 groupUid, const ResChatSyncItem &item);

/// A stored chat message: its record and the maps read from its texts. The chat screens add the
/// message's links and how it reacts to a change (`onUpdate`).
class ComChatMsg : public DataItem {
 public:
  explicit ComChatMsg(RecordChatMsg record) : rec(std::move(record)) {}

  RecordChatMsg rec;
  Json attr = Json::object();
  Json data = Json::object();
  std::optional<Json> extra;  // none until one is set or read

  /// The maps from the record's texts: a missing or empty text reads as an empty map; the extra
  /// map is set only from a text that is there and not empty. A text that is not a JSON object
  /// fails.
  void recLoad();
  /// The maps into the record's texts (no extra map: none).
  void recSave();
  /// The record's three texts let go; the maps stay.
  void recSaveCleanup();
  /// The name the synchroniser's log lines give a chat message.
  QString getName() const override { return QStringLiteral("room"); }
};

// ---- rooms ----
/// Inserts the room's row; a room already stored fails.
void chatRoomAdd(Txn txn, const RecordChatRoom &room);
/// Rewrites every column of the room's row.
void chatRoomUpdate(Txn txn, const RecordChatRoom &room);
/// Rewrites what a room's notice changes (modification time, revision, name, members); the
/// message marks stay as this side keeps them.
void chatRoomUpdateHead(Txn txn, const RecordChatRoom &room);
/// The columns of a room's row that `chatRoomUpdateIds` may set; at least one is given.
struct ChatRoomIds {
  std::optional<qint64> oldId;
  std::optional<qint64> lastId;
  std::optional<qint64> readMsgId;  // column "lastMsgId": the last message read here
  std::optional<QDateTime> lastMsgTs;
};
void chatRoomUpdateIds(Txn txn, qint64 groupUid, const ChatRoomIds &ids);
/// The room's messages and everything that goes with them (`msgDeleteGroup`), then its row.
void chatRoomDelete(Txn txn, qint64 groupUid);
/// The room's collection rows, the links owned by or pointing into the room, its messages.
void msgDeleteGroup(Txn txn, qint64 groupUid);
QList<RecordChatRoom> chatRoomsLoad(Txn txn);

// ---- messages ----
/// A free local message id of the room: 1..9999, unused by the room's messages. Fails with
/// "Failed to generate id for table[chatMsg]" after 99,999 draws found only used ids.
qint64 chatMsgUidGen(Txn txn, qint64 groupUid);
/// Stores a new message (its maps written, then let go) and makes its stored links `links`.
void chatAdd(Txn txn, ComChatMsg &msg, const std::optional<QList<RecordLink>> &links);
/// Rewrites the message's kind, data, extra and attributes, and its stored links.
void chatUpdate(Txn txn, ComChatMsg &msg, const std::optional<QList<RecordLink>> &links);
/// The message's collection rows, the links it owns and those pointing at it, its row; whether
/// the row was there.
bool chatDelete(Txn txn, qint64 groupUid, qint64 id);
constexpr int kChatLoadRows = 50;
/// The room's `kChatLoadRows` messages of the highest ids, highest first (maps not read yet).
QList<RecordChatMsg> chatLoad(Txn txn, qint64 groupUid);
std::optional<RecordChatMsg> chatLoadByUid(Txn txn, qint64 groupUid, qint64 id);
bool chatMsgExist(Txn txn, qint64 groupUid, qint64 id);
/// The room's messages whose parent is `oldPid` take `newPid` as their parent.
void chatMsgPidUpdate(Txn txn, qint64 groupUid, qint64 oldPid, qint64 newPid);
