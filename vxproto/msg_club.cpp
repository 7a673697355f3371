#include "vxproto/msg_club.h"

#include "vxproto/msg_util.h"

#include <algorithm>

namespace {

QString textOr(const Json &map, const char *key, const QString &fallback) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return fallback;
  return TextCodec::read(*it, "attributes", key);
}

// A level code under `key`; a missing level is a member's.
UserLevel levelOr(const Json &map, const char *key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return UserLevel::user;
  return UserLevel::fromStr(TextCodec::read(*it, "attributes", key));
}

}  // namespace

QString ClubAttr::desc() const {
  return textOr(map, "desc", QString());
}
void ClubAttr::setDesc(const QString &desc) {
  map["desc"] = desc.toStdString();
}

QString BoardAttr::desc() const {
  return textOr(map, "desc", QString());
}
void BoardAttr::setDesc(const QString &desc) {
  map["desc"] = desc.toStdString();
}
UserLevel BoardAttr::readLevel() const {
  return levelOr(map, "readLevel");
}
void BoardAttr::setReadLevel(const UserLevel &level) {
  map["readLevel"] = level.code().toStdString();
}
UserLevel BoardAttr::writeLevel() const {
  return levelOr(map, "writeLevel");
}
void BoardAttr::setWriteLevel(const UserLevel &level) {
  map["writeLevel"] = level.code().toStdString();
}

const WireTable<BoardItem> &BoardItem::wire() {
  using W = Wire<BoardItem>;
  static const WireTable<BoardItem> t{{
      W::req("attr", &BoardItem::attr),
      W::req("uid", &BoardItem::uid),
      W::req("name", &BoardItem::name),
  }};
  return t;
}

const WireTable<ClubItem> &ClubItem::wire() {
  using W = Wire<ClubItem>;
  static const WireTable<ClubItem> t{{
      W::req("attr", &ClubItem::attr),
      W::req("uid", &ClubItem::uid),
      W::custom(
          "name",
          [](ClubItem &c, const Json &obj) {
            auto it = obj.find("name");
            if (it == obj.end()) wireFail(kName, "name", "is missing");
            try {
              c.name = strSafe(*it);
            } catch (const std::runtime_error &e) {
              wireFail(kName, "name", e.what());
            }
          },
          [](const ClubItem &c, Json &out) { out["name"] = c.name.toStdString(); }),
      W::req("ownerUid", &ClubItem::ownerUid),
      W::req("boardList", &ClubItem::boardList),
  }};
  return t;
}

void ClubItem::afterRead(const Json &) {
  auto it = attr.map.find("boardOrder");
  if (it == attr.map.end() || !it->is_array()) return;
  const Json &order = *it;
  auto place = [&order](const BoardItem &b) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].is_number_integer() && order[i].get<qint64>() == b.uid) return i;
    return order.size();  // not listed: after every listed board
  };
  std::stable_sort(boardList.begin(), boardList.end(),
                   [&place](const BoardItem &a, const BoardItem &b) { return place(a) < place(b); });
}

const WireTable<ClubMemberItem> &ClubMemberItem::wire() {
  using W = Wire<ClubMemberItem>;
  static const WireTable<ClubMemberItem> t{{
      W::req("uid", &ClubMemberItem::uid),
      W::req("email", &ClubMemberItem::email),
      W::req("nick", &ClubMemberItem::nick),
      W::req("status", &ClubMemberItem::status),
  }};
  return t;
}

const WireTable<BoardPostItem> &BoardPostItem::wire() {
  using W = Wire<BoardPostItem>;
  using P = BoardPostItem;
  static const WireTable<P> t{{
      W::req("nid", &P::nid),
      W::req("pid", &P::pid),
      W::req("name", &P::name),
      W::req("ownerUid", &P::ownerUid),
      W::req("ownerNick", &P::ownerNick),
      W::req("cmtCnt", &P::cmtCnt),
      // Only a missing key has the default: a null is not a text and fails.
      W::custom(
          "cts",
          [](P &p, const Json &obj) {
            auto it = obj.find("cts");
            p.cts = it == obj.end() ? time1990Local() : IsoTimeCodec::read(*it, kName, "cts");
          },
          [](const P &p, Json &out) { out["cts"] = IsoTimeCodec::write(p.cts); }),
  }};
  return t;
}

