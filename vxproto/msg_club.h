#pragma once
// Club, board and publishing messages, with the item classes of clubs and boards and the
// settings of a publication.
#include "vxproto/codes.h"
#include "vxproto/wire.h"

// Accessors on a club's attribute map. "boardOrder" (board uids in display order) is read by
// the `ClubItem` reader.
struct ClubAttr {
  Json map = Json::object();
  QString desc() const;  // "desc", empty when missing
  void setDesc(const QString &desc);
};

// Accessors on a board's attribute map.
struct BoardAttr {
  Json map = Json::object();
  QString desc() const;
  void setDesc(const QString &desc);
  UserLevel readLevel() const;  // "readLevel", `UserLevel::user` when missing
  void setReadLevel(const UserLevel &level);
  UserLevel writeLevel() const;
  void setWriteLevel(const UserLevel &level);
};

// An attribute map wrapper travels as its map.
template <class A>
struct AttrMapCodec {
  static constexpr const char *kKind = "a map";
  static A read(const Json &v, const char *msg, const char *key) { return A{MapCodec::read(v, msg, key)}; }
  static Json write(const A &a) { return a.map; }
};
template <>
struct WireCodecFor<ClubAttr> {
  using type = AttrMapCodec<ClubAttr>;
};
template <>
struct WireCodecFor<BoardAttr> {
  using type = AttrMapCodec<BoardAttr>;
};

struct BoardItem : WireMsg<BoardItem> {
  static constexpr const char *kName = "BoardItem";
  BoardAttr attr;
  qint64 uid = 0;
  QString name;
  static const WireTable<BoardItem> &wire();
};

// Its boards are put in the order of the attribute "boardOrder" after reading: listed boards
// first by their place in the list, the others after them in the reply's order.
struct ClubItem : WireMsg<ClubItem> {
  static constexpr const char *kName = "ClubItem";
  ClubAttr attr;
  qint64 uid = 0;
  QString name;  // must be text (`strSafe`)
  qint64 ownerUid = 0;
  std::vector<BoardItem> boardList;
  void afterRead(const Json &obj);
  static const WireTable<ClubItem> &wire();
};

struct ClubMemberItem : WireMsg<ClubMemberItem> {
  static constexpr const char *kName = "ClubMemberItem";
  qint64 uid = 0;
  QString email;
  QString nick;
  UserLevel status;
  static const WireTable<ClubMemberItem> &wire();
};

// "cts" is ISO 8601 text; a post without the key was made 1990-01-01 00:00 local.
struct BoardPostItem : WireMsg<BoardPostItem> {
  static constexpr const char *kName = "BoardPostItem";
  qint64 nid = 0;
  qint64 pid = 0;
  QString name;
  qint64 ownerUid = 0;
  QString ownerNick;
  qint64 cmtCnt = 0;
  QDateTime cts;
  static const WireTable<BoardPostItem> &wire();
};

struct BoardCmtItem : WireMsg<BoardCmtItem> {
  static constexpr const char *kName = "BoardCmtItem";
  qint64 pid = 0;
  qint64 nid = 0;
  qint64 ownerUid = 0;
  QString ownerNick;
  Json attr = Json::object();
  Json data = Json::object();  // {"text": ...}
  static const WireTable<BoardCmtItem> &wire();
};

// The settings of a publication. The writer returns the map it was read from with the four
// keys set (keys already there keep their place), so keys it does not know survive.
struct PubAttr : WireMsg<PubAttr> {
  static constexpr const char *kName = "PubAttr";
  QString pw;
  bool isDemo = false;  // read from "demo" when missing
  bool isWebPage = false;
  bool isEdit = false;  // read from "isWebEdit" when missing
  Json source = Json::object();
  void afterRead(const Json &obj) { source = obj; }
  Json toJson() const;
  static const WireTable<PubAttr> &wire();
};

struct ResClubList : WireMsg<ResClubList> {
  static constexpr const char *kName = "ResClubList";
  std::vector<ClubItem> clubList;
  std::vector<ClubItem> globalList;
  static const WireTable<ResClubList> &wire();
};

