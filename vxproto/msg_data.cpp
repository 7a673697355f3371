#include "vxproto/msg_data.h"

FileGroupType FileGroupTypeCodec::read(const Json &v, const char *msg, const char *key) {
  return FileGroupType::fromStr(TextCodec::read(v, msg, key).toStdString());
}

const WireTable<ResDataSyncItem> &ResDataSyncItem::wire() {
  using W = Wire<ResDataSyncItem>;
  using R = ResDataSyncItem;
  static const WireTable<R> t{{
      W::req("h_syncId", &R::h_syncId),
      W::req("h_dataId", &R::h_dataId),
      W::def("h_uid", &R::h_uid, QString()),
      W::req("h_act", &R::h_act),
      W::req("d_type", &R::d_type),
      W::opt("d_conId", &R::d_conId),
      W::opt("d_binId", &R::d_binId),
      W::opt("d_name", &R::d_name),
      W::req("d_pid", &R::d_pid),
      W::def("d_puid", &R::d_puid, QString()),
      W::req("d_rev", &R::d_rev),
      W::req("d_attr", &R::d_attr),
      W::req("d_data", &R::d_data),
      W::req("d_cts", &R::d_cts),
      W::req("d_mts", &R::d_mts),
      W::opt("d_sender", &R::d_sender),
  }};
  return t;
}

ResDataSyncItem ResDataSyncItem::fromJson(const Json &obj) {
  ResDataSyncItem r;
  if (!obj.is_object()) throw WireError(std::string(kName) + ": is not a map");
  wireReadKeys(r, obj, {"h_syncId"});
  // The end marker and a deletion carry no content: the keys they leave out read as zero,
  // empty texts and the epoch (the members' defaults), the unused ones as 0 and "".
  r.d_conId = 0;
  r.d_binId = 0;
  r.d_name = QString();
  if (r.isEnd()) return r;
  wireReadKeys(r, obj, {"h_act", "d_type", "h_dataId", "h_uid"});
  r.hact = HistoryAct::fromStr(r.h_act);
  if (r.hact == HistoryAct::dt) return r;
  wireReadInto(r, obj);
  return r;
}

const WireTable<ResDataSync> &ResDataSync::wire() {
  using W = Wire<ResDataSync>;
  static const WireTable<ResDataSync> t{{W::req("lstData", &ResDataSync::lstData)}};
  return t;
}

const WireTable<ResActAdd> &ResActAdd::wire() {
  using W = Wire<ResActAdd>;
  static const WireTable<ResActAdd> t{{
      W::opt("cts", &ResActAdd::cts),
      W::req("dataId", &ResActAdd::dataId),
      W::req("syncId", &ResActAdd::syncId),
      W::req("rev", &ResActAdd::rev),
      W::opt("lstData", &ResActAdd::lstData),
  }};
  return t;
}

const WireTable<ResGroupReqItem> &ResGroupReqItem::wire() {
  using W = Wire<ResGroupReqItem>;
  using R = ResGroupReqItem;
  static const WireTable<R> t{[] {
    std::vector<WireField<R>> f = groupWireHead<R>();
    f.push_back(W::req("syncId", &R::syncId));
    f.push_back(W::req("readMsgId", &R::readMsgId));
    return f;
  }()};
  return t;
}

const WireTable<ResGroupReq> &ResGroupReq::wire() {
  using W = Wire<ResGroupReq>;
  static const WireTable<ResGroupReq> t{{W::req("d_lst", &ResGroupReq::d_lst)}};
  return t;
}

const WireTable<ResHistoryFind> &ResHistoryFind::wire() {
  using W = Wire<ResHistoryFind>;
  static const WireTable<ResHistoryFind> t{{W::req("lst", &ResHistoryFind::lst)}};
  return t;
}

const WireTable<ResFileUpload> &ResFileUpload::wire() {
  using W = Wire<ResFileUpload>;
  static const WireTable<ResFileUpload> t{{
      W::req("method", &ResFileUpload::method),
      W::req("url", &ResFileUpload::url),
      W::req("key", &ResFileUpload::key),
      W::req("ts", &ResFileUpload::ts),
  }};
  return t;
}

