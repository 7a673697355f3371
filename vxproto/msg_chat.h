#pragma once
// Chat and friend messages: room list, a room's messages, sending, making, renaming and inviting
// into rooms, the friend list; and the chat message record that the database, the chat code and
// the notices share.
#include "vxproto/msg_account.h"
#include "vxproto/msg_data.h"

// Why a room changed ("reason" of "chatRoomNoti"); shaped like the shared codes.
class ChatChangeReason : public CodeValue<ChatChangeReason> {
 public:
  static const ChatChangeReason make, rename, invite, leave;
  static std::span<const ChatChangeReason *const> listed();
};
inline const ChatChangeReason ChatChangeReason::make = CodeValue::make("make", true);
inline const ChatChangeReason ChatChangeReason::rename = CodeValue::make("rename", true);
inline const ChatChangeReason ChatChangeReason::invite = CodeValue::make("invite", true);
inline const ChatChangeReason ChatChangeReason::leave = CodeValue::make("leave", true);

// The fields every chat message record has. Its reader fills a record that the caller made (the
// chat record reads its own keys afterwards); "pid" is checked and dropped.
struct RecordChatMsgBase {
  static constexpr const char *kName = "RecordChatMsgBase";
  qint64 groupUid = 0;
  qint64 id = 0;
  QString owner;
  QDateTime cts;
  QDateTime mts;
  QString attr;  // JSON text
  QString data;  // JSON text
  void readFrom(const Json &obj) { wireReadInto(*this, obj); }
  Json toJson() const { return wireWrite(*this); }
  static const WireTable<RecordChatMsgBase> &wire();
};

struct ResChatItem : WireMsg<ResChatItem> {
  static constexpr const char *kName = "ResChatItem";
  qint64 uid = 0;
  QDateTime cts;
  QDateTime mts;
  qint64 rev = 0;
  std::optional<QString> name;
  qint64 ownerUid = 0;
  QString friends;
  qint64 readMsgId = 0;
  static const WireTable<ResChatItem> &wire();
};

struct ResChatListReq : WireMsg<ResChatListReq> {
  static constexpr const char *kName = "ResChatListReq";
  std::vector<ResChatItem> lst;
  static const WireTable<ResChatListReq> &wire();
};

// Times missing or null read as 2000-01-01 00:00 local; "h_uid" is not on the wire.
struct ResChatSyncItem : ResSyncItem, WireMsg<ResChatSyncItem> {
  static constexpr const char *kName = "ResChatSyncItem";
  std::optional<QString> d_status;  // "d" deleted, "" added or changed
  std::optional<QString> d_sender;
  static const WireTable<ResChatSyncItem> &wire();
};

struct ResChatSync : WireMsg<ResChatSync> {
  static constexpr const char *kName = "ResChatSync";
  std::vector<ResChatSyncItem> lstData;
  static const WireTable<ResChatSync> &wire();
};

struct ResChatAdd : NewUidItem, WireMsg<ResChatAdd> {
  static constexpr const char *kName = "ResChatAdd";
  static const WireTable<ResChatAdd> &wire();
};

struct ResChatMake : WireMsg<ResChatMake> {
  static constexpr const char *kName = "ResChatMake";
  qint64 groupUid = 0;
  QDateTime cts;
  qint64 rev = 0;
  static const WireTable<ResChatMake> &wire();
};

struct ResChatInvite : WireMsg<ResChatInvite> {
  static constexpr const char *kName = "ResChatInvite";
  QString userId;  // "u.<id>"
  static const WireTable<ResChatInvite> &wire();
};

struct ResChatUpdate : WireMsg<ResChatUpdate> {
  static constexpr const char *kName = "ResChatUpdate";
  qint64 rev = 0;
  static const WireTable<ResChatUpdate> &wire();
};

struct ResFriendReqAll : WireMsg<ResFriendReqAll> {
  static constexpr const char *kName = "ResFriendReqAll";
  std::vector<ResUserQuery> d_lst;
  static const WireTable<ResFriendReqAll> &wire();
};

struct ResFriendAdd : ResEmpty<ResFriendAdd> {
  static constexpr const char *kName = "ResFriendAdd";
};
struct ResFriendRemove : ResEmpty<ResFriendRemove> {
  static constexpr const char *kName = "ResFriendRemove";
};