struct ResClubGet : WireMsg<ResClubGet> {
  static constexpr const char *kName = "ResClubGet";
  ClubItem item;
  static const WireTable<ResClubGet> &wire();
};

struct ResClubPut : WireMsg<ResClubPut> {
  static constexpr const char *kName = "ResClubPut";
  qint64 uid = 0;
  static const WireTable<ResClubPut> &wire();
};

struct ResClubMemberList : WireMsg<ResClubMemberList> {
  static constexpr const char *kName = "ResClubMemberList";
  std::vector<ClubMemberItem> members;
  static const WireTable<ResClubMemberList> &wire();
};

struct ResBoardPut : WireMsg<ResBoardPut> {
  static constexpr const char *kName = "ResBoardPut";
  qint64 uid = 0;
  static const WireTable<ResBoardPut> &wire();
};

struct ResBoardPostList : WireMsg<ResBoardPostList> {
  static constexpr const char *kName = "ResBoardPostList";
  qint64 start = 0;
  std::vector<BoardPostItem> postList;
  qint64 tot = 0;
  static const WireTable<ResBoardPostList> &wire();
};

struct ResBoardPostGet : WireMsg<ResBoardPostGet> {
  static constexpr const char *kName = "ResBoardPostGet";
  qint64 nid = 0;
  QString name;
  Json attr = Json::object();
  Json data = Json::object();  // {"root": ...}
  static const WireTable<ResBoardPostGet> &wire();
};

struct ResBoardPostPut : WireMsg<ResBoardPostPut> {
  static constexpr const char *kName = "ResBoardPostPut";
  qint64 nid = 0;
  static const WireTable<ResBoardPostPut> &wire();
};

struct ResBoardCmtList : WireMsg<ResBoardCmtList> {
  static constexpr const char *kName = "ResBoardCmtList";
  std::vector<BoardCmtItem> lst;
  static const WireTable<ResBoardCmtList> &wire();
};

struct ResBoardCmtPut : WireMsg<ResBoardCmtPut> {
  static constexpr const char *kName = "ResBoardCmtPut";
  qint64 nid = 0;
  static const WireTable<ResBoardCmtPut> &wire();
};

struct ResPubStatus : WireMsg<ResPubStatus> {
  static constexpr const char *kName = "ResPubStatus";
  QString pubKey;  // empty when not published
  PubAttr serAttr;
  static const WireTable<ResPubStatus> &wire();
};

struct ResPubSet : WireMsg<ResPubSet> {
  static constexpr const char *kName = "ResPubSet";
  QString pubKey;
  static const WireTable<ResPubSet> &wire();
};

struct ResPubReq : WireMsg<ResPubReq> {
  static constexpr const char *kName = "ResPubReq";
  QString uid;
  QDateTime cts;
  QDateTime mts;
  Json attr = Json::object();     // with "type"
  Json content = Json::object();  // document under "root"
  Json serAttr = Json::object();
  // The form of a stored note record: "cts", "mts", "type" (taken out of a copy of the
  // attributes), "attr" (that copy as text), "content" (text), "serAttr".
  Json toJsonLocal() const;
  static const WireTable<ResPubReq> &wire();
};

struct ResPubImg : WireMsg<ResPubImg> {
  static constexpr const char *kName = "ResPubImg";
  QString name;
  QString url;
  static const WireTable<ResPubImg> &wire();
};

struct ResPubDocName : WireMsg<ResPubDocName> {
  static constexpr const char *kName = "ResPubDocName";
  QString name;
  static const WireTable<ResPubDocName> &wire();
};