const WireTable<ResFileDownload> &ResFileDownload::wire() {
  using W = Wire<ResFileDownload>;
  static const WireTable<ResFileDownload> t{{
      W::req("method", &ResFileDownload::method),
      W::req("url", &ResFileDownload::url),
  }};
  return t;
}

const WireTable<ResShareStatus> &ResShareStatus::wire() {
  using W = Wire<ResShareStatus>;
  static const WireTable<ResShareStatus> t{{W::req("attr", &ResShareStatus::attr)}};
  return t;
}

const WireTable<ResJoint> &ResJoint::wire() {
  using W = Wire<ResJoint>;
  static const WireTable<ResJoint> t{{
      W::req("ok", &ResJoint::ok),
      W::opt("note", &ResJoint::note),
      W::opt("charIdStart", &ResJoint::charIdStart),
      W::opt("opSeq", &ResJoint::opSeq),
  }};
  return t;
}

const WireTable<CmdDataSync> &CmdDataSync::wire() {
  using W = Wire<CmdDataSync>;
  static const WireTable<CmdDataSync> t{{
      W::req("groupUid", &CmdDataSync::groupUid),
      W::req("syncId", &CmdDataSync::syncId),
      W::req("firstSyncId", &CmdDataSync::firstSyncId),
  }};
  return t;
}

const WireTable<CmdAdd> &CmdAdd::wire() {
  using W = Wire<CmdAdd>;
  static const WireTable<CmdAdd> t{{
      W::req("lastSyncId", &CmdAdd::lastSyncId),
      W::req("d_groupUid", &CmdAdd::d_groupUid),
      W::req("d_pid", &CmdAdd::d_pid),
      W::req("d_uid", &CmdAdd::d_uid),
      W::req("d_puid", &CmdAdd::d_puid),
      W::req("d_type", &CmdAdd::d_type),
      W::req("d_cts", &CmdAdd::d_cts),
      W::req("d_mts", &CmdAdd::d_mts),
      W::opt("d_key", &CmdAdd::d_key),
      W::req<JsonTextCodec>("d_attr", &CmdAdd::d_attr),
      W::req<JsonTextCodec>("d_data", &CmdAdd::d_data),
  }};
  return t;
}

const WireTable<CmdModify> &CmdModify::wire() {
  using W = Wire<CmdModify>;
  static const WireTable<CmdModify> t{{
      W::req("lastSyncId", &CmdModify::lastSyncId),
      W::req("d_groupUid", &CmdModify::d_groupUid),
      W::req("d_type", &CmdModify::d_type),
      W::req("d_dataId", &CmdModify::d_dataId),
      W::req("d_pid", &CmdModify::d_pid),
      W::def("d_uid", &CmdModify::d_uid, QString()),
      W::def("d_puid", &CmdModify::d_puid, QString()),
      W::req("d_mts", &CmdModify::d_mts),
      W::req<JsonTextCodec>("d_attr", &CmdModify::d_attr),
      W::def<JsonTextCodec>("d_data", &CmdModify::d_data, Json::object()),
  }};
  return t;
}

const WireTable<CmdDelete> &CmdDelete::wire() {
  using W = Wire<CmdDelete>;
  static const WireTable<CmdDelete> t{{
      W::req("lastSyncId", &CmdDelete::lastSyncId),
      W::req("d_groupUid", &CmdDelete::d_groupUid),
      W::req("d_type", &CmdDelete::d_type),
      W::req("d_dataId", &CmdDelete::d_dataId),
      W::req("d_uid", &CmdDelete::d_uid),
  }};
  return t;
}

const WireTable<CmdGroupReq> &CmdGroupReq::wire() {
  using W = Wire<CmdGroupReq>;
  static const WireTable<CmdGroupReq> t{{W::req("ts", &CmdGroupReq::ts)}};
  return t;
}

