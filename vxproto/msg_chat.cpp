#include "vxproto/msg_chat.h"

std::span<const ChatChangeReason *const> ChatChangeReason::listed() {
  static const ChatChangeReason *const all[] = {&make, &rename, &invite, &leave};
  return all;
}

const WireTable<RecordChatMsgBase> &RecordChatMsgBase::wire() {
  using W = Wire<RecordChatMsgBase>;
  using R = RecordChatMsgBase;
  static const WireTable<R> t{{
      W::def("groupUid", &R::groupUid, qint64(0)),
      W::req("id", &R::id),
      W::custom(
          "pid",
          [](R &, const Json &obj) {
            const char *used = "pid";
            if (const Json *v = wireFind(obj, "pid", nullptr, used)) IntCodec::read(*v, kName, "pid");
          },
          [](const R &, Json &) {}),
      W::req("owner", &R::owner),
      W::req("cts", &R::cts),
      W::req("mts", &R::mts),
      W::req("attr", &R::attr),
      W::req("data", &R::data),
  }};
  return t;
}

const WireTable<ResChatItem> &ResChatItem::wire() {
  using W = Wire<ResChatItem>;
  using R = ResChatItem;
  static const WireTable<R> t{[] {
    std::vector<WireField<R>> f = groupWireHead<R>();
    f.push_back(W::req("readMsgId", &R::readMsgId));
    return f;
  }()};
  return t;
}

const WireTable<ResChatListReq> &ResChatListReq::wire() {
  using W = Wire<ResChatListReq>;
  static const WireTable<ResChatListReq> t{{W::req("lst", &ResChatListReq::lst)}};
  return t;
}

const WireTable<ResChatSyncItem> &ResChatSyncItem::wire() {
  using W = Wire<ResChatSyncItem>;
  using R = ResChatSyncItem;
  static const WireTable<R> t{{
      W::req("h_dataId", &R::h_dataId),
      W::def("d_rev", &R::d_rev, qint64(0)),
      W::def("d_attr", &R::d_attr, QString("{}")),
      W::def("d_data", &R::d_data, QString("[]")),
      W::def("d_cts", &R::d_cts, time2000Local()),
      W::def("d_mts", &R::d_mts, time2000Local()),
      W::opt("d_status", &R::d_status),
      W::opt("d_sender", &R::d_sender),
  }};
  return t;
}

const WireTable<ResChatSync> &ResChatSync::wire() {
  using W = Wire<ResChatSync>;
  static const WireTable<ResChatSync> t{{W::req("lstData", &ResChatSync::lstData)}};
  return t;
}

const WireTable<ResChatAdd> &ResChatAdd::wire() {
  using W = Wire<ResChatAdd>;
  static const WireTable<ResChatAdd> t{{
      W::opt("cts", &ResChatAdd::cts),
      W::req("dataId", &ResChatAdd::dataId),
  }};
  return t;
}

const WireTable<ResChatMake> &ResChatMake::wire() {
  using W = Wire<ResChatMake>;
  static const WireTable<ResChatMake> t{{
      W::req("groupUid", &ResChatMake::groupUid),
      W::req("cts", &ResChatMake::cts),
      W::req("rev", &ResChatMake::rev),
  }};
  return t;
}

const WireTable<ResChatInvite> &ResChatInvite::wire() {
  using W = Wire<ResChatInvite>;
  static const WireTable<ResChatInvite> t{{W::req("userId", &ResChatInvite::userId)}};
  return t;
}

const WireTable<ResChatUpdate> &ResChatUpdate::wire() {
  using W = Wire<ResChatUpdate>;
  static const WireTable<ResChatUpdate> t{{W::req("rev", &ResChatUpdate::rev)}};
  return t;
}

const WireTable<ResFriendReqAll> &ResFriendReqAll::wire() {
  using W = Wire<ResFriendReqAll>;
  static const WireTable<ResFriendReqAll> t{{W::req("d_lst", &ResFriendReqAll::d_lst)}};
  return t;
}