struct ResClubMemberPut : ResEmpty<ResClubMemberPut> {
  static constexpr const char *kName = "ResClubMemberPut";
};
struct ResBoardPostSet : ResEmpty<ResBoardPostSet> {
  static constexpr const char *kName = "ResBoardPostSet";
};
struct ResBoardCmtSet : ResEmpty<ResBoardCmtSet> {
  static constexpr const char *kName = "ResBoardCmtSet";
};
struct ResPubPut : ResEmpty<ResPubPut> {
  static constexpr const char *kName = "ResPubPut";
};
struct ResPubRegNoti : ResEmpty<ResPubRegNoti> {
  static constexpr const char *kName = "ResPubRegNoti";
};

struct CmdClubList : CmdBase<CmdClubList, ResClubList> {
  static constexpr const char *kName = "CmdClubList";
  static constexpr const char *kType = "clubList";
  static const WireTable<CmdClubList> &wire();
};

struct CmdClubGet : CmdBase<CmdClubGet, ResClubGet> {
  static constexpr const char *kName = "CmdClubGet";
  static constexpr const char *kType = "clubGet";
  qint64 uid = 0;
  static const WireTable<CmdClubGet> &wire();
};

struct CmdClubPut : CmdBase<CmdClubPut, ResClubPut> {
  static constexpr const char *kName = "CmdClubPut";
  static constexpr const char *kType = "clubPut";
  qint64 uid = 0;  // 0 creates a club
  QString name;
  ClubAttr attr;
  static const WireTable<CmdClubPut> &wire();
};

struct CmdClubMemberList : CmdBase<CmdClubMemberList, ResClubMemberList> {
  static constexpr const char *kName = "CmdClubMemberList";
  static constexpr const char *kType = "clubMemberList";
  qint64 uid = 0;
  static const WireTable<CmdClubMemberList> &wire();
};

struct CmdClubMemberPut : CmdBase<CmdClubMemberPut, ResClubMemberPut> {
  static constexpr const char *kName = "CmdClubMemberPut";
  static constexpr const char *kType = "clubMemberPut";
  qint64 clubUid = 0;
  std::optional<qint64> userUid;  // none when inviting by e-mail
  std::optional<QString> email;   // none when changing a member
  UserLevel status = UserLevel::user;
  QString nick;
  static const WireTable<CmdClubMemberPut> &wire();
};

struct CmdBoardPut : CmdBase<CmdBoardPut, ResBoardPut> {
  static constexpr const char *kName = "CmdBoardPut";
  static constexpr const char *kType = "clubBoardPut";
  qint64 clubUid = 0;
  qint64 uid = 0;  // 0 creates a board
  QString name;
  BoardAttr attr;
  static const WireTable<CmdBoardPut> &wire();
};

struct CmdBoardPostList : CmdBase<CmdBoardPostList, ResBoardPostList> {
  static constexpr const char *kName = "CmdBoardPostList";
  static constexpr const char *kType = "boardPostList";
  qint64 boardUid = 0;
  qint64 target = 0;
  qint64 nid = 0;
  qint64 num = 0;
  qint64 cnt = 20;
  static const WireTable<CmdBoardPostList> &wire();
};

struct CmdBoardPostGet : CmdBase<CmdBoardPostGet, ResBoardPostGet> {
  static constexpr const char *kName = "CmdBoardPostGet";
  static constexpr const char *kType = "postGet";
  qint64 boardUid = 0;
  qint64 nid = 0;
  static const WireTable<CmdBoardPostGet> &wire();
};

struct CmdBoardPostPut : CmdBase<CmdBoardPostPut, ResBoardPostPut> {
  static constexpr const char *kName = "CmdBoardPostPut";
  static constexpr const char *kType = "boardPostPut";
  qint64 boardUid = 0;
  qint64 nid = 0;
  qint64 pid = 0;
  QString name;
  Json attr = Json::object();
  Json data = Json::object();  // {"root": ...}
  static const WireTable<CmdBoardPostPut> &wire();
};

struct CmdBoardPostSet : CmdBase<CmdBoardPostSet, ResBoardPostSet> {
  static constexpr const char *kName = "CmdBoardPostSet";
  static constexpr const char *kType = "boardPostSet";
  qint64 boardUid = 0;
  qint64 nid = 0;
  QString st;  // "d" deletes
  static const WireTable<CmdBoardPostSet> &wire();
};

