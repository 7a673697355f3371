#pragma once
// Data, sharing, file and joint-editing messages: pulling and uploading a group's changes, the
// group list, an item's server history, file addresses, sharing by e-mail, joint editing.
#include "vxdoc/items/line_items.h"
#include "vxdoc/records/char_op.h"
#include "vxproto/codes.h"
#include "vxproto/record_com_old.h"
#include "vxproto/wire.h"

// The owner kind of a file ("u", "g", "c", "b") as its code text.
struct FileGroupTypeCodec {
  static constexpr const char *kKind = "a text";
  static FileGroupType read(const Json &v, const char *msg, const char *key);
  static Json write(const FileGroupType &t) { return t.grpT; }
};
template <>
struct WireCodecFor<FileGroupType> {
  using type = FileGroupTypeCodec;
};

// A reply that gives the server's id of something the client created.
struct NewUidItem {
  std::optional<QDateTime> cts;
  qint64 dataId = 0;
};

// One changed item pulled from the server. The JSON texts stay texts: the data managers decode
// them when they store the item.
struct ResSyncItem {
  qint64 h_dataId = 0;
  QString h_uid;
  qint64 d_rev = 0;
  QString d_attr;
  QString d_data;
  QDateTime d_cts = time0();
  QDateTime d_mts = time0();
};

struct ResDataSyncItem : ResSyncItem, WireMsg<ResDataSyncItem> {
  static constexpr const char *kName = "ResDataSyncItem";
  qint64 h_syncId = 0;  // 0: the end marker of a pull
  QString h_act;
  DataType d_type;
  std::optional<qint64> d_conId;
  std::optional<qint64> d_binId;
  std::optional<QString> d_name;
  qint64 d_pid = 0;
  QString d_puid;
  std::optional<QString> d_sender;
  HistoryAct hact = HistoryAct::ad;  // `h_act` resolved; not on the wire
  bool mergedHere = false;           // `d_data` merged here with a local edit; not on the wire

  bool isEnd() const { return h_syncId == 0; }
  // An end marker reads only "h_syncId"; a deletion only the keys that name the item.
  static ResDataSyncItem fromJson(const Json &obj);
  static const WireTable<ResDataSyncItem> &wire();
};

struct ResDataSync : WireMsg<ResDataSync> {
  static constexpr const char *kName = "ResDataSync";
  std::vector<ResDataSyncItem> lstData;
  static const WireTable<ResDataSync> &wire();
};

// What the three action results share. Reply codes in `syncId`: > 0 the group's new sync id,
// 0 accepted, -1 changes to pull first, -2 unique violation, below that dropped. `lstData`:
// other clients' changes, applied before the code is looked at.
struct ResActReply {
  qint64 syncId = 0;
  qint64 rev = 0;
  std::optional<std::vector<ResDataSyncItem>> lstData;
};

// "syncId", "rev", "lstData" of a result built on ResActReply.
template <class Self>
const WireTable<Self> &actReplyTable() {
  using W = Wire<Self>;
  static const WireTable<Self> t{{
      W::req("syncId", &Self::syncId),
      W::req("rev", &Self::rev),
      W::opt("lstData", &Self::lstData),
  }};
  return t;
}

struct ResActAdd : NewUidItem, ResActReply, WireMsg<ResActAdd> {
  static constexpr const char *kName = "ResActAdd";
  static const WireTable<ResActAdd> &wire();
};

struct ResActModify : ResActReply, WireMsg<ResActModify> {
  static constexpr const char *kName = "ResActModify";
  static const WireTable<ResActModify> &wire() { return actReplyTable<ResActModify>(); }
};

struct ResActDel : ResActReply, WireMsg<ResActDel> {
  static constexpr const char *kName = "ResActDel";
  static const WireTable<ResActDel> &wire() { return actReplyTable<ResActDel>(); }
};

// The keys a group and a chat room share, in wire order up to "friends" (a chat room is a group
// of its members): `R` has the members of the same names.
template <class R>
std::vector<WireField<R>> groupWireHead() {
  using W = Wire<R>;
  return {W::req("uid", &R::uid),        W::req("cts", &R::cts),   W::req("mts", &R::mts),
          W::req("rev", &R::rev),        W::opt("name", &R::name), W::req("ownerUid", &R::ownerUid),
          W::req("friends", &R::friends)};
}