const WireTable<CmdChatListReq> &CmdChatListReq::wire() {
  using W = Wire<CmdChatListReq>;
  static const WireTable<CmdChatListReq> t{{W::req("ts", &CmdChatListReq::ts)}};
  return t;
}

const WireTable<CmdChatSync> &CmdChatSync::wire() {
  using W = Wire<CmdChatSync>;
  static const WireTable<CmdChatSync> t{{
      W::req("groupUid", &CmdChatSync::groupUid),
      W::req("lastId", &CmdChatSync::lastId),
  }};
  return t;
}

const WireTable<CmdChatAdd> &CmdChatAdd::wire() {
  using W = Wire<CmdChatAdd>;
  static const WireTable<CmdChatAdd> t{{
      W::req("roomUid", &CmdChatAdd::roomUid),
      W::req("pid", &CmdChatAdd::pid),
      W::req<JsonTextCodec>("attr", &CmdChatAdd::attr),
      W::req<JsonTextCodec>("data", &CmdChatAdd::data),
  }};
  return t;
}

const WireTable<CmdChatMake> &CmdChatMake::wire() {
  using W = Wire<CmdChatMake>;
  static const WireTable<CmdChatMake> t{{
      W::req("name", &CmdChatMake::name),
      W::req("friends", &CmdChatMake::friends),
  }};
  return t;
}

const WireTable<CmdChatInvite> &CmdChatInvite::wire() {
  using W = Wire<CmdChatInvite>;
  static const WireTable<CmdChatInvite> t{{
      W::req("groupUid", &CmdChatInvite::groupUid),
      W::req("userType", &CmdChatInvite::userType),
      W::req("userEmail", &CmdChatInvite::userEmail),
  }};
  return t;
}

const WireTable<CmdChatUpdate> &CmdChatUpdate::wire() {
  using W = Wire<CmdChatUpdate>;
  static const WireTable<CmdChatUpdate> t{{
      W::req("groupUid", &CmdChatUpdate::groupUid),
      W::req("subType", &CmdChatUpdate::subType),
      W::req("name", &CmdChatUpdate::name),
  }};
  return t;
}

const WireTable<CmdFriendReqAll> &CmdFriendReqAll::wire() {
  using W = Wire<CmdFriendReqAll>;
  static const WireTable<CmdFriendReqAll> t{{W::req("mts", &CmdFriendReqAll::mts)}};
  return t;
}

const WireTable<CmdFriendAdd> &CmdFriendAdd::wire() {
  using W = Wire<CmdFriendAdd>;
  static const WireTable<CmdFriendAdd> t{{W::req("email", &CmdFriendAdd::email)}};
  return t;
}

const WireTable<CmdFriendRemove> &CmdFriendRemove::wire() {
  using W = Wire<CmdFriendRemove>;
  static const WireTable<CmdFriendRemove> t{{W::req("email", &CmdFriendRemove::email)}};
  return t;
}

const WireTable<NotiChatUpdate> &NotiChatUpdate::wire() {
  using W = Wire<NotiChatUpdate>;
  using N = NotiChatUpdate;
  static const WireTable<N> t{{
      W::req("gid", &N::gid),
      W::req("mts", &N::mts),
      W::req("ownerUid", &N::ownerUid),
      W::req("rev", &N::rev),
      W::req("reason", &N::reason),
      W::opt("cts", &N::cts),
      W::opt("name", &N::name),
      W::opt("friends", &N::friends),
  }};
  return t;
}

const WireTable<NotiChatMsgMark> &NotiChatMsgMark::wire() {
  using W = Wire<NotiChatMsgMark>;
  static const WireTable<NotiChatMsgMark> t{{
      W::req("roomUid", &NotiChatMsgMark::roomUid),
      W::req("userUid", &NotiChatMsgMark::userUid),
      W::req("msgId", &NotiChatMsgMark::msgId),
  }};
  return t;
}

const WireTable<NotiFriend> &NotiFriend::wire() {
  using W = Wire<NotiFriend>;
  static const WireTable<NotiFriend> t{{
      W::req("email", &NotiFriend::email),
      W::req("event", &NotiFriend::event),
  }};
  return t;
}