const WireTable<CmdHistoryFind> &CmdHistoryFind::wire() {
  using W = Wire<CmdHistoryFind>;
  static const WireTable<CmdHistoryFind> t{{
      W::req("groupUid", &CmdHistoryFind::groupUid),
      W::req("dataId", &CmdHistoryFind::dataId),
      W::req("rev", &CmdHistoryFind::rev),
  }};
  return t;
}

const WireTable<CmdFileUpload> &CmdFileUpload::wire() {
  using W = Wire<CmdFileUpload>;
  using C = CmdFileUpload;
  static const WireTable<C> t{{
      W::req("groupUid", &C::groupUid),
      W::req("referId", &C::referId),
      W::req("name", &C::name),
      W::req("size", &C::size),
      W::req("attr", &C::attr),
      W::req("grpT", &C::grpT),
      W::req("w", &C::w),
      W::req("h", &C::h),
  }};
  return t;
}

const WireTable<CmdFileDownload> &CmdFileDownload::wire() {
  using W = Wire<CmdFileDownload>;
  static const WireTable<CmdFileDownload> t{{
      W::req("groupUid", &CmdFileDownload::groupUid),
      W::req("fType", &CmdFileDownload::fType),
      W::req<JsonTextCodec>("key", &CmdFileDownload::key),
  }};
  return t;
}

const WireTable<CmdShareStatus> &CmdShareStatus::wire() {
  using W = Wire<CmdShareStatus>;
  static const WireTable<CmdShareStatus> t{{W::req("gsId", &CmdShareStatus::gsId)}};
  return t;
}

const WireTable<CmdShareSet> &CmdShareSet::wire() {
  using W = Wire<CmdShareSet>;
  static const WireTable<CmdShareSet> t{{
      W::req("gsId", &CmdShareSet::gsId),
      W::req("act", &CmdShareSet::act),
      W::req("email", &CmdShareSet::email),
  }};
  return t;
}

const WireTable<CmdJoint> &CmdJoint::wire() {
  using W = Wire<CmdJoint>;
  static const WireTable<CmdJoint> t{{
      W::req("nid", &CmdJoint::nid),
      W::opt("note", &CmdJoint::note),
      W::req("join", &CmdJoint::join),
  }};
  return t;
}

const WireTable<CmdJointOp> &CmdJointOp::wire() {
  using W = Wire<CmdJointOp>;
  static const WireTable<CmdJointOp> t{{
      W::req("nid", &CmdJointOp::nid),
      W::req("ops", &CmdJointOp::ops),
  }};
  return t;
}

const WireTable<JointInfo> &JointInfo::wire() {
  using W = Wire<JointInfo>;
  static const WireTable<JointInfo> t{{
      W::req("email", &JointInfo::email),
      W::req("uid", &JointInfo::uid),
      W::req("lineId", &JointInfo::lineId),
      W::req("caretId", &JointInfo::caretId),
  }};
  return t;
}

const WireTable<NotiGroupData> &NotiGroupData::wire() {
  using W = Wire<NotiGroupData>;
  static const WireTable<NotiGroupData> t{{
      W::req("gid", &NotiGroupData::gid, "groupUid"),
      W::req("syncId", &NotiGroupData::syncId),
      W::req("dataId", &NotiGroupData::dataId),
      W::req("uid", &NotiGroupData::uid),
  }};
  return t;
}

Json NotiGroupData::toJson() const {
  Json j = wireWrite(*this);
  j["groupUid"] = gid;
  j["type"] = kType;
  return j;
}

const WireTable<NotiJointInfo> &NotiJointInfo::wire() {
  using W = Wire<NotiJointInfo>;
  static const WireTable<NotiJointInfo> t{{
      W::req("nid", &NotiJointInfo::nid),
      W::req("lst", &NotiJointInfo::lst),
  }};
  return t;
}

const WireTable<NotiJointAct> &NotiJointAct::wire() {
  using W = Wire<NotiJointAct>;
  static const WireTable<NotiJointAct> t{{
      W::req("userId", &NotiJointAct::userId),
      W::req("nid", &NotiJointAct::nid),
      W::req("ops", &NotiJointAct::ops),
      W::opt("opSeq", &NotiJointAct::opSeq),
  }};
  return t;
}