struct ResGroupReqItem : WireMsg<ResGroupReqItem> {
  static constexpr const char *kName = "ResGroupReqItem";
  qint64 uid = 0;
  qint64 cts = 0;  // epoch seconds, kept as received
  qint64 mts = 0;
  qint64 rev = 0;
  std::optional<QString> name;
  qint64 ownerUid = 0;
  QString friends;  // "u.<id>" joined by ","
  qint64 syncId = 0;
  qint64 readMsgId = 0;
  static const WireTable<ResGroupReqItem> &wire();
};

struct ResGroupReq : WireMsg<ResGroupReq> {
  static constexpr const char *kName = "ResGroupReq";
  std::vector<ResGroupReqItem> d_lst;
  static const WireTable<ResGroupReq> &wire();
};

struct ResHistoryFind : WireMsg<ResHistoryFind> {
  static constexpr const char *kName = "ResHistoryFind";
  std::vector<RecordComOld> lst;
  static const WireTable<ResHistoryFind> &wire();
};

struct ResFileUpload : WireMsg<ResFileUpload> {
  static constexpr const char *kName = "ResFileUpload";
  QString method;  // "https": upload to `url`; "direct": done
  QString url;
  QString key;
  qint64 ts = 0;
  static const WireTable<ResFileUpload> &wire();
};

struct ResFileDownload : WireMsg<ResFileDownload> {
  static constexpr const char *kName = "ResFileDownload";
  QString method;
  QString url;
  static const WireTable<ResFileDownload> &wire();
};

struct ResShareStatus : WireMsg<ResShareStatus> {
  static constexpr const char *kName = "ResShareStatus";
  Json attr = Json::object();  // "shareSet": [{"email": ...}] while shared
  static const WireTable<ResShareStatus> &wire();
};

struct ResShareSet : ResEmpty<ResShareSet> {
  static constexpr const char *kName = "ResShareSet";
};

struct ResJoint : WireMsg<ResJoint> {
  static constexpr const char *kName = "ResJoint";
  bool ok = false;
  std::optional<Json> note;
  std::optional<qint64> charIdStart;
  /// How many operation batches of the participants the copy in "note" holds.
  std::optional<qint64> opSeq;
  static const WireTable<ResJoint> &wire();
};

struct ResJointOp : ResEmpty<ResJointOp> {
  static constexpr const char *kName = "ResJointOp";
};

struct CmdDataSync : CmdBase<CmdDataSync, ResDataSync> {
  static constexpr const char *kName = "CmdDataSync";
  static constexpr const char *kType = "dataSync";
  qint64 groupUid = 0;
  qint64 syncId = 0;
  qint64 firstSyncId = 0;
  static const WireTable<CmdDataSync> &wire();
};

struct CmdAdd : CmdBase<CmdAdd, ResActAdd> {
  static constexpr const char *kName = "CmdAdd";
  static constexpr const char *kType = "actAd";
  qint64 lastSyncId = 0;
  qint64 d_groupUid = 0;
  qint64 d_pid = 0;
  QString d_uid;
  QString d_puid;
  DataType d_type;
  QDateTime d_cts;
  QDateTime d_mts;
  std::optional<QString> d_key;
  Json d_attr = Json::object();
  Json d_data = Json::object();
  static const WireTable<CmdAdd> &wire();
};

// Also read back by the pre-send check of the transport.
struct CmdModify : CmdBase<CmdModify, ResActModify> {
  static constexpr const char *kName = "CmdModify";
  static constexpr const char *kType = "actMd";
  qint64 lastSyncId = 0;
  qint64 d_groupUid = 0;
  DataType d_type;
  qint64 d_dataId = 0;
  qint64 d_pid = 0;
  QString d_uid;
  QString d_puid;
  QDateTime d_mts;
  Json d_attr = Json::object();
  Json d_data = Json::object();
  static const WireTable<CmdModify> &wire();
};

struct CmdDelete : CmdBase<CmdDelete, ResActDel> {
  static constexpr const char *kName = "CmdDelete";
  static constexpr const char *kType = "actDt";
  qint64 lastSyncId = 0;
  qint64 d_groupUid = 0;
  DataType d_type;
  qint64 d_dataId = 0;
  QString d_uid;
  static const WireTable<CmdDelete> &wire();
};

