#pragma once
// The command index: one table per message family. Adding a message to a family is one class
// (with its field table) and one row here; the runtime index, the tests and every generic use
// walk these tables.
#include "vxproto/msg_account.h"
#include "vxproto/msg_chat.h"
#include "vxproto/msg_club.h"
#include "vxproto/msg_data.h"

#include <string_view>

template <class... Ms>
struct WireTableOf {
  static constexpr size_t size = sizeof...(Ms);
  // Calls f.template operator()<M>() for every class, in table order.
  template <class F>
  static void each(F &&f) {
    (f.template operator()<Ms>(), ...);
  }
};

struct AccountFamily {
  static constexpr std::string_view kName = "account";
  using Cmds = WireTableOf<CmdHttpInit, CmdLogin, CmdLoginCookie, CmdReg, CmdChangePw, CmdOauthStart2,
                           CmdOauthCheck, CmdOauthRegister, CmdUserModify, CmdUserQuery, CmdReport>;
  using Notis = WireTableOf<>;
  using Items = WireTableOf<>;
};

struct DataFamily {
  static constexpr std::string_view kName = "data";
  using Cmds = WireTableOf<CmdDataSync, CmdAdd, CmdModify, CmdDelete, CmdGroupReq, CmdHistoryFind,
                           CmdFileUpload, CmdFileDownload, CmdShareStatus, CmdShareSet, CmdJoint, CmdJointOp>;
  using Notis = WireTableOf<NotiGroupData, NotiJointInfo, NotiJointAct>;
  using Items = WireTableOf<ResDataSyncItem, ResGroupReqItem, JointInfo>;
};

struct ChatFamily {
  static constexpr std::string_view kName = "chat";
  using Cmds = WireTableOf<CmdChatListReq, CmdChatSync, CmdChatAdd, CmdChatMake, CmdChatInvite, CmdChatUpdate,
                           CmdFriendReqAll, CmdFriendAdd, CmdFriendRemove>;
  using Notis = WireTableOf<NotiChatUpdate, NotiChatMsgMark, NotiFriend>;
  using Items = WireTableOf<ResChatItem, ResChatSyncItem>;
};

struct ClubFamily {
  static constexpr std::string_view kName = "club";
  using Cmds = WireTableOf<CmdClubList, CmdClubGet, CmdClubPut, CmdClubMemberList, CmdClubMemberPut,
                           CmdBoardPut, CmdBoardPostList, CmdBoardPostGet, CmdBoardPostPut, CmdBoardPostSet,
                           CmdBoardCmtList, CmdBoardCmtPut, CmdBoardCmtSet, CmdPubStatus, CmdPubSet,
                           CmdPubReq, CmdPubPut, CmdPubImg, CmdPubDocName, CmdPubRegNoti>;
  using Notis = WireTableOf<NotiBoardPost>;
  using Items = WireTableOf<ClubItem, BoardItem, ClubMemberItem, BoardPostItem, BoardCmtItem, PubAttr>;
};

using WireFamilies = WireTableOf<AccountFamily, DataFamily, ChatFamily, ClubFamily>;

struct CmdIndexEntry {
  std::string_view family;
  std::string_view type;    // "login"
  std::string_view cmd;     // "CmdLogin"
  std::string_view result;  // "ResLogin"
};

struct NotiIndexEntry {
  std::string_view family;
  std::string_view type;  // "roomDataNoti"
  std::string_view noti;  // "NotiGroupData"
};

// Every command of every family, in family and table order; and every notice class.
const std::vector<CmdIndexEntry> &cmdIndex();
const std::vector<NotiIndexEntry> &notiIndex();
// The entry of a type text, or nullptr.
const CmdIndexEntry *cmdFind(std::string_view type);