const WireTable<BoardCmtItem> &BoardCmtItem::wire() {
  using W = Wire<BoardCmtItem>;
  using C = BoardCmtItem;
  static const WireTable<C> t{{
      W::req("pid", &C::pid),
      W::req("nid", &C::nid),
      W::req("ownerUid", &C::ownerUid),
      W::req("ownerNick", &C::ownerNick),
      W::req("attr", &C::attr),
      W::req("data", &C::data),
  }};
  return t;
}

const WireTable<PubAttr> &PubAttr::wire() {
  using W = Wire<PubAttr>;
  static const WireTable<PubAttr> t{{
      W::def("pw", &PubAttr::pw, QString()),
      W::def("isDemo", &PubAttr::isDemo, false, "demo"),
      W::def("isWebPage", &PubAttr::isWebPage, false),
      W::def("isEdit", &PubAttr::isEdit, false, "isWebEdit"),
  }};
  return t;
}

Json PubAttr::toJson() const {
  Json out = source;
  wireWriteInto(*this, out);
  return out;
}

const WireTable<ResClubList> &ResClubList::wire() {
  using W = Wire<ResClubList>;
  static const WireTable<ResClubList> t{{
      W::req("clubList", &ResClubList::clubList),
      W::def("globalList", &ResClubList::globalList, std::vector<ClubItem>{}),
  }};
  return t;
}

const WireTable<ResClubGet> &ResClubGet::wire() {
  using W = Wire<ResClubGet>;
  static const WireTable<ResClubGet> t{{W::req("item", &ResClubGet::item)}};
  return t;
}

const WireTable<ResClubPut> &ResClubPut::wire() {
  using W = Wire<ResClubPut>;
  static const WireTable<ResClubPut> t{{W::req("uid", &ResClubPut::uid)}};
  return t;
}

const WireTable<ResClubMemberList> &ResClubMemberList::wire() {
  using W = Wire<ResClubMemberList>;
  static const WireTable<ResClubMemberList> t{{W::req("members", &ResClubMemberList::members)}};
  return t;
}

const WireTable<ResBoardPut> &ResBoardPut::wire() {
  using W = Wire<ResBoardPut>;
  static const WireTable<ResBoardPut> t{{W::req("uid", &ResBoardPut::uid)}};
  return t;
}

const WireTable<ResBoardPostList> &ResBoardPostList::wire() {
  using W = Wire<ResBoardPostList>;
  static const WireTable<ResBoardPostList> t{{
      W::req("start", &ResBoardPostList::start),
      W::req("postList", &ResBoardPostList::postList),
      W::req("tot", &ResBoardPostList::tot),
  }};
  return t;
}

const WireTable<ResBoardPostGet> &ResBoardPostGet::wire() {
  using W = Wire<ResBoardPostGet>;
  static const WireTable<ResBoardPostGet> t{{
      W::req("nid", &ResBoardPostGet::nid),
      W::req("name", &ResBoardPostGet::name),
      W::req("attr", &ResBoardPostGet::attr),
      W::req("data", &ResBoardPostGet::data),
  }};
  return t;
}

const WireTable<ResBoardPostPut> &ResBoardPostPut::wire() {
  using W = Wire<ResBoardPostPut>;
  static const WireTable<ResBoardPostPut> t{{W::req("nid", &ResBoardPostPut::nid)}};
  return t;
}

const WireTable<ResBoardCmtList> &ResBoardCmtList::wire() {
  using W = Wire<ResBoardCmtList>;
  static const WireTable<ResBoardCmtList> t{{W::req("lst", &ResBoardCmtList::lst)}};
  return t;
}

const WireTable<ResBoardCmtPut> &ResBoardCmtPut::wire() {
  using W = Wire<ResBoardCmtPut>;
  static const WireTable<ResBoardCmtPut> t{{W::req("nid", &ResBoardCmtPut::nid)}};
  return t;
}

const WireTable<ResPubStatus> &ResPubStatus::wire() {
  using W = Wire<ResPubStatus>;
  static const WireTable<ResPubStatus> t{{
      W::req("pubKey", &ResPubStatus::pubKey),
      W::req("serAttr", &ResPubStatus::serAttr),
  }};
  return t;
}

const WireTable<ResPubSet> &ResPubSet::wire() {
  using W = Wire<ResPubSet>;
  static const WireTable<ResPubSet> t{{W::req("pubKey", &ResPubSet::pubKey)}};
  return t;
}