struct CmdBoardCmtList : CmdBase<CmdBoardCmtList, ResBoardCmtList> {
  static constexpr const char *kName = "CmdBoardCmtList";
  static constexpr const char *kType = "boardCmtList2";
  qint64 boardUid = 0;
  qint64 postNid = 0;
  static const WireTable<CmdBoardCmtList> &wire();
};

struct CmdBoardCmtPut : CmdBase<CmdBoardCmtPut, ResBoardCmtPut> {
  static constexpr const char *kName = "CmdBoardCmtPut";
  static constexpr const char *kType = "boardCmtPut2";
  qint64 boardUid = 0;
  qint64 postNid = 0;
  qint64 nid = 0;
  qint64 pid = 0;
  Json attr = Json::object();
  Json data = Json::object();  // {"text": ...}
  static const WireTable<CmdBoardCmtPut> &wire();
};

struct CmdBoardCmtSet : CmdBase<CmdBoardCmtSet, ResBoardCmtSet> {
  static constexpr const char *kName = "CmdBoardCmtSet";
  static constexpr const char *kType = "boardCmtSet";
  qint64 boardUid = 0;
  qint64 postNid = 0;
  qint64 nid = 0;
  QString st;
  static const WireTable<CmdBoardCmtSet> &wire();
};

struct CmdPubStatus : CmdBase<CmdPubStatus, ResPubStatus> {
  static constexpr const char *kName = "CmdPubStatus";
  static constexpr const char *kType = "pubStatus";
  QString strId;
  static const WireTable<CmdPubStatus> &wire();
};

struct CmdPubSet : CmdBase<CmdPubSet, ResPubSet> {
  static constexpr const char *kName = "CmdPubSet";
  static constexpr const char *kType = "pubSet";
  QString strId;
  bool enable = false;
  QString pw;
  bool isDemo = false;
  bool isWebPage = false;
  bool isEdit = false;
  static const WireTable<CmdPubSet> &wire();
};

struct CmdPubReq : CmdBase<CmdPubReq, ResPubReq> {
  static constexpr const char *kName = "CmdPubReq";
  static constexpr const char *kType = "pubReq";
  QString key;
  QString pw;
  static const WireTable<CmdPubReq> &wire();
};

struct CmdPubPut : CmdBase<CmdPubPut, ResPubPut> {
  static constexpr const char *kName = "CmdPubPut";
  static constexpr const char *kType = "pubPut";
  QString key;
  QString pw;
  QDateTime cts;
  QDateTime mts;
  Json attr = Json::object();     // with "type"
  Json content = Json::object();  // "root" and "scripts"
  static const WireTable<CmdPubPut> &wire();
};

struct CmdPubImg : CmdBase<CmdPubImg, ResPubImg> {
  static constexpr const char *kName = "CmdPubImg";
  static constexpr const char *kType = "pubImg";
  QString pubKey;
  QString strId;
  std::optional<QString> pw;
  static const WireTable<CmdPubImg> &wire();
};

struct CmdPubDocName : CmdBase<CmdPubDocName, ResPubDocName> {
  static constexpr const char *kName = "CmdPubDocName";
  static constexpr const char *kType = "pubDocName";
  QString pubKey;
  QString gsId;
  static const WireTable<CmdPubDocName> &wire();
};

struct CmdPubRegNoti : CmdBase<CmdPubRegNoti, ResPubRegNoti> {
  static constexpr const char *kName = "CmdPubRegNoti";
  static constexpr const char *kType = "pubRegNoti";
  QString pubKey;
  static const WireTable<CmdPubRegNoti> &wire();
};

struct NotiBoardPost : TypedMsg<NotiBoardPost> {
  static constexpr const char *kName = "NotiBoardPost";
  static constexpr const char *kType = "boardPostNoti";
  qint64 boardUid = 0;
  ResBoardPostGet post;
  static const WireTable<NotiBoardPost> &wire();
};