struct CmdChatListReq : CmdBase<CmdChatListReq, ResChatListReq> {
  static constexpr const char *kName = "CmdChatListReq";
  static constexpr const char *kType = "chatListReq";
  QDateTime ts = time0();  // time0: the whole list
  static const WireTable<CmdChatListReq> &wire();
};

struct CmdChatSync : CmdBase<CmdChatSync, ResChatSync> {
  static constexpr const char *kName = "CmdChatSync";
  static constexpr const char *kType = "chatSync";
  qint64 groupUid = 0;
  qint64 lastId = 0;
  static const WireTable<CmdChatSync> &wire();
};

struct CmdChatAdd : CmdBase<CmdChatAdd, ResChatAdd> {
  static constexpr const char *kName = "CmdChatAdd";
  static constexpr const char *kType = "actChatAd";
  qint64 roomUid = 0;
  qint64 pid = 0;
  Json attr = Json::object();  // with "msgT" and, when linked, "links"
  Json data = Json::object();
  static const WireTable<CmdChatAdd> &wire();
};

struct CmdChatMake : CmdBase<CmdChatMake, ResChatMake> {
  static constexpr const char *kName = "CmdChatMake";
  static constexpr const char *kType = "chatRoomMake";
  QString name;
  QString friends;
  static const WireTable<CmdChatMake> &wire();
};

struct CmdChatInvite : CmdBase<CmdChatInvite, ResChatInvite> {
  static constexpr const char *kName = "CmdChatInvite";
  static constexpr const char *kType = "chatRoomInvite";
  qint64 groupUid = 0;
  QString userType = "u";
  QString userEmail;
  static const WireTable<CmdChatInvite> &wire();
};

struct CmdChatUpdate : CmdBase<CmdChatUpdate, ResChatUpdate> {
  static constexpr const char *kName = "CmdChatUpdate";
  static constexpr const char *kType = "chatRoomUpdate";
  qint64 groupUid = 0;
  QString subType = "name";
  QString name;
  static const WireTable<CmdChatUpdate> &wire();
};

struct CmdFriendReqAll : CmdBase<CmdFriendReqAll, ResFriendReqAll> {
  static constexpr const char *kName = "CmdFriendReqAll";
  static constexpr const char *kType = "friendReq";
  QDateTime mts = time0();  // time0: the whole list
  static const WireTable<CmdFriendReqAll> &wire();
};

struct CmdFriendAdd : CmdBase<CmdFriendAdd, ResFriendAdd> {
  static constexpr const char *kName = "CmdFriendAdd";
  static constexpr const char *kType = "friendAdd";
  QString email;
  static const WireTable<CmdFriendAdd> &wire();
};

struct CmdFriendRemove : CmdBase<CmdFriendRemove, ResFriendRemove> {
  static constexpr const char *kName = "CmdFriendRemove";
  static constexpr const char *kType = "friendRemove";
  QString email;
  static const WireTable<CmdFriendRemove> &wire();
};

struct NotiChatUpdate : TypedMsg<NotiChatUpdate> {
  static constexpr const char *kName = "NotiChatUpdate";
  static constexpr const char *kType = "chatRoomNoti";
  qint64 gid = 0;
  QDateTime mts;
  qint64 ownerUid = 0;
  qint64 rev = 0;
  ChatChangeReason reason;
  std::optional<QDateTime> cts;
  std::optional<QString> name;
  std::optional<QString> friends;
  static const WireTable<NotiChatUpdate> &wire();
};

struct NotiChatMsgMark : TypedMsg<NotiChatMsgMark> {
  static constexpr const char *kName = "NotiChatMsgMark";
  static constexpr const char *kType = "chatMsgMarkNoti";
  qint64 roomUid = 0;
  qint64 userUid = 0;
  qint64 msgId = 0;
  static const WireTable<NotiChatMsgMark> &wire();
};

struct NotiFriend : TypedMsg<NotiFriend> {
  static constexpr const char *kName = "NotiFriend";
  static constexpr const char *kType = "friendNoti";
  QString email;
  QString event;  // "add" or "remove"
  static const WireTable<NotiFriend> &wire();
};