struct CmdGroupReq : CmdBase<CmdGroupReq, ResGroupReq> {
  static constexpr const char *kName = "CmdGroupReq";
  static constexpr const char *kType = "chatRoomReq";
  qint64 ts = 0;
  static const WireTable<CmdGroupReq> &wire();
};

struct CmdHistoryFind : CmdBase<CmdHistoryFind, ResHistoryFind> {
  static constexpr const char *kName = "CmdHistoryFind";
  static constexpr const char *kType = "historyFind";
  qint64 groupUid = 0;
  qint64 dataId = 0;
  qint64 rev = -1;
  static const WireTable<CmdHistoryFind> &wire();
};

struct CmdFileUpload : CmdBase<CmdFileUpload, ResFileUpload> {
  static constexpr const char *kName = "CmdFileUpload";
  static constexpr const char *kType = "fileUpload2";
  qint64 groupUid = 0;
  qint64 referId = 0;
  QString name;
  qint64 size = 0;
  QString attr;
  FileGroupType grpT = FileGroupType::user;
  qint64 w = 0;
  qint64 h = 0;
  static const WireTable<CmdFileUpload> &wire();
};

struct CmdFileDownload : CmdBase<CmdFileDownload, ResFileDownload> {
  static constexpr const char *kName = "CmdFileDownload";
  static constexpr const char *kType = "fileDownload";
  qint64 groupUid = 0;
  FileGroupType fType = FileGroupType::user;
  Json key = Json::object();  // a `FileKey` map, or a chat message's file data
  static const WireTable<CmdFileDownload> &wire();
};

struct CmdShareStatus : CmdBase<CmdShareStatus, ResShareStatus> {
  static constexpr const char *kName = "CmdShareStatus";
  static constexpr const char *kType = "shareStatus";
  QString gsId;
  static const WireTable<CmdShareStatus> &wire();
};

struct CmdShareSet : CmdBase<CmdShareSet, ResShareSet> {
  static constexpr const char *kName = "CmdShareSet";
  static constexpr const char *kType = "shareSet";
  QString gsId;
  HistoryAct act = HistoryAct::ad;  // "ad" share, "dt" stop sharing
  QString email;
  static const WireTable<CmdShareSet> &wire();
};

struct CmdJoint : CmdBase<CmdJoint, ResJoint> {
  static constexpr const char *kName = "CmdJoint";
  static constexpr const char *kType = "joint";
  QString nid;
  std::optional<Json> note;  // the document root with character ids
  bool join = true;
  static const WireTable<CmdJoint> &wire();
};

struct CmdJointOp : CmdBase<CmdJointOp, ResJointOp> {
  static constexpr const char *kName = "CmdJointOp";
  static constexpr const char *kType = "jointOp";
  QString nid;
  std::vector<CharOp> ops;
  static const WireTable<CmdJointOp> &wire();
};

struct JointInfo : WireMsg<JointInfo> {
  static constexpr const char *kName = "JointInfo";
  QString email;
  qint64 uid = 0;
  qint64 lineId = 0;
  qint64 caretId = 0;
  static const WireTable<JointInfo> &wire();
};

struct NotiGroupData : TypedMsg<NotiGroupData> {
  static constexpr const char *kName = "NotiGroupData";
  static constexpr const char *kType = "roomDataNoti";
  qint64 gid = 0;  // read from "groupUid" when "gid" is missing
  qint64 syncId = 0;
  qint64 dataId = 0;
  QString uid;
  // The table's keys, then "groupUid" (the same value as "gid"), then "type".
  Json toJson() const;
  static const WireTable<NotiGroupData> &wire();
};

struct NotiJointInfo : TypedMsg<NotiJointInfo> {
  static constexpr const char *kName = "NotiJointInfo";
  static constexpr const char *kType = "jointInfo";
  QString nid;
  std::vector<JointInfo> lst;
  static const WireTable<NotiJointInfo> &wire();
};

// Written without "type".
struct NotiJointAct : WireMsg<NotiJointAct> {
  static constexpr const char *kName = "NotiJointAct";
  static constexpr const char *kType = "jointOp";
  qint64 userId = 0;
  QString nid;
  std::vector<CharOp> ops;
  /// The batch's place in the order the server applied the edit's batches, from 1: a copy whose
  /// "opSeq" is at least this holds it already.
  std::optional<qint64> opSeq;
  static const WireTable<NotiJointAct> &wire();
};