const WireTable<ResPubReq> &ResPubReq::wire() {
  using W = Wire<ResPubReq>;
  using R = ResPubReq;
  static const WireTable<R> t{{
      W::def("uid", &R::uid, QString()),
      W::req("cts", &R::cts),
      W::req("mts", &R::mts),
      W::req<JsonTextCodec>("attr", &R::attr),
      W::req<JsonTextCodec>("content", &R::content),
      W::req("serAttr", &R::serAttr),
  }};
  return t;
}

Json ResPubReq::toJsonLocal() const {
  Json attrCopy = attr;
  Json type = nullptr;
  if (attrCopy.is_object()) {
    auto it = attrCopy.find("type");
    if (it != attrCopy.end()) {
      type = *it;
      attrCopy.erase(it);
    }
  }
  return Json{{"cts", TimeCodec::write(cts)}, {"mts", TimeCodec::write(mts)}, {"type", type},
              {"attr", attrCopy.dump()},      {"content", content.dump()},    {"serAttr", serAttr}};
}

const WireTable<ResPubImg> &ResPubImg::wire() {
  using W = Wire<ResPubImg>;
  static const WireTable<ResPubImg> t{{
      W::req("name", &ResPubImg::name),
      W::req("url", &ResPubImg::url),
  }};
  return t;
}

const WireTable<ResPubDocName> &ResPubDocName::wire() {
  using W = Wire<ResPubDocName>;
  static const WireTable<ResPubDocName> t{{W::req("name", &ResPubDocName::name)}};
  return t;
}

const WireTable<CmdClubList> &CmdClubList::wire() {
  static const WireTable<CmdClubList> t{};
  return t;
}

const WireTable<CmdClubGet> &CmdClubGet::wire() {
  using W = Wire<CmdClubGet>;
  static const WireTable<CmdClubGet> t{{W::req("uid", &CmdClubGet::uid)}};
  return t;
}

const WireTable<CmdClubPut> &CmdClubPut::wire() {
  using W = Wire<CmdClubPut>;
  static const WireTable<CmdClubPut> t{{
      W::req("uid", &CmdClubPut::uid),
      W::req("name", &CmdClubPut::name),
      W::req("attr", &CmdClubPut::attr),
  }};
  return t;
}

const WireTable<CmdClubMemberList> &CmdClubMemberList::wire() {
  using W = Wire<CmdClubMemberList>;
  static const WireTable<CmdClubMemberList> t{{W::req("uid", &CmdClubMemberList::uid)}};
  return t;
}

const WireTable<CmdClubMemberPut> &CmdClubMemberPut::wire() {
  using W = Wire<CmdClubMemberPut>;
  using C = CmdClubMemberPut;
  static const WireTable<C> t{{
      W::req("clubUid", &C::clubUid),
      W::opt("userUid", &C::userUid),
      W::opt("email", &C::email),
      W::req("status", &C::status),
      W::req("nick", &C::nick),
  }};
  return t;
}

const WireTable<CmdBoardPut> &CmdBoardPut::wire() {
  using W = Wire<CmdBoardPut>;
  static const WireTable<CmdBoardPut> t{{
      W::req("clubUid", &CmdBoardPut::clubUid),
      W::req("uid", &CmdBoardPut::uid),
      W::req("name", &CmdBoardPut::name),
      W::req("attr", &CmdBoardPut::attr),
  }};
  return t;
}

const WireTable<CmdBoardPostList> &CmdBoardPostList::wire() {
  using W = Wire<CmdBoardPostList>;
  using C = CmdBoardPostList;
  static const WireTable<C> t{{
      W::req("boardUid", &C::boardUid),
      W::req("target", &C::target),
      W::req("nid", &C::nid),
      W::req("num", &C::num),
      W::req("cnt", &C::cnt),
  }};
  return t;
}

const WireTable<CmdBoardPostGet> &CmdBoardPostGet::wire() {
  using W = Wire<CmdBoardPostGet>;
  static const WireTable<CmdBoardPostGet> t{{
      W::req("boardUid", &CmdBoardPostGet::boardUid),
      W::req("nid", &CmdBoardPostGet::nid),
  }};
  return t;
}

const WireTable<CmdBoardPostPut> &CmdBoardPostPut::wire() {
  using W = Wire<CmdBoardPostPut>;
  using C = CmdBoardPostPut;
  static const WireTable<C> t{{
      W::req("boardUid", &C::boardUid),
      W::req("nid", &C::nid),
      W::req("pid", &C::pid),
      W::req("name", &C::name),
      W::req("attr", &C::attr),
      W::req("data", &C::data),
  }};
  return t;
}

