#pragma once
// The stored records of note-tree items and chat rooms. A note's record is also the form that
// windows pass to each other and the one built from a pulled server item.
#include "vxproto/codes.h"
#include "vxproto/msg_data.h"
#include "vxproto/wire.h"

struct RecordNote {
  static constexpr const char *kName = "RecordNote";
  qint64 groupUid = 0;  // 0: the personal group
  qint64 id = -1;       // local ids 1..9999, server ids from 10000
  qint64 pid = -1;
  QString uid;
  QString puid;
  std::optional<QString> owner;  // "u.<id>"
  QDateTime cts;
  QDateTime mts;
  QString type;
  NoteType ktype;  // `type` resolved; set together with it
  // The maps as JSON texts: what was read, until the item's next save fills them and the
  // clean-up after the write empties them.
  std::optional<QString> attr;
  std::optional<QString> content;
  std::optional<QString> extra;
  std::optional<QString> downLinks;  // read only: the note query's link texts
  std::optional<QString> upLinks;

  void setType(const QString &t) {
    type = t;
    ktype = NoteType::fromStr(t);
  }

  // "groupUid", "id", "pid", "uid", "puid", "owner", "type", "attr", "content", "extra", "cts",
  // "mts" (seconds); no links, no kind object.
  Json toJson() const { return wireWrite(*this); }
  // Ids absent read as -1, uids absent as empty; "type", "attr", "content", "cts" and "mts" are
  // required; an "extra" text "null" reads as none; "hasChild" is checked and dropped.
  static RecordNote fromJson(const Json &obj) { return wireRead<RecordNote>(obj); }
  // From a pulled item; `type` stays unset (the caller takes it out of the attributes).
  static RecordNote fromRes(qint64 groupUid, const ResDataSyncItem &item);

  void afterRead(const Json &obj);
  static const WireTable<RecordNote> &wire();
};

struct RecordChatRoom {
  static constexpr const char *kName = "RecordChatRoom";
  qint64 groupUid = 0;
  QDateTime cts;
  QDateTime mts;
  qint64 rev = 0;
  QString name;
  qint64 ownerUid = 0;
  QString friends;
  qint64 oldId = 0;
  qint64 lastId = 0;
  qint64 readMsgId = 0;           // key "lastMsgId"
  QDateTime lastMsgTs = time0();  // the epoch when missing

  Json toJson() const { return wireWrite(*this); }
  static RecordChatRoom fromJson(const Json &obj) { return wireRead<RecordChatRoom>(obj); }
  static const WireTable<RecordChatRoom> &wire();
};