const WireTable<CmdBoardPostSet> &CmdBoardPostSet::wire() {
  using W = Wire<CmdBoardPostSet>;
  static const WireTable<CmdBoardPostSet> t{{
      W::req("boardUid", &CmdBoardPostSet::boardUid),
      W::req("nid", &CmdBoardPostSet::nid),
      W::req("st", &CmdBoardPostSet::st),
  }};
  return t;
}

const WireTable<CmdBoardCmtList> &CmdBoardCmtList::wire() {
  using W = Wire<CmdBoardCmtList>;
  static const WireTable<CmdBoardCmtList> t{{
      W::req("boardUid", &CmdBoardCmtList::boardUid),
      W::req("postNid", &CmdBoardCmtList::postNid),
  }};
  return t;
}

const WireTable<CmdBoardCmtPut> &CmdBoardCmtPut::wire() {
  using W = Wire<CmdBoardCmtPut>;
  using C = CmdBoardCmtPut;
  static const WireTable<C> t{{
      W::req("boardUid", &C::boardUid),
      W::req("postNid", &C::postNid),
      W::req("nid", &C::nid),
      W::req("pid", &C::pid),
      W::req("attr", &C::attr),
      W::req("data", &C::data),
  }};
  return t;
}

const WireTable<CmdBoardCmtSet> &CmdBoardCmtSet::wire() {
  using W = Wire<CmdBoardCmtSet>;
  using C = CmdBoardCmtSet;
  static const WireTable<C> t{{
      W::req("boardUid", &C::boardUid),
      W::req("postNid", &C::postNid),
      W::req("nid", &C::nid),
      W::req("st", &C::st),
  }};
  return t;
}

const WireTable<CmdPubStatus> &CmdPubStatus::wire() {
  using W = Wire<CmdPubStatus>;
  static const WireTable<CmdPubStatus> t{{W::req("strId", &CmdPubStatus::strId)}};
  return t;
}

const WireTable<CmdPubSet> &CmdPubSet::wire() {
  using W = Wire<CmdPubSet>;
  using C = CmdPubSet;
  static const WireTable<C> t{{
      W::req("strId", &C::strId),
      W::req("enable", &C::enable),
      W::req("pw", &C::pw),
      W::req("isDemo", &C::isDemo),
      W::req("isWebPage", &C::isWebPage),
      W::req("isEdit", &C::isEdit),
  }};
  return t;
}

const WireTable<CmdPubReq> &CmdPubReq::wire() {
  using W = Wire<CmdPubReq>;
  static const WireTable<CmdPubReq> t{{
      W::req("key", &CmdPubReq::key),
      W::req("pw", &CmdPubReq::pw),
  }};
  return t;
}

const WireTable<CmdPubPut> &CmdPubPut::wire() {
  using W = Wire<CmdPubPut>;
  using C = CmdPubPut;
  static const WireTable<C> t{{
      W::req("key", &C::key),
      W::req("pw", &C::pw),
      W::req("cts", &C::cts),
      W::req("mts", &C::mts),
      W::req<JsonTextCodec>("attr", &C::attr),
      W::req<JsonTextCodec>("content", &C::content),
  }};
  return t;
}

const WireTable<CmdPubImg> &CmdPubImg::wire() {
  using W = Wire<CmdPubImg>;
  static const WireTable<CmdPubImg> t{{
      W::req("pubKey", &CmdPubImg::pubKey),
      W::req("strId", &CmdPubImg::strId),
      W::opt("pw", &CmdPubImg::pw),
  }};
  return t;
}

const WireTable<CmdPubDocName> &CmdPubDocName::wire() {
  using W = Wire<CmdPubDocName>;
  static const WireTable<CmdPubDocName> t{{
      W::req("pubKey", &CmdPubDocName::pubKey),
      W::req("gsId", &CmdPubDocName::gsId),
  }};
  return t;
}

const WireTable<CmdPubRegNoti> &CmdPubRegNoti::wire() {
  using W = Wire<CmdPubRegNoti>;
  static const WireTable<CmdPubRegNoti> t{{W::req("pubKey", &CmdPubRegNoti::pubKey)}};
  return t;
}

const WireTable<NotiBoardPost> &NotiBoardPost::wire() {
  using W = Wire<NotiBoardPost>;
  static const WireTable<NotiBoardPost> t{{
      W::req("boardUid", &NotiBoardPost::boardUid),
      W::req("post", &NotiBoardPost::post),
  }};
  return t;
}
